# Shared by the test scripts: an X display (own Xvfb when there is none, or in CI),
# a private HOME so tests never touch the user's files, and the artefact folder.
vantor_test_env() {
  local build="$1"
  vantor_xvfb_pid=""
  if [[ -z "${DISPLAY:-}" || "${CI:-}" == "true" ]]; then
    local n
    for n in $(seq 90 140); do
      [[ -e "/tmp/.X11-unix/X$n" || -e "/tmp/.X$n-lock" ]] && continue
      Xvfb ":$n" -screen 0 1600x1200x24 -nolisten tcp >/dev/null 2>&1 &
      vantor_xvfb_pid=$!
      export DISPLAY=":$n"
      for _ in $(seq 50); do [[ -e "/tmp/.X11-unix/X$n" ]] && break; sleep 0.1; done
      break
    done
    trap '[[ -n "$vantor_xvfb_pid" ]] && kill "$vantor_xvfb_pid" 2>/dev/null || true' EXIT
  fi
  export VANTOR_ARTEFACTS="$build/artefacts"
  mkdir -p "$VANTOR_ARTEFACTS"
  export HOME="$build/test-home"
  export XDG_CONFIG_HOME="$HOME/.config"
  mkdir -p "$HOME"
}

# The sanitizers' options: stop at the first report, name functions and lines when a
# symbolizer is there, and leave out the leaks of system libraries (scripts/lsan.supp).
vantor_sanitizer_env() {
  local root="$1" symbolizer="" path
  if path="$(command -v llvm-symbolizer-16 || command -v llvm-symbolizer)"; then
    symbolizer=":external_symbolizer_path=$path"
  fi
  export ASAN_OPTIONS="detect_leaks=1:abort_on_error=1:detect_odr_violation=0$symbolizer"
  export UBSAN_OPTIONS="print_stacktrace=1:halt_on_error=1$symbolizer"
  export TSAN_OPTIONS="halt_on_error=1:second_deadlock_stack=1$symbolizer"
  export LSAN_OPTIONS="suppressions=$root/scripts/lsan.supp"
}
