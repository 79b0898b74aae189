#!/usr/bin/env bash
# Builds the Debian package of the game into build/ (or $BUILD_DIR) and prints its path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play package
build=${BUILD_DIR:-$top/build}
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target package >/dev/null
ls "$build"/fila-banheiro_*.deb
