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
patch=$top/windows/allegro.patch
# Installed inside its own build folder, which the checks of the source tree skip.
library=$out/allegro-build/build/prefix
# A pointer through an integer narrower than itself is cut off above 4 GB on 64-bit Windows.
library_cflags="-Werror=pointer-to-int-cast -Werror=int-to-pointer-cast"

build_library() {
  local tarball=$1 work=$out/allegro-build
  echo "windows: building the library for Windows (a few minutes, once)"
  rm -rf "$work"
  mkdir -p "$work/src"
  tar -xzf "$tarball" -C "$work/src" --strip-components=1
  patch -d "$work/src" -p1 --quiet <"$patch"
  cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$library" -DSHARED=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
    -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DCMAKE_C_FLAGS="$library_cflags" \
    -Wno-dev -Wno-deprecated --no-warn-unused-cli >/dev/null
  cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 30 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work/src"
}

tarball=$("$top/scripts/allegro-source.sh" "$out")
# Built again whenever the tarball, the changes to it or the toolchain change.
stamp=$( (cat "$tarball" "$patch" "$toolchain"; echo "$library_cflags") | sha256sum | cut -d' ' -f1)
if [ "$(cat "$library/stamp" 2>/dev/null)" != "$stamp" ]; then
  build_library "$tarball"
  echo "$stamp" >"$library/stamp"
fi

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
