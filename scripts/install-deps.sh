#!/usr/bin/env bash
# Installs the Debian packages the game, its asset generator and its tests need.
# Only what is missing is installed; works as root or through sudo.
set -euo pipefail

packages=(
  build-essential cmake pkg-config
  liballegro4-dev allegro4-doc libx11-dev libasound2-dev
  libgtest-dev libbenchmark-dev
  libcairo2-dev fonts-liberation fonts-comfortaa fonts-lato timgm6mb-soundfont
  xvfb xdotool x11-apps x11-utils imagemagick sox
  valgrind desktop-file-utils dpkg-dev file python3 clang-format
)

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q 'install ok installed'; then
    missing+=("$p")
  fi
done
[ ${#missing[@]} -eq 0 ] && exit 0

if [ "$(id -u)" -eq 0 ]; then
  as_root=()
elif command -v sudo >/dev/null 2>&1; then
  as_root=(sudo)
else
  echo "install-deps: need root or sudo to install: ${missing[*]}" >&2
  exit 1
fi

echo "install-deps: installing ${missing[*]}"
export DEBIAN_FRONTEND=noninteractive
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 update -qq
"${as_root[@]}" apt-get -o DPkg::Lock::Timeout=600 install -y -qq --no-install-recommends "${missing[@]}"
