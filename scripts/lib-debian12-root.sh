# Shared by the scripts that check something on a fresh Debian 12 (bookworm): a bare system made
# once with debootstrap and kept, a throw-away copy of it per run, and the machine's own apt
# sources inside it, so apt there fetches from wherever this machine's apt does.
#   VANTOR_CHECK_DIR  work folder (default /var/tmp/vantor-debian12); the bare system is base/
#   VANTOR_MIRROR     a Debian archive URI to use instead of the machine's own bookworm source
# Needs root. The caller defines die().

vantor_check_dir="${VANTOR_CHECK_DIR:-/var/tmp/vantor-debian12}"

# Stops unless run as root with these tools (and the ones every such check needs) on the PATH.
vantor_needs() {
  local tool
  [[ $(id -u) -eq 0 ]] || die "needs root (debootstrap, chroot and mounts)"
  for tool in debootstrap chroot unshare flock "$@"; do
    command -v "$tool" >/dev/null || die "$tool not found (scripts/deps.sh --extra installs what is missing)"
  done
}

# Runs the calling script again, once, in a mount namespace of its own: what it mounts is seen
# by nothing else and goes away with it, however it ends.
vantor_own_mount_namespace() {
  [[ "${VANTOR_MOUNT_NS:-}" == "$$" ]] && return 0
  export VANTOR_MOUNT_NS=$$ # unshare execs in place: the script keeps its process id
  exec unshare --mount --propagation private -- "$BASH" "$0" "$@"
}

# Prints the first URI of the first enabled deb822 stanza for bookworm main (RS= reads stanzas).
_vantor_deb822_bookworm='
{
  delete v; key = ""
  n = split($0, lines, "\n")
  for (i = 1; i <= n; i++) {
    line = lines[i]
    if (line ~ /^#/) continue
    if (line ~ /^[ \t]/ && key != "") { v[key] = v[key] " " line; continue }
    if (match(line, /^[A-Za-z-]+:/)) { key = tolower(substr(line, 1, RLENGTH - 1)); v[key] = substr(line, RLENGTH + 1) }
  }
  if (tolower(v["enabled"]) ~ /no/) next
  if ((" " v["types"] " ") !~ /[ \t]deb[ \t]/) next
  if ((" " v["suites"] " ") !~ /[ \t]bookworm[ \t]/) next
  if ((" " v["components"] " ") !~ /[ \t]main[ \t]/) next
  split(v["uris"], u, /[ \t]+/)
  for (j = 1; j in u; j++) if (u[j] != "") { print u[j]; exit }
}
'

# The bookworm archive with the main component that the machine's apt uses: the first one in
# sources.list, then sources.list.d (one-line *.list and deb822 *.sources files).
vantor_bookworm_uri() {
  if [[ -n "${VANTOR_MIRROR:-}" ]]; then
    echo "$VANTOR_MIRROR"
    return
  fi
  local f uri
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources; do
    [[ -f "$f" ]] || continue
    if [[ "$f" == *.sources ]]; then
      uri="$(awk -v RS= "$_vantor_deb822_bookworm" "$f")"
    else
      # deb [options] URI suite component...
      uri="$(awk '$1 == "deb" {
          i = 2
          if ($i ~ /^\[/) { while (i <= NF && $i !~ /\]$/) i++; i++ }
          for (j = i + 2; j <= NF; j++) if ($(i + 1) == "bookworm" && $j == "main") { print $i; exit }
        }' "$f")"
    fi
    if [[ -n "$uri" ]]; then
      echo "$uri"
      return
    fi
  done
  die "this machine's apt has no bookworm main source; set VANTOR_MIRROR to a Debian archive URI"
}

# Makes the bare system once (debootstrap's minimal variant) in $vantor_check_dir/base;
# concurrent runs wait for the first. Sets vantor_base and vantor_base_seconds (0 when kept).
vantor_make_base() {
  vantor_base="$vantor_check_dir/base"
  vantor_base_seconds=0
  mkdir -p "$vantor_check_dir"
  local lock start uri
  exec {lock}>"$vantor_check_dir/base.lock"
  flock "$lock"
  if [[ ! -x "$vantor_base/usr/bin/apt-get" ]]; then
    uri="$(vantor_bookworm_uri)"
    echo "making a bare Debian 12 in $vantor_base (once)" >&2
    start=$SECONDS
    rm -rf "$vantor_base.partial" "$vantor_base"
    debootstrap --variant=minbase bookworm "$vantor_base.partial" "$uri" >"$vantor_check_dir/debootstrap.log" 2>&1 \
      || die "debootstrap failed; see $vantor_check_dir/debootstrap.log"
    mv "$vantor_base.partial" "$vantor_base"
    vantor_base_seconds=$((SECONDS - start))
  fi
  flock -u "$lock"
  exec {lock}>&-
}

# The machine's apt sources and the keyrings they name, in place of debootstrap's; with
# VANTOR_MIRROR, that archive alone.
vantor_copy_apt_sources() {
  local sys="$1" f key
  rm -f "$sys/etc/apt/sources.list" "$sys"/etc/apt/sources.list.d/*
  if [[ -n "${VANTOR_MIRROR:-}" ]]; then
    echo "deb $VANTOR_MIRROR bookworm main" >"$sys/etc/apt/sources.list"
    return
  fi
  for f in /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources \
           /etc/apt/trusted.gpg /etc/apt/trusted.gpg.d/*; do
    if [[ -f "$f" ]]; then cp "$f" "$sys$f"; fi
  done
  while IFS= read -r key; do
    if [[ -f "$key" && ! -e "$sys$key" ]]; then install -D -m 644 "$key" "$sys$key"; fi
  done < <(grep -hoiE '(signed-by=|^signed-by:[[:space:]]*)/[^] ,]+' \
             /etc/apt/sources.list /etc/apt/sources.list.d/*.list /etc/apt/sources.list.d/*.sources 2>/dev/null \
           | sed -E 's/^[^/]*//')
}

# A fresh copy of the bare system, with the machine's apt sources and name service, in
# vantor_root=$vantor_check_dir/NAME-<this process> (set on entry, so an exit trap set before
# the call finds it); first removes the NAME-* copies of runs that ended without removing theirs.
# The caller removes it (vantor_remove_root) when done.
vantor_fresh_root() {
  local name="$1" old
  vantor_root="$vantor_check_dir/$name-$$"
  for old in "$vantor_check_dir/$name"-*; do
    if [[ -d "$old" ]] && ! kill -0 "${old##*-}" 2>/dev/null; then vantor_remove_root "$old"; fi
  done
  vantor_remove_root "$vantor_root"
  cp -a "$vantor_base" "$vantor_root"
  vantor_copy_apt_sources "$vantor_root"
  cp /etc/resolv.conf "$vantor_root/etc/resolv.conf"
  # The root shares the machine's host name, which the installer writes here (sudo looks it up).
  printf '127.0.0.1\tlocalhost\n127.0.1.1\t%s\n::1\t\tlocalhost ip6-localhost ip6-loopback\n' "$(hostname)" \
    >"$vantor_root/etc/hosts"
}

# /proc, /dev (with a /dev/shm of its own) and /sys inside the root; only within the script's
# own mount namespace (vantor_own_mount_namespace).
vantor_mount_system() {
  local sys="$1"
  [[ "${VANTOR_MOUNT_NS:-}" == "$$" ]] || die "mounts need the script's own mount namespace"
  mount -t proc proc "$sys/proc"
  mount --rbind /dev "$sys/dev"
  mount -t tmpfs -o mode=1777,nosuid,nodev tmpfs "$sys/dev/shm"
  mount --rbind /sys "$sys/sys"
}

# Removes a root made by vantor_fresh_root, after unmounting what is mounted inside it; refuses
# while anything still is, so that the machine's own /dev or /sys are never reached.
vantor_remove_root() {
  local sys="$1" m
  [[ -e "$sys" ]] || return 0
  while IFS= read -r m; do umount -l "$m" 2>/dev/null || true; done < <(_vantor_mounts_under "$sys")
  [[ -z "$(_vantor_mounts_under "$sys")" ]] \
    || die "still mounted under $sys, left in place: $(_vantor_mounts_under "$sys" | tr '\n' ' ')"
  rm -rf --one-file-system "$sys"
}

# Mount points at or below $1 in this namespace, deepest first.
_vantor_mounts_under() {
  awk -v d="$1" '$5 == d || index($5, d "/") == 1 { print $5 }' /proc/self/mountinfo | sort -r
}
