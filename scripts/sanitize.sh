#!/usr/bin/env bash
# Builds the test suite with clang and sanitizers and runs it.
#   scripts/sanitize.sh asan [ctest options...]   AddressSanitizer + UndefinedBehaviorSanitizer
#   scripts/sanitize.sh tsan [ctest options...]   ThreadSanitizer (the cross-thread stress tests)
# Any failure, leak or sanitizer report fails its test; the summary ends the output.
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
kind="${1:-asan}"
shift || true
# Two of UBSan's checks are off, for third-party code only they ever report (see the
# comment in scripts/fuzz.sh): function (the framework's bundled LV2 host libraries, serd
# and sord, call C callbacks through pointers of other function types) and enum (the
# framework's WAV reader casts channel-mask bits past ChannelType's range). The list form
# reaches the compiler as a second option after -fsanitize=.
case "$kind" in
  asan) san="address,undefined;-fno-sanitize=function,enum"; default_filter=() ;;
  tsan) san="thread"; default_filter=(-L stress) ;;
  *) echo "sanitize.sh: asan or tsan" >&2; exit 2 ;;
esac
build="${VANTOR_BUILD_DIR:-$root/build-$kind}"
jobs="${VANTOR_JOBS:-$(nproc)}"

"$root/scripts/deps.sh" --extra
cmake -S "$root" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DCMAKE_C_COMPILER=clang-16 -DCMAKE_CXX_COMPILER=clang++-16 \
  -DVANTOR_SANITIZE="$san" -DVANTOR_BUILD_LV2=OFF >/dev/null
cmake --build "$build" --parallel "$jobs"

# shellcheck source=scripts/lib-testenv.sh
source "$root/scripts/lib-testenv.sh"
vantor_test_env "$build"
vantor_sanitizer_env "$root"
cd "$build"
if [[ $# -gt 0 ]]; then
  ctest --output-on-failure --parallel "$jobs" "$@"
elif [[ "$kind" == asan ]]; then
  # Tests that load third-party plug-ins (not built with the sanitizer) run with every check
  # but the leak check: their plug-ins' leaks are reported from code unloaded by then, with
  # no name to suppress them by.
  status=0
  ctest --output-on-failure --parallel "$jobs" -E '^ThirdParty' || status=$?
  ASAN_OPTIONS="${ASAN_OPTIONS/detect_leaks=1/detect_leaks=0}" \
    ctest --output-on-failure --parallel "$jobs" -R '^ThirdParty' || status=$?
  exit "$status"
else
  ctest --output-on-failure --parallel "$jobs" "${default_filter[@]}"
fi
