#!/usr/bin/env bash
# Builds everything, the Windows release included, and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
"$top/scripts/windows.sh"
# --timeout: the limit for any test registered without its own, so that none can hang the run.
ctest --test-dir "${BUILD_DIR:-$top/build}" --output-on-failure -j2 --timeout 600 "$@"
