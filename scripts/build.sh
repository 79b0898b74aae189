#!/usr/bin/env bash
# build.sh [TARGET...]: installs what is missing, configures build/ (or $BUILD_DIR) and builds.
# With no target: everything, the tests and their tools included (test.sh).
# With targets: only those and what they need (play.sh: the game and its assets). A folder
# configured here first keeps the tests off until a full build turns them on.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
if [ $# -eq 0 ]; then
  "$top/scripts/install-deps.sh" play package test
  cmake -S "$top" -B "$build" -DBUILD_TESTING=ON >/dev/null
  exec cmake --build "$build" -j"$(nproc)"
fi

groups=(play)
case " $* " in *" package "*) groups+=(package) ;; esac
"$top/scripts/install-deps.sh" "${groups[@]}"
# Configured once: later changes to the CMake files are picked up by the build itself.
if [ ! -f "$build/Makefile" ] && [ ! -f "$build/build.ninja" ]; then
  cmake -S "$top" -B "$build" -DBUILD_TESTING=OFF >/dev/null
fi
cmake --build "$build" -j"$(nproc)" --target "$@"
