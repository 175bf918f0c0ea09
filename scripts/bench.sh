#!/usr/bin/env bash
# Builds the benchmarks optimised and prints their figures: 3DS loading beside lib3ds and
# assimp, OBJ, STL and glTF loading beside tinyobjloader and assimp (on the cores in
# KORDAVA_BENCH_CORES, 0-5 by default, then at 100 MB on the first of them alone), the frame cost
# against a bare OpenGL loop, the start-up to the first frame, and the JPG scan walk beside the
# decoder on 8000 x 8000 pictures (made with ImageMagick's convert).
#   scripts/bench.sh [--250]   with --250 the loads also of 250 MB files
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
mkdir -p build/bench/files
cores="${KORDAVA_BENCH_CORES:-0-5}"
one="${cores%%[-,]*}"
for bench in bench_load3ds bench_load_formats; do
  taskset -c "$cores" "build/bench/bench/$bench" build/bench/files "$@"
done
echo
echo "On one core ($one):"
for bench in bench_load3ds bench_load_formats; do
  taskset -c "$one" "build/bench/bench/$bench" build/bench/files --only 100
done
build/bench/bench/bench_frame tools/Kordava/model1.3ds tools/Kordava/textura1.jpg 600 build/bench/files
build/bench/bench/bench_startup tools/Kordava/model1.3ds tools/Kordava/textura1.jpg
for kind in baseline progressive; do
  file="build/bench/files/jpeg-8000-$kind.jpg"
  [ -f "$file" ] || convert -seed 1 -size 1000x1000 plasma:fractal -resize 8000x8000 -quality 90 \
    -interlace "$([ "$kind" = progressive ] && echo Plane || echo None)" "$file"
done
build/bench/bench/bench_jpegscan build/bench/files/jpeg-8000-baseline.jpg \
  build/bench/files/jpeg-8000-progressive.jpg
