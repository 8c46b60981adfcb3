#!/usr/bin/env bash
# One interval run two ways on this machine: one calculator with threads=2, and a split of it into
# JOBS jobs with threads=1 run by GNU parallel with --jobs CORES, then merged. Prints the wall time of
# each and checks that both list the same primes. The table file comes from TABLE_DATA (default: the
# build tree's table-data/, built by the table_files test fixture). Usage:
#   bench/runs/split_parallel.sh [build] [calculator] [log2 of the interval width] [jobs] [group]
# e.g. bench/runs/split_parallel.sh build calvor 20 16 64   (the 2^20 numbers below 2^64)
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
calc=${2:-calvor}
bits=${3:-20}
jobs=${4:-16}
group=${5:-64}
cores=${CORES:-$(nproc)}
table_data=${TABLE_DATA:-$build/table-data}
bin=$build/home/bin
high=18446744073709551615
low=$(echo "2^64 - 2^$bits" | bc)
work=$(mktemp -d /tmp/vorpane-split-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

link_tables() { for t in prime32.dat prim32h.dat; do [ -e "$table_data/$t" ] && ln -s "$table_data/$t" "$1/$t"; done; true; }
config() {  # threads -> configuration text
  printf 'threads=%s\ngroup=%s\nshow=0\ncheckpoint=0\nlanguage=2\nminimal=%s\nmaximum=%s\n' "$1" "$group" "$low" "$high"
}
# The table file read once into the page cache, so neither way pays the disk.
for t in prime32.dat prim32h.dat; do [ -e "$table_data/$t" ] && cat "$table_data/$t" > /dev/null; done

mkdir "$work/single" && link_tables "$work/single" && config 2 > "$work/single/c.ini"
start=$(date +%s.%N)
(cd "$work/single" && "$bin/$calc" -f c.ini > out.txt)
single=$(echo "$(date +%s.%N) - $start" | bc)

config 1 > "$work/split.ini"
(cd "$work" && "$bin/vorpane-split" -f split.ini -j "$jobs" -o "$work/split" -c "$calc" > /dev/null)
mkdir -p "$work/split/table"
for t in prime32.dat prim32h.dat; do [ -e "$table_data/$t" ] && ln -s "$table_data/$t" "$work/split/table/$t"; done
start=$(date +%s.%N)
parallel --jobs "$cores" --joblog "$work/split/joblog" < "$work/split/jobs.txt" > /dev/null
split_wall=$(echo "$(date +%s.%N) - $start" | bc)
summary=$("$bin/vorpane-merge" "$work/split" | grep -a "Merging" | head -1)

primes_of() { grep -a ' ms ' "$1" | awk '{print $1}' | sort -u; }
if diff <(primes_of "$work/single/calvor.txt") <(primes_of "$work/split/calvor.txt") > /dev/null; then same=yes; else same=NO; fi
echo "interval: the 2^$bits numbers below 2^64, $calc, group=$group, $(primes_of "$work/single/calvor.txt" | wc -l) primes"
printf 'one %s, threads=2:                    %8.1f s\n' "$calc" "$single"
printf '%s jobs, threads=1, parallel --jobs %s: %8.1f s (wall, with the table step; the merge not included)\n' "$jobs" "$cores" "$split_wall"
echo "merge: $summary"
echo "same primes: $same"
