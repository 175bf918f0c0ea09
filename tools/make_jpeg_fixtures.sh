#!/usr/bin/env bash
# Makes the JPGs of every kind the decoder must take (tests/data/jpeg/): sequential and
# progressive, colour and grey, three samplings, restart intervals, four components. Needs
# ImageMagick's convert and libjpeg-turbo's jpegtran; run it again to re-make them.
set -euo pipefail
cd "$(dirname "$0")/../tests/data"
mkdir -p jpeg
cd jpeg
make() {  # name, width x height, seed, convert options...
  local name=$1 size=$2 seed=$3
  shift 3
  convert -seed "$seed" -size "$size" plasma:fractal "$@" -strip "$name"
}
make baseline_420.jpg 33x17 1 -quality 75 -sampling-factor 2x2,1x1,1x1
make baseline_444.jpg 24x16 2 -quality 95 -sampling-factor 1x1,1x1,1x1
make baseline_422.jpg 19x12 3 -quality 50 -sampling-factor 2x1,1x1,1x1
make grey.jpg 17x9 4 -quality 60 -colorspace Gray
make cmyk.jpg 12x10 5 -quality 80 -colorspace CMYK
make progressive_420.jpg 40x24 6 -quality 90 -sampling-factor 2x2,1x1,1x1 -interlace Plane
make progressive_444.jpg 21x14 7 -quality 100 -sampling-factor 1x1,1x1,1x1 -interlace Plane
make progressive_grey.jpg 30x20 8 -quality 40 -colorspace Gray -interlace Plane
# Restart markers after every MCU, and every two MCUs of a progressive picture.
jpegtran -restart 1B baseline_420.jpg >restart_1.jpg
jpegtran -restart 2B -progressive baseline_444.jpg >restart_progressive.jpg
