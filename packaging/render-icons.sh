#!/usr/bin/env bash
# Renders icons/vorpane.svg into the hicolor PNG sizes committed beside it (run after editing the SVG;
# needs rsvg-convert from librsvg2-bin). The build installs the committed files and renders nothing.
set -euo pipefail
cd "$(dirname "$0")/icons"
for size in 16 22 24 32 48 64 128 256; do
  mkdir -p "${size}x${size}"
  rsvg-convert --width "$size" --height "$size" --output "${size}x${size}/vorpane.png" vorpane.svg
done
