#!/usr/bin/env bash
# Sets up, builds, installs the plug-ins into ~/.vst3 and ~/.lv2, and starts one
# product's standalone program.
#   scripts/run.sh [torvak|halcyra|tazzolo]     (default: halcyra)
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
product="$(echo "${1:-halcyra}" | tr '[:upper:]' '[:lower:]')"
case "$product" in
  torvak) name=Torvak ;;
  halcyra) name=Halcyra ;;
  tazzolo) name=Tazzolo ;;
  *) echo "run.sh: unknown product '$1' (torvak, halcyra or tazzolo)" >&2; exit 2 ;;
esac

VANTOR_BUILD_TESTS=OFF "$root/scripts/build.sh" -DVANTOR_BUILD_TESTS=OFF
"$root/scripts/install-user.sh"

if [[ -z "${DISPLAY:-}" ]]; then
  echo "run.sh: no X display (DISPLAY is unset); start an X session or Xvfb first" >&2
  exit 1
fi
exec "$build/$product/${name}_artefacts/Release/Standalone/$name"
