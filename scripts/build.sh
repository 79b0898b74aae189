#!/usr/bin/env bash
# Installs what is missing, then configures and builds everything (the game, its assets, the
# tests and their tools) into build/ (or $BUILD_DIR). Extra arguments go to cmake's configure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play package test
build=${BUILD_DIR:-$top/build}
cmake -S "$top" -B "$build" -DBUILD_TESTING=ON "$@" >/dev/null
cmake --build "$build" -j"$(nproc)"
