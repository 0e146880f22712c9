#!/usr/bin/env bash
# Runs the whole test suite once on a fresh Debian 12 (bookworm) that nothing but scripts/deps.sh
# has set up, as a new developer's machine would be: a bare system made with debootstrap, an
# ordinary user with sudo, a copy of the checkout's files (not the build folder), then
# scripts/deps.sh and scripts/test.sh as that user. The tests run without a network.
#
#   sudo scripts/test-fresh-debian12.sh [--head] [ctest options...]
#
#   --head            test the last commit (git archive HEAD) instead of the working tree's files
#                     (tracked and untracked ones, as they are now, less what git ignores)
#   VANTOR_JOBS       build and test jobs inside (default: all cores)
#   VANTOR_CHECK_DIR  work folder (default /var/tmp/vantor-debian12), shared with
#                     packaging/check-debian12.sh: the bare system is kept there as base/ and
#                     copied afresh for every run; the run's full log is kept as fresh-test.log
#   VANTOR_MIRROR     a Debian archive URI instead of this machine's own bookworm source
# Prints the time of each step and ctest's summary. Exit status: the suite's (2: no run).
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"

say() { echo "test-fresh-debian12: $*" >&2; }
die() { say "$*"; exit 2; }

# shellcheck source=scripts/lib-debian12-root.sh
source "$root_dir/scripts/lib-debian12-root.sh"
vantor_needs ip git tar
vantor_own_mount_namespace "$@"

tree="worktree"
if [[ "${1:-}" == "--head" ]]; then
  tree="HEAD"
  shift
fi
jobs="${VANTOR_JOBS:-$(nproc)}"
user=vantor
home="/home/$user"
log="$vantor_check_dir/fresh-test.log"

took() { printf '%-28s %4d min %02d s\n' "$1" $(($2 / 60)) $(($2 % 60)); }

vantor_make_base
if ((vantor_base_seconds > 0)); then took "debootstrap (once)" "$vantor_base_seconds"; fi
trap 'vantor_remove_root "${vantor_root:-}"' EXIT
trap 'exit 130' INT TERM HUP # so that the exit trap runs
vantor_fresh_root test-root
sys="$vantor_root"
vantor_mount_system "$sys"
: >"$log"

in_sys() { chroot "$sys" /usr/bin/env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }
# as_user COMMAND: a shell command in the user's checkout, run through "${net[@]}".
net=()
as_user() {
  "${net[@]}" chroot "$sys" /sbin/runuser -u "$user" -- /usr/bin/env -i PATH=/usr/local/bin:/usr/bin:/bin \
    HOME="$home" USER="$user" LOGNAME="$user" LANG=C.UTF-8 VANTOR_JOBS="$jobs" bash -c "cd ~/vantor && $1"
}
# step NAME COMMAND...: runs it with its output in the log and its status in step_status. It
# stops at its first failure: never call step where errexit is off (after || or in an if).
step() {
  local name="$1" start=$SECONDS
  shift
  echo "==== $name" >>"$log"
  set +e
  (set -e; "$@") >>"$log" 2>&1 </dev/null
  step_status=$?
  set -e
  took "$name" $((SECONDS - start))
}

# What a new machine's user has before reading the README: sudo, and the checkout.
new_user() {
  in_sys apt-get update -q
  in_sys env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends sudo
  in_sys useradd --create-home --shell /bin/bash "$user"
  echo "$user ALL=(ALL) NOPASSWD:ALL" >"$sys/etc/sudoers.d/$user"
  chmod 440 "$sys/etc/sudoers.d/$user"
  mkdir "$sys$home/vantor"
  if [[ "$tree" == HEAD ]]; then
    git -C "$root_dir" archive HEAD | tar -x -C "$sys$home/vantor"
  else
    git -C "$root_dir" ls-files -z --cached --others --exclude-standard \
      | (cd "$root_dir" && while IFS= read -r -d '' f; do if [[ -e "$f" || -L "$f" ]]; then printf '%s\0' "$f"; fi; done) \
      | tar -C "$root_dir" --null -T - -cf - | tar -x -C "$sys$home/vantor"
  fi
  in_sys chown -R "$user:$user" "$home/vantor"
}

say "fresh Debian 12 in $sys, the checkout's $tree; full log in $log"
step "new user, sudo, checkout" new_user
((step_status == 0)) || die "could not set up the user; see $log"
step "scripts/deps.sh" as_user "scripts/deps.sh"
((step_status == 0)) || die "scripts/deps.sh failed; see $log"

# From here on no network, as the tests must need none; loopback only. A network of its own also
# keeps the root's X displays apart from the machine's (abstract sockets are per network).
net=(unshare --net -- sh -c 'ip link set lo up && exec "$@"' offline)
step "build (scripts/build.sh)" as_user "scripts/build.sh -DVANTOR_BUILD_TESTS=ON"
((step_status == 0)) || die "the build failed; see $log"
ctest_args=""
if (($# > 0)); then ctest_args="$(printf ' %q' "$@")"; fi
step "tests (scripts/test.sh)" as_user "scripts/test.sh$ctest_args"

# ctest's summary: from its "tests passed" line to the end.
awk '/tests passed, [0-9]+ tests failed out of/ { show = 1 } show' "$log"
exit "$step_status"
