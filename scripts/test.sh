#!/usr/bin/env bash
# test.sh [CTEST ARGUMENTS]: builds and runs the tests; with no arguments, every test. The
# Windows release is built first only when the selected tests include the `wine` ones. If that
# build fails, the other tests still run, and the script then ends with an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

wine_selected() {
  ctest --test-dir "$build" --show-only=json-v1 "$@" | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
labels = (p["value"] for t in tests for p in t.get("properties", []) if p["name"] == "LABELS")
sys.exit(0 if any("wine" in l for l in labels) else 1)'
}

# --timeout: the limit for any test registered without its own, so that none can hang the run.
run=(ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 "$@")
# With the benchmark's copy of the Windows game, which a test checks too.
if wine_selected "$@" && ! "$top/scripts/windows.sh" fila-banheiro-medido; then
  echo "test.sh: the Windows build failed: its tests are left out, the others run" >&2
  "${run[@]}" -LE '^wine$' || true
  echo "test.sh: the Windows build failed (see above)" >&2
  exit 1
fi
exec "${run[@]}"
