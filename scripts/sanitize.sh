#!/usr/bin/env bash
# Builds the suite with a sanitizer (address: ASan+UBSan; thread: TSan) in build-<kind>/ and runs the
# unit tests and the end-to-end tests on small intervals (the full-table runs are left to the normal
# build: under a sanitizer they would take most of an hour).
set -euo pipefail
cd "$(dirname "$0")/.."
kind="${1:-thread}"
dir="build-$kind"
cmake -S . -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVORPANE_SANITIZE="$kind" \
  -DVORPANE_BUILD_LAUNCHER=OFF -DVORPANE_BUILD_BENCH=OFF -DVORPANE_WERROR=ON >/dev/null
cmake --build "$dir"
export TSAN_OPTIONS="halt_on_error=1 second_deadlock_stack=1"
export ASAN_OPTIONS="detect_leaks=0"
export UBSAN_OPTIONS="halt_on_error=1 print_stacktrace=1"
# Left out here: tests that need the real table files (label table_files) or build one (label
# table_progress), the fault-injection tree (label fault_tree), the cut-off campaign (label campaign:
# many whole runs), the Debian package (label package: made of the normal build, launcher included),
# the batch-engine runs of a split (label split: GNU parallel and Slurm around many whole calvorl
# runs; the split tools start no threads), the power-cut runs (label powercut: whole runs on a FUSE
# file system or a loop-mounted image, started again after every cut), the Windows programs under Wine
# (label windows: not built with the sanitizer) and tests that run for minutes.
ctest --test-dir "$dir" --output-on-failure -j2 -LE "table_files|campaign|fault_tree|package|table_progress|split|powercut|windows" -E "${VORPANE_SANITIZE_EXCLUDE:-/top_|around_square}"
