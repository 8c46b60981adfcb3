#!/usr/bin/env bash
# The computation check's share of whole runs: each calculator on the default interval (single mode
# and group 256) and calvorl and calvor on a dense interval, 10^12 .. 10^12 + 10^7 (single mode and
# group 64), threads=2, against the CPU time the check takes for the same candidates and mode, replayed
# by bench/check/check_cost on the verdicts of coreutils factor. Share = check CPU / run CPU.
# Usage: bench/runs/check_cost.sh       (builds build-bench/, tables in build-bench/table-data/)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
build=build-bench
. "$root/bench/runs/run_helpers.sh"

cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_BUILD_LAUNCHER=OFF -DVORPANE_BUILD_TESTS=OFF >/dev/null
cmake --build "$build" >/dev/null
prepare_tables "$build"

factor_lines=$(mktemp -d)
trap 'rm -rf "$factor_lines"' EXIT
check_seconds() {  # name minimal maximum mode -> seconds of the check
  [ -f "$factor_lines/$1" ] || seq "$2" "$3" | factor > "$factor_lines/$1"
  "$root/$build/bench/check/check_cost" "$4" < "$factor_lines/$1" | sed 's/.*check \([0-9.]*\) s/\1/'
}

printf '%-10s %-8s %-6s %10s %10s %10s %8s\n' calculator interval group wall_s cpu_s check_s share
row() {  # calculator interval-name minimal maximum group
  local wall user sys check mode=$5
  read -r wall user sys _ < <(run_config "$build" "$1" "$(interval_config "$5" "$3" "$4")")
  [ "$5" -gt 1 ] || mode=single
  check=$(check_seconds "$2" "$3" "$4" "$mode")
  printf '%-10s %-8s %-6s %10.2f %10.2f %10.4f %7.3f%%\n' "$1" "$2" "$5" "$wall" "$(echo "$user + $sys" | bc -l)" \
    "$check" "$(echo "100 * $check / ($user + $sys)" | bc -l)"
}
for calc in calvorl calvor calvorh calvor_f calvorh_f; do
  for group in 1 256; do row "$calc" default 18446744073709547520 18446744073709551615 "$group"; done
done
for calc in calvorl calvor; do
  for group in 1 64; do row "$calc" dense 1000000000000 1000010000000 "$group"; done
done
