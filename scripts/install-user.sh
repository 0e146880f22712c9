#!/usr/bin/env bash
# Copies the built plug-in bundles into the user's plug-in folders (~/.vst3, ~/.lv2).
set -euo pipefail
root="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
build="${VANTOR_BUILD_DIR:-$root/build}"
mkdir -p "$HOME/.vst3" "$HOME/.lv2"
for name in Torvak Halcyra Tazzolo; do
  art="$build/$(echo "$name" | tr '[:upper:]' '[:lower:]')/${name}_artefacts/Release"
  for kind in VST3:vst3:.vst3 LV2:lv2:.lv2; do
    IFS=: read -r dir ext dest <<<"$kind"
    src="$art/$dir/$name.$ext"
    if [[ -d "$src" ]]; then
      rm -rf "$HOME/$dest/$name.$ext"
      cp -r "$src" "$HOME/$dest/"
    fi
  done
done
