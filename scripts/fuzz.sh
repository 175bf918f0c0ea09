#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan, the "fuzz" preset) and runs each for a bounded time on its
# seed corpus. A fixed seed and number of runs make a run repeatable, so a fault it finds is found
# again; KORDAVA_FUZZ_RUNS sets the runs per target (default 150000, under a minute each here),
# KORDAVA_FUZZ_SECONDS caps the time (default 120).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${KORDAVA_FUZZ_SECONDS:-120}"
runs="${KORDAVA_FUZZ_RUNS:-150000}"
# A folder left by the fuzzers' former project of their own is made afresh.
if [[ -f build/fuzz/CMakeCache.txt ]] && ! grep -q '^KORDAVA_FUZZ' build/fuzz/CMakeCache.txt; then
  rm -rf build/fuzz
fi
cmake --preset fuzz >/dev/null
cmake --build --preset fuzz
for target in 3ds:Fuzz3ds obj:FuzzObj stl:FuzzStl gltf:FuzzGltf gltf-folder:FuzzGltfFolder picture:FuzzPicture; do
  corpus="${target%%:*}"
  program="${target##*:}"
  work="build/fuzz/corpus-$corpus"
  mkdir -p "$work"
  echo "fuzzing $program: $runs runs, at most ${seconds}s"
  # New inputs go to the working corpus; the committed seeds are read only. A crash leaves its
  # input under build/fuzz/ and fails the run.
  log="build/fuzz/$program.log"
  if ! "build/fuzz/$program" -seed=1 -runs="$runs" -max_total_time="$seconds" -max_len=65536 -malloc_limit_mb=512 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build/fuzz/$program-" \
      "$work" "tests/fuzz/corpus/$corpus" >"$log" 2>&1; then
    tail -40 "$log"
    echo "$program found a fault (input and log under build/fuzz/)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log"
done
