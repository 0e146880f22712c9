#!/usr/bin/env bash
# Installs the Debian package on a fresh Debian 12 (bookworm) made with debootstrap, then runs
# what it installed there: every program opens its window under Xvfb (a screenshot of each is
# saved), the render tool renders a file through each product, and no installed binary misses
# a library. Only the package's Depends are installed (no Recommends), so they must suffice.
#
#   sudo packaging/check-debian12.sh [PACKAGE.deb]
#
# Default package: the newest vantor-audio_*.deb in the build folder (make it with
# `cpack --config build/CPackConfig.cmake -B build`). Needs root, debootstrap, Xvfb,
# xdotool, ImageMagick and sox on this machine; apt there fetches from this machine's own
# Debian source (scripts/lib-debian12-root.sh).
#   VANTOR_CHECK_DIR  work folder (default /var/tmp/vantor-debian12); the bare bookworm system
#                     is kept there as base/ and copied afresh for every run
#   VANTOR_MIRROR     a Debian archive URI instead of this machine's own bookworm source
#   VANTOR_SHOTS      where the screenshots go (default $VANTOR_CHECK_DIR/shots)
# Exit status: 0 when every check passed.
set -euo pipefail
root_dir="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root_dir/build}"

say() { echo "check-debian12: $*" >&2; }
die() { say "$*"; exit 2; }

# shellcheck source=scripts/lib-debian12-root.sh
source "$root_dir/scripts/lib-debian12-root.sh"
vantor_needs Xvfb xdotool xprop import sox
vantor_own_mount_namespace "$@"
work="$vantor_check_dir"
shots="${VANTOR_SHOTS:-$work/shots}"

deb="${1:-}"
if [[ -z "$deb" ]]; then
  deb="$(ls -t "$build"/vantor-audio_*.deb 2>/dev/null | head -n 1 || true)"
  [[ -n "$deb" ]] || die "no package given and none in $build (cpack --config $build/CPackConfig.cmake -B $build)"
fi
[[ -f "$deb" ]] || die "no such package: $deb"
deb="$(cd "$(dirname "$deb")" && pwd)/$(basename "$deb")"

mkdir -p "$shots"
vantor_make_base

say "fresh copy of the bare system"
xvfb_pid=""
cleanup() {
  [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true
  vantor_remove_root "${vantor_root:-}"
}
trap cleanup EXIT
trap 'exit 130' INT TERM HUP # so that the exit trap runs
vantor_fresh_root package-root
sys="$vantor_root"
vantor_mount_system "$sys"

# A display of our own, its socket shared with the chroot.
for n in $(seq 150 199); do
  [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
  Xvfb ":$n" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
  xvfb_pid=$!
  display=":$n"
  for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$n" ]] && break; sleep 0.1; done
  break
done
[[ -n "$xvfb_pid" ]] || die "no free X display"
mkdir -p "$sys/tmp/.X11-unix"
mount --bind /tmp/.X11-unix "$sys/tmp/.X11-unix"

in_sys() { chroot "$sys" env -i PATH=/usr/sbin:/usr/bin:/sbin:/bin HOME=/root LANG=C.UTF-8 "$@"; }

say "installing $(basename "$deb") with its dependencies only"
cp "$deb" "$sys/tmp/package.deb"
in_sys apt-get update -qq >"$work/apt.log" 2>&1 || die "apt-get update failed; see $work/apt.log"
in_sys env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends /tmp/package.deb \
  >>"$work/apt.log" 2>&1 || die "the package did not install; see $work/apt.log"

failures=0
pass() { echo "PASS  $*"; }
fail() { echo "FAIL  $*"; failures=$((failures + 1)); }

# Every installed binary finds every library it links.
while IFS= read -r f; do
  [[ -f "$sys$f" && "$(head -c 4 "$sys$f" | od -An -c | tr -d ' ')" == "177ELF" ]] || continue
  missing="$(in_sys ldd "$f" 2>&1 | grep 'not found' || true)"
  if [[ -n "$missing" ]]; then fail "$f: $missing"; else pass "links: $f"; fi
done < <(in_sys dpkg -L vantor-audio | sort)

# Each program opens its window; keep a screenshot; it is still running a moment later.
mapfile -t programs < <(in_sys dpkg -L vantor-audio | grep '^/usr/share/applications/.*\.desktop$')
for desktop in "${programs[@]}"; do
  exec_line="$(grep '^Exec=' "$sys$desktop" | head -n 1 | cut -d= -f2-)"
  class="$(grep '^StartupWMClass=' "$sys$desktop" | head -n 1 | cut -d= -f2-)"
  program="${exec_line%% *}"
  [[ -x "$sys$program" ]] || { fail "$desktop: Exec $program is not an installed program"; continue; }
  in_sys mkdir -p "/root/$class"
  chroot "$sys" env -i PATH=/usr/bin:/bin HOME="/root/$class" LANG=C.UTF-8 DISPLAY="$display" "$program" \
    >"$work/$class.log" 2>&1 </dev/null &
  pid=$!
  win=""
  for _ in $(seq 1 100); do
    win="$(DISPLAY=$display xdotool search --onlyvisible --pid "$pid" 2>/dev/null | head -n 1 || true)"
    [[ -n "$win" ]] && break
    kill -0 "$pid" 2>/dev/null || break
    sleep 0.1
  done
  if [[ -z "$win" ]]; then
    if kill -0 "$pid" 2>/dev/null; then
      fail "$class: no window within 10 s (log: $work/$class.log)"
      kill "$pid" 2>/dev/null || true
      wait "$pid" 2>/dev/null || true
    else
      status=0
      wait "$pid" 2>/dev/null || status=$?
      fail "$class: ended with status $status before opening a window (log: $work/$class.log)"
    fi
    continue
  fi
  sleep 3 # let it paint and settle
  if kill -0 "$pid" 2>/dev/null; then
    shot="$shots/$(echo "$class" | tr '[:upper:]' '[:lower:]')-debian12.png"
    DISPLAY=$display import -window "$win" "$shot"
    libs="$(grep -oE 'lib(X11|Xext|Xcursor|Xinerama|Xrandr|Xss|freetype|asound)\.so[.0-9]*' "/proc/$pid/maps" | sort -u | tr '\n' ' ')"
    wm="$(DISPLAY=$display xprop -id "$win" WM_CLASS 2>/dev/null | cut -d= -f2- || true)"
    if [[ "$wm" == *"\"$class\""* ]]; then
      pass "$class: window $win, class$wm, screenshot $shot; loaded: $libs"
    else
      fail "$class: the window's class is${wm:- unknown}, the menu entry expects $class"
    fi
    kill "$pid"
  else
    fail "$class: exited soon after opening its window (log: $work/$class.log)"
  fi
  wait "$pid" 2>/dev/null || true
done

# The render tool renders a short file through each product it has.
if [[ -x "$sys/usr/bin/vantor-render" ]]; then
  # One second of a 110 Hz tone, 16-bit mono at 48 kHz.
  sox -n -r 48000 -b 16 -c 1 "$sys/tmp/in.wav" synth 1 sine 110 fade 0 1 0.5 vol 0.4
  for product in torvak halcyra tazzolo; do
    [[ -x "$sys/usr/bin/vantor-render-$product" ]] || continue
    if in_sys vantor-render "$product" /tmp/in.wav "/tmp/out-$product.wav" >"$work/render-$product.log" 2>&1 \
       && [[ "$(head -c 4 "$sys/tmp/out-$product.wav")" == "RIFF" ]]; then
      pass "vantor-render $product: $(tail -n 1 "$work/render-$product.log")"
    else
      fail "vantor-render $product (log: $work/render-$product.log)"
    fi
  done
fi

if ((failures == 0)); then
  say "all checks passed; screenshots in $shots"
else
  say "$failures check(s) failed"
fi
exit $((failures == 0 ? 0 : 1))
