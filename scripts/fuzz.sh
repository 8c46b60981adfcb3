#!/usr/bin/env bash
# Builds the libFuzzer targets with clang, AddressSanitizer and UBSan, and runs each for a while
# (seconds per target: first argument, default 60) on a copy of the seed corpus.
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-60}"
CC=clang CXX=clang++ cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVORPANE_BUILD_FUZZ=ON -DVORPANE_SANITIZE=address -DVORPANE_BUILD_LAUNCHER=OFF \
  -DVORPANE_BUILD_BENCH=OFF -DVORPANE_WERROR=ON >/dev/null
cmake --build build-fuzz --target fuzz_config fuzz_breakpoint fuzz_integer64 fuzz_table_record
for target in config breakpoint integer64 table_record; do
  corpus="$PWD/build-fuzz/corpus/$target"
  mkdir -p "$corpus"
  cp -n tests/fuzz/corpus/$target/* "$corpus/" 2>/dev/null || true
  echo "fuzzing $target for $seconds s"
  status=0
  ./build-fuzz/tests/fuzz/fuzz_$target -max_total_time="$seconds" -max_len=4096 -print_final_stats=1 \
    "$corpus" > "build-fuzz/fuzz_$target.log" 2>&1 || status=$?
  grep -E '^(stat::number_of_executed_units|Done|==[0-9]+==|SUMMARY)' "build-fuzz/fuzz_$target.log" || true
  if [ "$status" -ne 0 ]; then
    tail -40 "build-fuzz/fuzz_$target.log"
    exit "$status"
  fi
done
