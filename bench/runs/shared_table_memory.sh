#!/usr/bin/env bash
# Memory of N calvor jobs running at once on one machine, and the single-run speed, for one calvor
# binary: each job in its own folder with the table file linked, threads=1, the default interval.
# Prints each job's peak resident size (/usr/bin/time %M), the largest sum of the jobs' proportional
# set sizes (PSS, from /proc/<pid>/smaps_rollup: a page shared by k processes counts 1/k in each), the
# largest drop of MemAvailable while they ran, and the wall time of one default run with threads=2.
# Usage: bench/runs/shared_table_memory.sh <calvor binary> [jobs] [table folder]
set -euo pipefail
calvor=$(realpath "$1")
jobs=${2:-4}
table_data=$(realpath "${3:-$(dirname "$0")/../../build/table-data}")
work=$(mktemp -d /tmp/vorpane-memory-bench.XXXXXX)
trap 'rm -rf "$work"' EXIT
available() { awk '/^MemAvailable:/ {print $2}' /proc/meminfo; }
cat "$table_data/prime32.dat" > /dev/null  # in the page cache before every measurement

before=$(available)
pids=()
for j in $(seq 1 "$jobs"); do
  mkdir "$work/job$j"
  ln -s "$table_data/prime32.dat" "$work/job$j/prime32.dat"
  printf 'threads=1\nshow=0\ncheckpoint=0\nlanguage=2\n' > "$work/job$j/c.ini"
  (cd "$work/job$j" && exec /usr/bin/time -f %M -o time.txt "$calvor" -f c.ini > out.txt) &
  pids+=($!)
done
peak_pss=0
lowest=$before
while :; do
  running=0
  pss=0
  for p in $(pgrep -f "^$calvor -f c.ini" || true); do
    running=1
    v=$(awk '/^Pss:/ {print $2}' "/proc/$p/smaps_rollup" 2>/dev/null || echo 0)
    pss=$((pss + ${v:-0}))
  done
  [ "$pss" -gt "$peak_pss" ] && peak_pss=$pss
  a=$(available); [ "$a" -lt "$lowest" ] && lowest=$a
  [ "$running" -eq 1 ] || break
  sleep 0.2
done
wait "${pids[@]}"
echo "binary: $calvor"
for j in $(seq 1 "$jobs"); do
  echo "job $j: peak RSS $(cat "$work/job$j/time.txt") KB, run $(grep -a 'total time usage' "$work/job$j/Vorpane.log" | sed 's/.*usage *//')"
done
echo "largest sum of PSS of the $jobs jobs: $peak_pss KB"
echo "largest drop of MemAvailable: $((before - lowest)) KB"

mkdir "$work/single"
ln -s "$table_data/prime32.dat" "$work/single/prime32.dat"
for group in 1 64; do
  printf 'threads=2\ngroup=%s\nshow=0\ncheckpoint=0\nlanguage=2\n' "$group" > "$work/single/c.ini"
  best=""
  for run in 1 2 3; do
    rm -f "$work/single/calvor.txt"
    start=$(date +%s.%N)
    (cd "$work/single" && "$calvor" -f c.ini > out.txt)
    s=$(echo "$(date +%s.%N) - $start" | bc)
    if [ -z "$best" ] || [ "$(echo "$s < $best" | bc)" -eq 1 ]; then best=$s; fi
  done
  printf 'one run, default interval, threads=2, group=%s: %.2f s (least of 3)\n' "$group" "$best"
done
