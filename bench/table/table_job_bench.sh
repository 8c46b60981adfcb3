#!/bin/sh
# table_job_bench.sh: times both whole table jobs with threads=2 in a scratch folder (wall clock and
# CPU time; on a shared machine the CPU time is the steadier figure). Usage: table_job_bench.sh JOB
set -eu
job=$(realpath "$1")
folder=$(mktemp -d /tmp/vorpane-table-bench-XXXXXX)
trap 'rm -rf "$folder"' EXIT
cd "$folder"
printf 'threads=2\n' > bench.ini
for variant in prime factor; do
    /usr/bin/time -f "$variant: %e s wall, %U s user, %S s system" "$job" "$variant" -f bench.ini > /dev/null
    rm -f prime32.dat prim32h.dat
done
