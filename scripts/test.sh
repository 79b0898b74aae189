#!/usr/bin/env bash
# test.sh [CTEST ARGUMENTS]: builds and runs the tests; with no arguments, every test. The
# Windows release is built first only when the selected tests include the `wine` ones, the site
# only when they include the `web` ones. If such a build fails, the other tests still run, and
# the script then ends with an error.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh"

# Whether the selected tests include those of a label (wine, web).
selected() {
  local label=$1
  shift
  ctest --test-dir "$build" --show-only=json-v1 "$@" | python3 -c '
import json, sys
tests = json.load(sys.stdin)["tests"]
labels = (p["value"] for t in tests for p in t.get("properties", []) if p["name"] == "LABELS")
sys.exit(0 if any(sys.argv[1] in l for l in labels) else 1)' "$label"
}

# --timeout: the limit for any test registered without its own, so that none can hang the run.
run=(ctest --test-dir "$build" --output-on-failure -j2 --timeout 600 "$@")
# The Windows build with the benchmark's copy of the game, which a test checks too; the site.
failed=()
if selected wine "$@" && ! "$top/scripts/windows.sh" fila-banheiro-medido; then
  failed+=(wine)
fi
if selected web "$@" && ! "$top/scripts/web.sh"; then
  failed+=(web)
fi
if [ ${#failed[@]} -gt 0 ]; then
  echo "test.sh: the build for ${failed[*]} failed: those tests are left out, the others run" >&2
  exclude="^($(IFS='|'; echo "${failed[*]}"))\$"
  "${run[@]}" -LE "$exclude" || true
  echo "test.sh: the build for ${failed[*]} failed (see above)" >&2
  exit 1
fi
exec "${run[@]}"
