#!/usr/bin/env bash
# Builds the game and starts it from its folder, where its pictures, font and music are.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh"
cd "${BUILD_DIR:-$top/build}/game"
exec ./fila-banheiro
