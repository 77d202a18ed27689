#!/usr/bin/env bash
# Renders the program icon vernisel.svg into the PNG sizes of the hicolor theme
# (16 … 256 px, one folder per size). Needs rsvg-convert (Debian: librsvg2-bin).
# Run it after changing the SVG and commit the PNGs it writes.
set -euo pipefail
cd "$(dirname "$0")"

for size in 16 32 48 64 128 256; do
    mkdir -p "$size"
    rsvg-convert --width "$size" --height "$size" --keep-aspect-ratio \
        --format png --output "$size/vernisel.png" vernisel.svg
done
