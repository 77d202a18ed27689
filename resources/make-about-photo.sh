#!/usr/bin/env bash
# Draws the About window's photograph, about.jpg: a painter's easel holding a
# small landscape, in a studio with a window behind it. A drawing of our own;
# no person is in it. 100 × 129 pixels, baseline JPEG (the About window's
# decoder and any browser read it). Needs ImageMagick's convert.
# Run it after changing the drawing and commit the JPEG it writes.
set -euo pipefail
cd "$(dirname "$0")"

convert -size 100x129 \
    gradient:'#e9e0fb-#b8a6e6' \
    -fill '#8a6a4a' -draw 'rectangle 0,104 99,128' \
    -fill '#74583c' -draw 'line 0,112 99,110' -draw 'line 0,121 99,119' \
    -fill '#f3f7ff' -stroke '#6d5aa8' -strokewidth 2 -draw 'rectangle 60,10 92,48' \
    -stroke '#6d5aa8' -strokewidth 1 -draw 'line 76,10 76,48' -draw 'line 60,29 92,29' \
    -stroke none -fill '#5b3b1e' \
    -draw 'polygon 46,14 51,14 30,122 25,122' \
    -draw 'polygon 49,14 54,14 75,122 70,122' \
    -draw 'polygon 48,40 52,40 54,118 50,118' \
    -fill '#6e4a28' -draw 'rectangle 26,86 74,91' \
    -fill '#fdfbf4' -stroke '#3c2a18' -strokewidth 1 -draw 'rectangle 22,30 78,84' \
    -stroke none -fill '#8fcff2' -draw 'rectangle 25,33 75,64' \
    -fill '#ffcf3f' -draw 'circle 64,42 64,48' \
    -fill '#4e8f3a' -draw 'polygon 25,62 40,44 52,58 60,50 75,63 75,81 25,81' \
    -fill '#39702b' -draw 'polygon 25,72 45,64 75,70 75,81 25,81' \
    -fill '#3b79c4' -draw 'polygon 44,81 50,70 54,70 60,81' \
    -fill '#c0392b' -draw 'rectangle 81,96 85,104' \
    -fill '#2e86c1' -draw 'rectangle 87,92 91,104' \
    -fill '#f1c40f' -draw 'rectangle 93,98 97,104' \
    -strip -interlace none -sampling-factor 2x2 -quality 92 \
    about.jpg
