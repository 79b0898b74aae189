#!/usr/bin/env bash
# allegro-source.sh FOLDER: prints the path of the library's release tarball, checked against
# scripts/allegro.sha256, fetching it into FOLDER/source first when it is not there. Every build
# of the library (Windows, web) starts from this very tarball.
#
# Debian's own source package carries it; apt checks the index it comes from against the
# archive's key and the files against the index, and the tarball must also match the checksum
# kept here. Any Debian release whose source package names that very tarball will do: the
# machine's own first, then the others. apt runs with a private configuration in FOLDER/apt, so
# the machine's apt settings are left alone.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
out=$1
pins=$top/scripts/allegro.sha256
origem=allegro4.4
tarball_name=$(awk 'NF == 2 { print $2; exit }' "$pins")
pinned=$(awk -v f="$tarball_name" '$2 == f { print $1 }' "$pins")

verified_tarball() {
  local file=$out/source/$tarball_name
  [ -f "$file" ] || return 1
  echo "$pinned  $file" | sha256sum --check --status || {
    echo "allegro-source: $tarball_name does not match its checksum in scripts/allegro.sha256" >&2
    rm -f "$file"
    return 1
  }
  echo "$file"
}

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
    echo "allegro-source: no $tarball_name with the expected checksum from Debian $suite" >&2
  done
  return 1
}

mkdir -p "$out"
out=$(cd "$out" && pwd)
verified_tarball || { fetch_source && verified_tarball; } || {
  echo "allegro-source: could not get the library's source ($tarball_name) from Debian's" \
    "archive; apt said:" >&2
  sed 's/^/  /' "$out/apt/errors" >&2
  exit 1
}
