#!/usr/bin/env bash
# Builds the libFuzzer targets with clang (ASan + UBSan) and runs each for a bounded time on its
# seed corpus. KORDAVA_FUZZ_SECONDS sets the time per target (default 45).
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${KORDAVA_FUZZ_SECONDS:-45}"
cmake -S tests/fuzz -B build/fuzz -G Ninja -DCMAKE_CXX_COMPILER=clang++-14 \
  -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build build/fuzz
for target in 3ds:Fuzz3ds picture:FuzzPicture; do
  corpus="${target%%:*}"
  program="${target##*:}"
  work="build/fuzz/corpus-$corpus"
  mkdir -p "$work"
  echo "fuzzing $program for ${seconds}s"
  # New inputs go to the working corpus; the committed seeds are read only. A crash leaves its
  # input under build/fuzz/ and fails the run.
  log="build/fuzz/$program.log"
  if ! "build/fuzz/$program" -max_total_time="$seconds" -max_len=65536 -malloc_limit_mb=512 \
      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="build/fuzz/$program-" \
      "$work" "tests/fuzz/corpus/$corpus" >"$log" 2>&1; then
    tail -40 "$log"
    echo "$program found a fault (input and log under build/fuzz/)" >&2
    exit 1
  fi
  grep -E '^stat::number_of_executed_units' "$log"
done
