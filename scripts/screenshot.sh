#!/usr/bin/env bash
# Redraws docs/screenshot.png, the README's picture, from the game's own code and pictures
# (unit.readme_screenshot, one of the tests, fails until this is run after a change to the look).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
build=${BUILD_DIR:-$top/build}
"$top/scripts/build.sh" retrato >/dev/null
"$build/tools/retrato" "$build/game" "$top/docs/screenshot.png"
echo "docs/screenshot.png redrawn"
# The site's pictures, when it is built (scripts/web.sh): the page on a phone and on a desktop.
site=${WEB_BUILD_DIR:-$top/build-web}/site
if [ -f "$site/index.html" ]; then
  PYTHONPATH=$top/tests/lib /usr/bin/python3 "$top/tools/retratos_web.py" "$site" "$top/docs"
fi
