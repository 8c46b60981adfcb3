#!/usr/bin/env bash
# What pinning costs: the same runs with threads=2 (unpinned) and with cpus= (one pinned worker per
# listed CPU), alternated so that both meet the same machine state, REPS times each (default 5);
# prints the least seconds of each and the change. Rows: the default interval by calvor (single and
# group 256) and calvorl, cpus=all against threads=2, and the table job of prime32.dat (TABLE_REPS
# times, default 2). Uses the calculators of BUILD (default build/) and its table-data/.
# Usage: bench/runs/pinning.sh [CPUS]    (CPUS: the list for the pinned runs, default 0,1)
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
. bench/runs/run_helpers.sh
build=${BUILD:-build}
reps=${REPS:-5}
table_reps=${TABLE_REPS:-2}
cpus=${1:-0,1}
prepare_tables "$build"

least() { sort -n | head -1; }

row() {  # label calculator group pinned-key
  local unpinned=() pinned=() config
  for ((i = 0; i < reps; i++)); do
    config=$(default_config "$3")
    unpinned+=("$(run_config "$build" "$2" "$config" | cut -d' ' -f1)")
    pinned+=("$(run_config "$build" "$2" "$config
$4" | cut -d' ' -f1)")
  done
  local a b
  a=$(printf '%s\n' "${unpinned[@]}" | least)
  b=$(printf '%s\n' "${pinned[@]}" | least)
  printf '%-36s %10.2f %10.2f %+8.1f %%\n' "$1" "$a" "$b" "$(echo "($b / $a - 1) * 100" | bc -l)"
}

table_row() {  # label pinned-key
  local unpinned=() pinned=() work s
  for ((i = 0; i < table_reps; i++)); do
    for key in "" "$2"; do
      work=$(mktemp -d)
      printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n%s\n' "$key" > "$work/t.ini"
      s=$(cd "$work" && seconds "$root/$build/home/bin/calvor" -f t.ini | cut -d' ' -f1)
      rm -rf "$work"
      if [ -z "$key" ]; then unpinned+=("$s"); else pinned+=("$s"); fi
    done
  done
  local a b
  a=$(printf '%s\n' "${unpinned[@]}" | least)
  b=$(printf '%s\n' "${pinned[@]}" | least)
  printf '%-36s %10.2f %10.2f %+8.1f %%\n' "$1" "$a" "$b" "$(echo "($b / $a - 1) * 100" | bc -l)"
}

printf '%-36s %10s %10s %10s\n' "run (threads=2 against cpus=)" unpinned_s pinned_s change
row "calvor single, cpus=$cpus" calvor 1 "cpus=$cpus"
row "calvor group 256, cpus=$cpus" calvor 256 "cpus=$cpus"
row "calvorl single, cpus=$cpus" calvorl 1 "cpus=$cpus"
row "calvor single, cpus=all" calvor 1 "cpus=all"
table_row "table job prime32.dat, cpus=$cpus" "cpus=$cpus"
