#!/usr/bin/env bash
# Builds the benchmarks (Release) and runs them, each reporting real-time factors.
#   scripts/bench.sh [name-filter] [benchmark options...]   e.g. scripts/bench.sh torvak_engine
# Every *_bench program runs in turn (those whose name contains the filter); results go to the
# terminal and to <build>/bench/<name>.json.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
filter="${1:-}"
shift || true

"$root/scripts/build.sh" -DVANTOR_BUILD_TESTS=ON
# The editor benchmarks paint real windows: give them a display.
# shellcheck source=scripts/lib-testenv.sh
source "$root/scripts/lib-testenv.sh"
vantor_test_env "$build"

mkdir -p "$build/bench"
status=0
found=0
while IFS= read -r exe; do
  name="$(basename "$exe")"
  [[ -n "$filter" && "$name" != *"$filter"* ]] && continue
  found=1
  echo "== $name"
  "$exe" --benchmark_out="$build/bench/$name.json" --benchmark_out_format=json "$@" || status=1
done < <(find "$build" -type f -perm -u+x -name '*_bench' -not -path '*/CMakeFiles/*' | sort)
[[ $found -eq 1 ]] || { echo "bench.sh: no benchmark matches '$filter'" >&2; exit 2; }
exit "$status"
