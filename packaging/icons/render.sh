#!/usr/bin/env bash
# Renders the committed PNG icons from the SVG artwork (run after editing an SVG).
# The small sizes come from the simplified *-small.svg drawings, which stay legible there.
#   packaging/icons/render.sh        (needs rsvg-convert: Debian package librsvg2-bin)
set -euo pipefail
here="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)"
command -v rsvg-convert >/dev/null || { echo "render.sh: rsvg-convert not found (apt-get install librsvg2-bin)" >&2; exit 1; }
for product in torvak halcyra tazzolo; do
  for size in 16 22 24 32 48 64 128 256; do
    src="$here/$product.svg"
    ((size <= 32)) && src="$here/$product-small.svg"
    mkdir -p "$here/hicolor/${size}x${size}"
    rsvg-convert -w "$size" -h "$size" "$src" -o "$here/hicolor/${size}x${size}/$product.png"
  done
done
