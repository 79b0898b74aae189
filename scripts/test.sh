#!/usr/bin/env bash
# Builds everything and runs every test.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
# --timeout: the limit for any test registered without its own, so that none can hang the run.
ctest --test-dir "${BUILD_DIR:-$top/build}" --output-on-failure -j2 --timeout 600 "$@"
