#!/usr/bin/env bash
# Wine's name, worked out here alone: wine64 up to Debian 13, wine alone after it. A release
# with neither still builds the Windows zip, and the tests under Wine say they were skipped.
#   wine.sh             prints the path of Wine's program; fails when none is installed
#   wine.sh --packages  prints the packages that may bring it, the first choice first
set -euo pipefail
packages=(wine64 wine)
if [ "${1:-}" = --packages ]; then
  printf '%s\n' "${packages[@]}"
  exit 0
fi
for name in "${packages[@]}"; do
  # Debian 12's wine64 may have its program only in Wine's own folder.
  command -v "$name" || command -v "/usr/lib/wine/$name" || continue
  exit 0
done
exit 1
