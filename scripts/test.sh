#!/usr/bin/env bash
# Sets up, builds and runs every test. Output ends with ctest's summary.
#   scripts/test.sh [ctest options...]      e.g. scripts/test.sh -L host
# Without an X display (CI) it starts its own Xvfb for the editor tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
jobs="${VANTOR_JOBS:-$(nproc)}"

"$root/scripts/build.sh" -DVANTOR_BUILD_TESTS=ON

xvfb_pid=""
cleanup() { [[ -n "$xvfb_pid" ]] && kill "$xvfb_pid" 2>/dev/null || true; }
trap cleanup EXIT
if [[ -z "${DISPLAY:-}" || "${CI:-}" == "true" ]]; then
  for n in $(seq 90 140); do
    [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
    Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
    xvfb_pid=$!
    export DISPLAY=":$n"
    for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$n" ]] && break; sleep 0.1; done
    break
  done
fi

export VANTOR_ARTEFACTS="$build/artefacts"
mkdir -p "$VANTOR_ARTEFACTS"
# Plug-ins and standalones under test must not touch the user's real folders.
export HOME="$build/test-home"
export XDG_CONFIG_HOME="$HOME/.config"
mkdir -p "$HOME"

cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
