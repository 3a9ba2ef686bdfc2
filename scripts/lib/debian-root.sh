# Debian roots for the checks that need a release as a fresh machine has it. Sourced by
# scripts/package-check and scripts/test-in-debian; runs as root (debootstrap, chroot, mounts).
#   SONARITH_DEBIAN_ROOT_CACHE  where each release's bare root and downloaded packages are kept
#                               between runs on this machine (default: /var/cache/sonarith-roots)
debian_root_cache=${SONARITH_DEBIAN_ROOT_CACHE:-/var/cache/sonarith-roots}

# The release this machine runs: bookworm, trixie, ...
debian_release_here() {
  (. /etc/os-release && echo "$VERSION_CODENAME")
}

# The mirror of this machine's own apt sources.
debian_mirror() {
  local mirror
  mirror=$(sed -n 's/^URIs: *//p' /etc/apt/sources.list.d/debian.sources 2>/dev/null | head -n 1)
  [ -n "$mirror" ] || mirror=$(awk '$1 == "deb" && $2 ~ /^http/ {print $2; exit}' \
    /etc/apt/sources.list 2>/dev/null)
  echo "${mirror:-http://deb.debian.org/debian}"
}

# Makes the bare minimal root of RELEASE once and prints where it is.
debian_bare_root() {
  local release=$1 dir=$debian_root_cache/$1
  if [ ! -f "$dir/root/.sonarith-complete" ]; then
    rm -rf "$dir/root"
    mkdir -p "$dir"
    echo "debian-root: making a Debian $release root from $(debian_mirror) (kept in $dir)" >&2
    if ! debootstrap --variant=minbase "$release" "$dir/root" "$(debian_mirror)" \
      >"$dir/debootstrap.log" 2>&1; then
      echo "debian-root: debootstrap failed (see $dir/debootstrap.log)" >&2
      return 1
    fi
    touch "$dir/root/.sonarith-complete"
  fi
  echo "$dir/root"
}

# debian_root_start RELEASE WORK: a fresh copy of RELEASE's bare root in WORK/root (anything
# left there by an earlier run is removed first), mounted on itself, with the machine's /proc
# and /dev, and apt's downloads kept in the cache. Sets chroot_root; debian_root_stop undoes the mounts.
debian_root_mounts=()
debian_root_start() {
  local release=$1 bare
  debian_root_work=$(realpath -m "$2")
  bare=$(debian_bare_root "$release")
  debian_root_remove || return 1
  mkdir -p "$debian_root_work" "$debian_root_cache/$release/archives/partial"
  cp -a "$bare" "$debian_root_work/root"
  chroot_root=$debian_root_work/root
  # The root is a mount point of its own, as / is on a machine: a test may then make its mounts
  # private in a namespace of its own. Private here too, so that no mount or unmount in it
  # reaches the machine's own folders where the machine shares its mounts (as systemd does).
  debian_root_bind "$chroot_root" /
  mount --make-private "$chroot_root"
  debian_root_bind /proc /proc
  debian_root_bind /dev /dev
  debian_root_bind "$debian_root_cache/$release/archives" /var/cache/apt/archives
  cp /etc/resolv.conf "$chroot_root/etc/resolv.conf"
}

# debian_root_bind FROM TO: FROM of the machine seen at TO in the root. /dev comes with what is
# mounted below it (/dev/shm, /dev/pts), whose unmounting is kept from reaching the machine.
debian_root_bind() {
  mkdir -p "$chroot_root$2"
  if [ "$1" = /dev ]; then
    mount --rbind "$1" "$chroot_root$2"
    mount --make-rslave "$chroot_root$2"
  else
    mount --bind "$1" "$chroot_root$2"
  fi
  debian_root_mounts+=("$chroot_root$2")
}

# The copy is removed only when nothing is mounted in it any more, never through a mount.
debian_root_remove() {
  [ -e "$debian_root_work" ] || return 0
  if grep -q " $debian_root_work/" /proc/mounts; then
    echo "debian-root: $debian_root_work still has mounts in it; it is left as it is" >&2
    return 1
  fi
  rm -rf "$debian_root_work"
}

debian_root_stop() {
  local i
  for ((i = ${#debian_root_mounts[@]} - 1; i >= 0; i--)); do
    umount -R -l "${debian_root_mounts[i]}" 2>/dev/null || true
  done
  debian_root_mounts=()
}

# Runs a command in the root as a fresh login of root would.
in_root() {
  chroot "$chroot_root" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"
}
