#!/usr/bin/env bash
# install-deps.sh GROUP...: installs the Debian packages of the named groups that are missing.
# Works as root or through sudo; does nothing (and asks for nothing) when all are there.
#   play     build the game and its assets, and play
#   package  build the .deb (cpack's dependency scan)
#   test     what the tests add: unit tests, the window under Xvfb, sound, the package check
#   bench    what the benchmarks add
#   windows  what the Windows release adds (scripts/windows.sh) and its tests under Wine
#   chroot   what scripts/chroot.sh needs to make another release's chroot
#   web      what the browser build adds (scripts/web.sh) and its tests in Chromium, Firefox
#            ESR and WebKitGTK
set -euo pipefail

group_play=(
  build-essential cmake pkg-config
  liballegro4-dev libx11-dev libasound2-dev
  libcairo2-dev fonts-comfortaa fonts-lato timgm6mb-soundfont
)
group_package=(
  dpkg-dev file
)
group_test=(
  libgtest-dev python3 git
  xvfb xdotool x11-apps x11-utils imagemagick sox
  desktop-file-utils lintian clang-format black flake8
)
# The cross-compiler, the .ico maker, the library's source from apt, and Wine with a window
# manager under Xvfb and a sound server whose output the tests record. Wine's package is
# named per release (below).
group_windows=(
  g++-mingw-w64-x86-64 binutils-mingw-w64-x86-64 mingw-w64-tools icoutils patch
  debian-archive-keyring openbox xvfb xdotool x11-apps x11-utils imagemagick python3
  pulseaudio pulseaudio-utils
)
group_chroot=(
  debootstrap debian-archive-keyring git
)
# The compiler to WebAssembly and its optimiser (Asyncify), the key that checks the library's
# source from apt; for the tests each browser engine with what drives it (Chromium through
# chromium-driver, Firefox ESR through its own WebDriver BiDi, WebKitGTK's MiniBrowser through
# webkit2gtk-driver on Xvfb), and a sound server whose output they record.
group_web=(
  emscripten binaryen debian-archive-keyring python3
  chromium chromium-driver python3-selenium firefox-esr webkit2gtk-driver xvfb
  pulseaudio pulseaudio-utils
)
group_bench=(
  libbenchmark-dev python3
  xvfb xdotool x11-apps imagemagick
)

if [ $# -eq 0 ]; then
  echo "usage: install-deps.sh GROUP... (play, package, test, bench, windows, chroot, web)" >&2
  exit 2
fi
packages=()
for g in "$@"; do
  case $g in
    play | package | test | bench | windows | chroot | web) ;;
    *) echo "install-deps: no group \"$g\" (play, package, test, bench, windows, chroot, web)" >&2; exit 2 ;;
  esac
  declare -n lista="group_$g"
  packages+=("${lista[@]}")
done

# Wine: the first of its packages (scripts/wine.sh) this release has, unless one is installed.
# Each tool's output is read whole: with pipefail, a `grep -q` that stops reading early would
# fail the pipeline whenever the tool was still writing (apt-cache on Debian 13).
if [[ " $* " == *" windows "* ]]; then
  mapfile -t wines < <("$(dirname "$0")/wine.sh" --packages)
  if [[ $'\n'$(dpkg-query -W -f='${db:Status-Abbrev}\n' "${wines[@]}" 2>/dev/null) != *$'\n'ii* ]]
  then
    for w in "${wines[@]}"; do
      if [[ $(apt-cache policy "$w" 2>/dev/null) == *"Candidate: "[0-9]* ]]; then
        packages+=("$w")
        break
      fi
    done
  fi
fi

# One query for all: the check runs before every build, so it must be quick.
mapfile -t installed < <(dpkg-query -W -f='${db:Status-Abbrev} ${Package}\n' "${packages[@]}" \
                           2>/dev/null | awk '$1 == "ii" { print $2 }')
missing=()
for p in "${packages[@]}"; do
  case " ${installed[*]} ${missing[*]} " in
    *" $p "*) ;;
    *) missing+=("$p") ;;
  esac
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
