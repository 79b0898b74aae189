#!/usr/bin/env bash
# Builds the game and its assets, nothing else, and starts it from its folder, where its
# pictures, font and music are. A second run finds everything built and starts at once.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" fila-banheiro
cd "${BUILD_DIR:-$top/build}/game"
exec ./fila-banheiro
