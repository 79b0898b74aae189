#!/usr/bin/env bash
# Builds the Windows release, build-windows/fila-banheiro-windows.zip (or under
# $WINDOWS_BUILD_DIR): installs what is missing, fetches the library's source from Debian
# with a private apt configuration and checks it, cross-builds the library once (kept in the
# build folder), then the game from the same src/ and the same generator as on Linux.
# Arguments name more targets of the Windows build to make beside it (the benchmark's
# fila-banheiro-medido).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play windows
out=${WINDOWS_BUILD_DIR:-$top/build-windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake
# A pointer through an integer narrower than itself is cut off above 4 GB on 64-bit Windows.
library=$("$top/scripts/allegro-build.sh" windows "$out" --patch "$top/windows/allegro.patch" \
  --toolchain "$toolchain" -- \
  cmake -DCMAKE_C_FLAGS="-Werror=pointer-to-int-cast -Werror=int-to-pointer-cast")

# The generator runs here and writes the very bytes the Linux game loads.
cmake -S "$top" -B "$out/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/host" -j"$(nproc)" --target gerador

cmake -S "$top/windows" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DALLEGRO_PREFIX="$library" -DGERADOR="$out/host/tools/gerador" \
  -DZIP="$out/fila-banheiro-windows.zip" >/dev/null
cmake --build "$out/game" -j"$(nproc)"
for target in "$@"; do
  cmake --build "$out/game" -j"$(nproc)" --target "$target"
done
echo "windows: $out/fila-banheiro-windows.zip"
