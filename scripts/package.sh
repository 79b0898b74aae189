#!/usr/bin/env bash
# Builds the Debian package of the game into build/ (or $BUILD_DIR) and prints its path.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/build.sh" package >/dev/null
ls "${BUILD_DIR:-$top/build}"/fila-banheiro_*.deb
