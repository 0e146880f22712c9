#!/usr/bin/env bash
# Sets up, builds and runs every test. Output ends with ctest's summary.
#   scripts/test.sh [ctest options...]      e.g. scripts/test.sh -L host
# Without an X display (CI) it starts its own Xvfb for the editor tests.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
jobs="${VANTOR_JOBS:-$(nproc)}"

"$root/scripts/build.sh" -DVANTOR_BUILD_TESTS=ON

# shellcheck source=scripts/lib-testenv.sh
source "$root/scripts/lib-testenv.sh"
vantor_test_env "$build"

cd "$build"
ctest --output-on-failure --parallel "$jobs" "$@"
