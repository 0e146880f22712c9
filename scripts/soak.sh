#!/usr/bin/env bash
# The long random-automation soak of every built product (ten minutes of audio each by
# default), through their VST3 bundles; prints the figures and exits non-zero when a
# product failed. The test suite runs a few seconds of the same soak.
#   scripts/soak.sh [--minutes M] [--seed S] [--product NAME]
# With --bench it also runs the silent-tail benchmark (cost per block over music, over
# the tail right after it and deep in it).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
jobs="${VANTOR_JOBS:-$(nproc)}"

bench=0
args=()
while [[ $# -gt 0 ]]; do
  case "$1" in
    --bench) bench=1; shift ;;
    --minutes|--seed|--product)
      [[ $# -ge 2 ]] || { echo "soak.sh: $1 needs a value" >&2; exit 2; }
      args+=("$1" "$2"); shift 2 ;;
    *) echo "usage: scripts/soak.sh [--minutes M] [--seed S] [--product NAME] [--bench]" >&2; exit 2 ;;
  esac
done

"$root/scripts/deps.sh"
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVANTOR_BUILD_TESTS=ON >/dev/null
targets=(conformance_soak)
[[ $bench -eq 1 ]] && targets+=(conformance_tail_bench)
cmake --build "$build" --parallel "$jobs" --target "${targets[@]}"

# shellcheck source=scripts/lib-testenv.sh
source "$root/scripts/lib-testenv.sh"
vantor_test_env "$build"

status=0
"$build/conformance/conformance_soak" "${args[@]}" || status=$?
if [[ $bench -eq 1 ]]; then
  "$build/conformance/conformance_tail_bench" --benchmark_repetitions=3 --benchmark_report_aggregates_only=true || status=$?
fi
exit "$status"
