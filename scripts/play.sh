#!/usr/bin/env bash
# Builds the game and its assets, nothing else, and starts it from its folder, where its
# pictures, font and music are. A second run finds everything built and starts at once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play
build=${BUILD_DIR:-$top/build}
# Configured once; the tests stay off until test.sh turns them on in the same folder. Later
# changes to the CMake files are picked up by the build itself.
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target fila-banheiro
cd "$build/game"
exec ./fila-banheiro
