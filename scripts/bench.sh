#!/usr/bin/env bash
# Builds the benchmarks optimised and prints their figures: 3DS loading beside lib3ds and
# assimp, the frame cost against a bare OpenGL loop, and the start-up to the first frame.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/setup.sh
cmake --preset bench >/dev/null
cmake --build --preset bench
mkdir -p build/bench/files
build/bench/bench/bench_load3ds build/bench/files
build/bench/bench/bench_frame tools/Kordava/model1.3ds tools/Kordava/textura1.jpg 600 build/bench/files
build/bench/bench/bench_startup tools/Kordava/model1.3ds tools/Kordava/textura1.jpg
