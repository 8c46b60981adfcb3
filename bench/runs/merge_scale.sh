#!/usr/bin/env bash
# The merge at scale: a split of JOBS calvorl jobs (threads=1) over WIDTH numbers from 10^8 on, run by
# GNU parallel through run-job.sh (each job checked and recorded as it ends), then merged. Prints the
# run's and the merge's wall time, the merge's peak memory and the merged file's size, and holds the
# merged count to primesieve's. The defaults give about 606,000 primes in 20,000 jobs. Usage:
#   bench/runs/merge_scale.sh [build] [jobs] [width]
set -euo pipefail
cd "$(dirname "$0")/../.."
build=$(realpath "${1:-build}")
jobs=${2:-20000}
width=${3:-11200000}
bin=$build/home/bin
low=100000000
high=$((low + width - 1))
work=$(mktemp -d /tmp/vorpane-merge-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT

printf 'threads=1\nshow=0\ncheckpoint=0\nlanguage=2\nminimal=%s\nmaximum=%s\n' "$low" "$high" > "$work/c.ini"
(cd "$work" && "$bin/vorpane-split" -f c.ini -j "$jobs" -o "$work/split" -c calvorl > /dev/null)
start=$(date +%s.%N)
parallel --jobs "$(nproc)" --joblog "$work/joblog" < "$work/split/jobs.txt" > /dev/null
run=$(echo "$(date +%s.%N) - $start" | bc)
/usr/bin/time -f '%e %M' -o "$work/time" "$bin/vorpane-merge" "$work/split" > "$work/merge.out"
read -r merge_wall merge_kb < "$work/time"
merged=$(grep -c ' ms   ( thread ' "$work/split/calvor.txt")
expected=$(primesieve "$low" "$high" -c1 -q)
printf '%s jobs, %s numbers from %s: run %.1f s; merge %.2f s, peak %d MB, calvor.txt %d MB; %s primes (primesieve: %s)\n' \
  "$jobs" "$width" "$low" "$run" "$merge_wall" $((merge_kb / 1024)) $(($(stat -c %s "$work/split/calvor.txt") / 1048576)) \
  "$merged" "$expected"
grep -a 'Merging' "$work/merge.out" | head -1
[ "$merged" = "$expected" ]
