#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UndefinedBehaviorSanitizer,
# and runs each for a while, starting from its committed seeds.
#   scripts/fuzz.sh [seconds per target] [target...]    default: 600 s, every target
#   VANTOR_FUZZ_PARALLEL=1 scripts/fuzz.sh ...           the targets side by side
# New inputs go to <build>/fuzz/corpus/<target>, findings to <build>/fuzz/findings/<target>;
# a finding stops that target's run and makes the script fail. The normal test suite replays
# only the committed seeds (<product>/tests/robustness/corpus/...).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build-fuzz}"
jobs="${VANTOR_JOBS:-$(nproc)}"
seconds="${1:-600}"
shift || true

# target | seed folder | dictionary | largest input in bytes
targets=(
  "torvak_state_fuzz|torvak/tests/robustness/corpus/state|torvak/tests/robustness/fuzz/state.dict|200000"
  "torvak_cab_fuzz|torvak/tests/robustness/corpus/cab|torvak/tests/robustness/fuzz/cab.dict|65536"
  "halcyra_state_fuzz|halcyra/tests/robustness/corpus/state|halcyra/tests/robustness/fuzz/state.dict|200000"
  "tazzolo_state_fuzz|tazzolo/tests/robustness/corpus/state|tazzolo/tests/robustness/fuzz/state.dict|200000"
  "wrapper_vst3_state_fuzz|testing/wrapper/corpus/vst3-state|testing/wrapper/vst3-state.dict|200000"
)
wanted=("$@")
selected=()
for t in "${targets[@]}"; do
  name="${t%%|*}"
  if [[ ${#wanted[@]} -eq 0 ]] || printf '%s\n' "${wanted[@]}" | grep -qx "$name"; then selected+=("$t"); fi
done
[[ ${#selected[@]} -gt 0 ]] || { echo "fuzz.sh: no such target: ${wanted[*]}" >&2; exit 2; }

# UBSan's enum check is off: the framework's WAV reader turns a file's channel-mask bits
# into AudioChannelSet::ChannelType values past the enum's range
# (juce_WavAudioFormat.cpp, getChannelLayoutFromMask); they are only used as bit numbers.
# So is the function check, for the framework's bundled LV2 host libraries (serd, sord),
# which call C callbacks through pointers of other function types. Neither is in our code,
# and with them on every run would stop at the first such file or bundle.
"$root/scripts/deps.sh" --extra
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DVANTOR_FUZZ=ON -DVANTOR_SANITIZE="address,undefined;-fno-sanitize=function,enum" \
  -DVANTOR_BUILD_LV2=OFF -DVANTOR_BUILD_HOST=OFF >/dev/null
cmake --build "$build" --parallel "$jobs" --target "${selected[@]%%|*}"

# shellcheck source=scripts/lib-testenv.sh
source "$root/scripts/lib-testenv.sh"
vantor_sanitizer_env "$root"
export HOME="$build/fuzz/home" XDG_CONFIG_HOME="$build/fuzz/home/.config"
mkdir -p "$HOME"

run_one() {
  local name="$1" seeds="$2" dict="$3" maxlen="$4"
  local exe corpus findings log
  exe="$(find "$build" -type f -name "$name" -perm -u+x | head -n 1)"
  corpus="$build/fuzz/corpus/$name"
  findings="$build/fuzz/findings/$name"
  log="$build/fuzz/$name.log"
  mkdir -p "$corpus" "$findings"
  # -timeout: one input taking this long counts as a hang; -malloc_limit_mb: one allocation
  # this large counts as unbounded memory.
  if "$exe" "$corpus" "$root/$seeds" -dict="$root/$dict" -max_total_time="$seconds" \
      -max_len="$maxlen" -timeout=10 -rss_limit_mb=4096 -malloc_limit_mb=1024 \
      -artifact_prefix="$findings/" -print_final_stats=1 2>"$log"; then
    echo "== $name: $seconds s, nothing found"
  else
    echo "== $name: FINDING: see $findings and $log"
    return 1
  fi
}

report() {
  local name="$1"
  grep -E '^stat::(number_of_executed_units|average_exec_per_sec|new_units_added|peak_rss_mb)' \
    "$build/fuzz/$name.log" | sed "s/^/   $name /" || true
}

# VANTOR_FUZZ_PARALLEL=1 runs the targets side by side (one core each) instead of in turn.
status=0
pids=()
for t in "${selected[@]}"; do
  IFS='|' read -r name seeds dict maxlen <<<"$t"
  if [[ "${VANTOR_FUZZ_PARALLEL:-0}" == 1 ]]; then
    run_one "$name" "$seeds" "$dict" "$maxlen" &
    pids+=($!)
  else
    run_one "$name" "$seeds" "$dict" "$maxlen" || status=1
  fi
done
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
for t in "${selected[@]}"; do report "${t%%|*}"; done
exit "$status"
