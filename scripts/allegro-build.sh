#!/usr/bin/env bash
# allegro-build.sh PLATFORM OUT [--patch FILE] (--toolchain FILE | --compiler CC) -- CONFIGURE...
# Builds the library's tarball (allegro-source.sh) once as a static library for another
# platform, installed into OUT/allegro-build/build/prefix, and prints that folder. The same
# steps for every platform (Windows, web); each passes what differs:
#   PLATFORM          the word the messages start with
#   --patch FILE      applied to the library's source first
#   --toolchain FILE  the CMake toolchain file to cross-compile with; its C compiler is stamped
#   --compiler CC     else the C compiler CONFIGURE makes the build use
#   CONFIGURE...      the configure command and the platform's own options (as `emcmake cmake
#                     -DWANT_X11=OFF`), to which the folders and the options shared by every
#                     platform are added
# Built again whenever the tarball, the patch, the toolchain, the options or the compiler's
# version change. The configure and build logs stay in OUT/allegro-build; their tail is shown
# on failure.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
platform=$1 out=$2
shift 2
patch= toolchain= compiler=
while [ "$1" != -- ]; do
  case $1 in
    --patch) patch=$2 ;;
    --toolchain) toolchain=$2 ;;
    --compiler) compiler=$2 ;;
    *) echo "allegro-build: unknown option $1" >&2; exit 2 ;;
  esac
  shift 2
done
shift
configure=("$@")
work=$out/allegro-build
# Installed inside its own build folder, which the checks of the source tree skip.
library=$work/build/prefix
# What every platform leaves out: the library alone, no examples, tools, docs or add-ons.
# CMake 4 refuses the library's old cmake_minimum_required without the policy minimum.
shared=(
  -DCMAKE_BUILD_TYPE=Release -DSHARED=OFF -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF
  -DWANT_DOCS=OFF -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF
  -DCMAKE_POLICY_VERSION_MINIMUM=3.5
)
if [ -n "$toolchain" ]; then
  configure+=(-DCMAKE_TOOLCHAIN_FILE="$toolchain")
  # The toolchain names the compiler; CMake reads it.
  mkdir -p "$work"
  printf 'include("%s")\nmessage("${CMAKE_C_COMPILER}")\n' "$toolchain" >"$work/compiler.cmake"
  compiler=$(cmake -P "$work/compiler.cmake" 2>&1)
  rm "$work/compiler.cmake"
fi

# Runs a step with its output in a log, whose tail is shown when it fails.
logged() {
  local log=$1
  shift
  "$@" >"$log" 2>&1 || {
    tail -n 30 "$log" >&2
    echo "$platform: the library's build failed (the whole log: $log)" >&2
    exit 1
  }
}

tarball=$("$top/scripts/allegro-source.sh" "$out")
inputs=("$tarball")
[ -z "$patch" ] || inputs+=("$patch")
[ -z "$toolchain" ] || inputs+=("$toolchain")
version=$("$compiler" --version)
stamp=$( (cat "${inputs[@]}"; echo "${configure[*]} ${shared[*]}"; echo "${version%%$'\n'*}") |
  sha256sum | cut -d' ' -f1)
if [ "$(cat "$library/stamp" 2>/dev/null)" != "$stamp" ]; then
  echo "$platform: building the library (a few minutes, once)" >&2
  rm -rf "$work"
  mkdir -p "$work/src"
  tar -xzf "$tarball" -C "$work/src" --strip-components=1
  [ -z "$patch" ] || patch -d "$work/src" -p1 --quiet <"$patch"
  logged "$work/configure.log" "${configure[@]}" -S "$work/src" -B "$work/build" \
    -DCMAKE_INSTALL_PREFIX="$library" "${shared[@]}" -Wno-dev -Wno-deprecated --no-warn-unused-cli
  logged "$work/build.log" cmake --build "$work/build" -j"$(nproc)"
  logged "$work/install.log" cmake --install "$work/build"
  rm -rf "$work/src"
  echo "$stamp" >"$library/stamp"
fi
echo "$library"
