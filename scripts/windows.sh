#!/usr/bin/env bash
# Builds the Windows release, build-windows/fila-banheiro-windows.zip (or under
# $WINDOWS_BUILD_DIR): installs what is missing, fetches the library's source from Debian
# with a private apt configuration and checks it, cross-builds the library once (kept in the
# build folder), then the game from the same src/ and the same generator as on Linux.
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

# Debian's own source package carries the library's release tarball; apt checks the index
# it comes from against the archive's key, and the tarball is checked against the .dsc.
fetch_source() {
  local apt=$out/apt suite
  suite=$(. /etc/os-release && echo "$VERSION_CODENAME")
  mkdir -p "$apt/lists/partial" "$apt/cache/archives/partial" "$out/source"
  echo "deb-src [signed-by=/usr/share/keyrings/debian-archive-keyring.gpg]" \
    "http://deb.debian.org/debian $suite main" >"$apt/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/sources.list" -o Dir::Etc::SourceParts=/dev/null
              -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache"
              -o Debug::NoLocking=1 -o APT::Sandbox::User=root -qq)
  apt-get "${opts[@]}" update
  # The packaging tarball may be missing from the mirror; only the .dsc and the release
  # tarball are needed, and their absence is caught below.
  (cd "$out/source" && apt-get "${opts[@]}" source --download-only "$origem" >/dev/null 2>&1) || true
}

verified_tarball() {
  local dsc tarball sum
  dsc=$(ls "$out"/source/${origem}_*.dsc 2>/dev/null | head -n1) || true
  [ -n "$dsc" ] || return 1
  read -r sum tarball < <(sed -n '/^Checksums-Sha256:/,/^[^ ]/p' "$dsc" |
                          awk '$3 ~ /\.orig\.tar\./ {print $1, $3}')
  [ -n "${tarball:-}" ] && [ -f "$out/source/$tarball" ] || return 1
  echo "$sum  $out/source/$tarball" | sha256sum --check --status || {
    echo "windows: $tarball does not match the checksum in $(basename "$dsc")" >&2
    rm -f "$out/source/$tarball"
    return 1
  }
  echo "$out/source/$tarball"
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
    -DWANT_ALLEGROGL=OFF -DWANT_LOADPNG=OFF -DWANT_LOGG=OFF -DWANT_JPGALLEG=OFF >/dev/null
  cmake --build "$work/build" -j"$(nproc)" >"$work/build.log" 2>&1 || {
    tail -n 30 "$work/build.log" >&2
    exit 1
  }
  cmake --install "$work/build" >/dev/null
  rm -rf "$work/src"
}

tarball=$(verified_tarball) || { fetch_source; tarball=$(verified_tarball); } || {
  echo "windows: could not get the library's source ($origem) from Debian's archive" >&2
  exit 1
}
# Built again whenever the tarball, the changes to it or the toolchain change.
stamp=$(cat "$tarball" "$patch" "$toolchain" | sha256sum | cut -d' ' -f1)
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
echo "windows: $out/fila-banheiro-windows.zip"
