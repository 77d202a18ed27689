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

# The Windows icon: every size in one .ico (the largest kept as PNG inside). Needs
# ImageMagick's convert (Debian: imagemagick).
convert 16/vernisel.png 32/vernisel.png 48/vernisel.png 64/vernisel.png 128/vernisel.png \
    256/vernisel.png -define png:exclude-chunks=date,time ../windows/vernisel.ico
