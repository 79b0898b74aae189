#!/usr/bin/env bash
# Redraws docs/screenshot.png, the README's picture, from the game's own code and pictures
# (readme.screenshot, one of the tests, fails until this is run after a change to the look).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target retrato >/dev/null
"$build/docs/retrato" "$build/game" "$top/docs/screenshot.png"
echo "docs/screenshot.png redrawn"
