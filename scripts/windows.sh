#!/usr/bin/env bash
# Builds the Windows release, build-windows/fila-banheiro-windows.zip (or under
# $WINDOWS_BUILD_DIR): installs what is missing, fetches the library's source from Debian
# with a private apt configuration and checks it, cross-builds the library once (kept in the
# build folder), then the game from the same src/ and the same generator as on Linux.
# Arguments name more targets of the Windows build to make beside it (the benchmark's
# fila-banheiro-medido).
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/install-deps.sh" play windows
out=${WINDOWS_BUILD_DIR:-$top/build-windows}
mkdir -p "$out"
out=$(cd "$out" && pwd)
toolchain=$top/cmake/mingw-w64-x86_64.cmake
patch=$top/windows/allegro.patch
# Installed inside its own build folder, which the checks of the source tree skip.
library=$out/allegro-build/build/prefix
origem=allegro4.4
# A pointer through an integer narrower than itself is cut off above 4 GB on 64-bit Windows.
library_cflags="-Werror=pointer-to-int-cast -Werror=int-to-pointer-cast"

# Debian's own source package carries the library's release tarball; apt checks the index
# it comes from against the archive's key and the files against the index, and the tarball
# must also match the checksum kept in windows/. Any Debian release whose source package
# names that very tarball will do: the machine's own first, then the others.
pinned() { awk -v f="$1" '$2 == f { print $1 }' "$top/windows/allegro.sha256"; }
tarball_name=$(awk 'NF == 2 { print $2; exit }' "$top/windows/allegro.sha256")

fetch_source() {
  local apt=$out/apt suite own seen="" errors=$out/apt/errors
  own=$(. /etc/os-release && echo "${VERSION_CODENAME:-}")
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$out/source"
  : >"$errors"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)
  for suite in $own bookworm trixie testing unstable; do
    case " $seen " in *" $suite "*) continue ;; esac
    seen="$seen $suite"
    echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
      "http://deb.debian.org/debian $suite main" >"$apt/sources.list"
    echo "== $suite" >>"$errors"
    apt-get "${opts[@]}" update 2>>"$errors" || continue
    # The packaging tarball may be missing from a mirror; only the release tarball is
    # needed, and whether it came is checked after.
    (cd "$out/source" && apt-get "${opts[@]}" source --download-only "$origem" \
       >/dev/null 2>>"$errors") || true
    verified_tarball >/dev/null && return 0
    echo "windows: no $tarball_name with the expected checksum from Debian $suite" >&2
  done
  return 1
}

verified_tarball() {
  local file=$out/source/$tarball_name
  [ -f "$file" ] || return 1
  echo "$(pinned "$tarball_name")  $file" | sha256sum --check --status || {
    echo "windows: $tarball_name does not match its checksum in windows/allegro.sha256" >&2
    rm -f "$file"
    return 1
  }
  echo "$file"
}

build_library() {
  local tarball=$1 work=$out/allegro-build
  echo "windows: building the library for Windows (a few minutes, once)"
  rm -rf "$work"
  mkdir -p "$work/src"
  tar -xzf "$tarball" -C "$work/src" --strip-components=1
  patch -d "$work/src" -p1 --quiet <"$patch"
  cmake -S "$work/src" -B "$work/build" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
    -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$library" -DSHARED=OFF \
    -DWANT_EXAMPLES=OFF -DWANT_TOOLS=OFF -DWANT_TESTS=OFF -DWANT_DOCS=OFF \
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF \
    -DCMAKE_POLICY_VERSION_MINIMUM=3.5 -DCMAKE_C_FLAGS="$library_cflags" \
    -Wno-dev -Wno-deprecated --no-warn-unused-cli >/dev/null
  cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 30 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work/src"
}

tarball=$(verified_tarball) || { fetch_source; tarball=$(verified_tarball); } || {
  echo "windows: could not get the library's source ($tarball_name) from Debian's archive;" \
    "apt said:" >&2
  sed 's/^/  /' "$out/apt/errors" >&2
  exit 1
}
# Built again whenever the tarball, the changes to it or the toolchain change.
stamp=$( (cat "$tarball" "$patch" "$toolchain"; echo "$library_cflags") | sha256sum | cut -d' ' -f1)
if [ "$(cat "$library/stamp" 2>/dev/null)" != "$stamp" ]; then
  build_library "$tarball"
  echo "$stamp" >"$library/stamp"
fi

# The generator runs here and writes the very bytes the Linux game loads.
cmake -S "$top" -B "$out/host" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=OFF >/dev/null
cmake --build "$out/host" -j"$(nproc)" --target gerador

cmake -S "$top/windows" -B "$out/game" -DCMAKE_TOOLCHAIN_FILE="$toolchain" \
  -DCMAKE_BUILD_TYPE=Release -DALLEGRO_PREFIX="$library" -DGERADOR="$out/host/tools/gerador" \
  -DZIP="$out/fila-banheiro-windows.zip" >/dev/null
cmake --build "$out/game" -j"$(nproc)"
for target in "$@"; do
  cmake --build "$out/game" -j"$(nproc)" --target "$target"
done
echo "windows: $out/fila-banheiro-windows.zip"
