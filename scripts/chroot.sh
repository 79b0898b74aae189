#!/usr/bin/env bash
# chroot.sh RELEASE [COMMAND...]: runs COMMAND (default ./scripts/test.sh) on a fresh clone of
# this commit inside a chroot of another Debian release, as a new user would: a normal user with
# sudo, a login shell (so the release's own umask applies), a folder with a space.
#   RELEASE  a codename or suite (trixie, bookworm, testing...) or a number (12, 13)
# The chroot is made once with debootstrap from this machine's own Debian mirror and kept in
# $CHROOT_HOME/RELEASE (default /var/cache/fila-banheiro/chroots/RELEASE) for the next run; the
# clone is made anew on every run. Needs root or sudo on this machine.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
if [ $# -eq 0 ]; then
  echo "usage: chroot.sh RELEASE [COMMAND...]" >&2
  exit 2
fi
release=$1
shift
case $release in
  12) release=bookworm ;;
  13) release=trixie ;;
  14) release=forky ;;
esac
[ $# -eq 0 ] && set -- ./scripts/test.sh

if [ "$(id -u)" -ne 0 ]; then
  exec sudo --preserve-env=CHROOT_HOME,CHROOT_USER "$0" "$release" "$@"
fi

"$top/scripts/install-deps.sh" chroot
root=${CHROOT_HOME:-/var/cache/fila-banheiro/chroots}/$release
user=${CHROOT_USER:-player}
folder="/home/$user/my games/fila"
commit=$(git -C "$top" rev-parse HEAD)

mkdir -p "$(dirname "$root")"
# One run at a time per chroot: a second one would unmount the first one's /proc under it.
exec 9>"$root.lock"
flock 9

if [ ! -e "$root/.made" ]; then
  mirror=$(apt-get indextargets --format '$(REPO_URI)' 'Identifier: Packages' 'Label: Debian' |
             head -n1)
  mirror=${mirror:-http://deb.debian.org/debian/}
  # An older debootstrap has no script for a newer codename; sid's fits every later one.
  script=()
  [ -e "/usr/share/debootstrap/scripts/$release" ] || script=(/usr/share/debootstrap/scripts/sid)
  echo "chroot: making $release in $root from $mirror (several minutes, once)"
  rm -rf "$root"
  debootstrap --include=sudo,ca-certificates "$release" "$root" "$mirror" "${script[@]}"
  # Packages installed later must not start services on this machine.
  printf '#!/bin/sh\nexit 101\n' >"$root/usr/sbin/policy-rc.d"
  chmod 0755 "$root/usr/sbin/policy-rc.d"
  chroot "$root" useradd --create-home --shell /bin/bash --groups sudo "$user"
  echo "$user ALL=(ALL) NOPASSWD: ALL" >"$root/etc/sudoers.d/$user"
  chmod 0440 "$root/etc/sudoers.d/$user"
  touch "$root/.made"
fi
cp /etc/resolv.conf /etc/hosts "$root/etc/"

mounted=()
unmount() {
  local i
  for ((i = ${#mounted[@]} - 1; i >= 0; i--)); do
    umount "${mounted[i]}" 2>/dev/null || umount -l "${mounted[i]}" || true
  done
}
trap unmount EXIT
trap 'exit 143' INT TERM HUP
mount -t proc proc "$root/proc" && mounted+=("$root/proc")
mount --bind /sys "$root/sys" && mounted+=("$root/sys")
mount --bind /dev "$root/dev" && mounted+=("$root/dev")
mount --bind /dev/pts "$root/dev/pts" && mounted+=("$root/dev/pts")
if mountpoint -q /dev/shm; then
  mount -t tmpfs -o mode=1777 shm "$root/dev/shm" && mounted+=("$root/dev/shm")
fi

# A fresh clone of this commit, made by the user inside, as a newcomer's would be.
rm -rf "$root$folder"
rm -rf "$root$folder.tmp"
git clone -q --no-local "$top" "$root$folder.tmp"
git -C "$root$folder.tmp" checkout -q --detach "$commit"
mv "$root$folder.tmp" "$root$folder"
uid=$(chroot "$root" id -u "$user")
gid=$(chroot "$root" id -g "$user")
chown -R "$uid:$gid" "$root/home/$user"

quoted=$(printf ' %q' "$@")
echo "chroot: $release, as $user in \"$folder\":$quoted"
start=$SECONDS
status=0
chroot "$root" su --login "$user" --command "cd $(printf %q "$folder") &&$quoted" || status=$?
echo "chroot: $release: exit status $status after $((SECONDS - start)) s"
exit "$status"
