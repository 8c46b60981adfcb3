#!/usr/bin/env bash
# Whole-run benchmark: the default interval by each calculator, with the kernels the CPU supports
# (build-bench/) against the portable reference build (build-portable/), threads=2, in single mode and in
# group mode (group=64 and 256), plus the table job and the primesieve CLI as the outside anchor.
# Prints seconds per run and the ratio portable / fast, then the runs that have a target of their own
# (single mode of the low-memory calculators against their in-memory twins, calvorl single mode, a
# fresh table job) with the target beside each figure. Usage:
#   bench/runs/whole_runs.sh [calculator ...]      (default: calvorl calvor calvorh calvor_f calvorh_f)
#   bench/runs/whole_runs.sh --targets             (only the runs with targets, fast build only)
#   bench/runs/whole_runs.sh --cost OLD_BIN [NEW_BIN] (what durable runs cost: the calculators of an
#                                                     earlier build against these, side by side)
#   bench/runs/whole_runs.sh --windows [LINUX_BUILD] (only the Windows rows: the Windows build under
#                                                     Wine against a Linux build, default build-bench/)
# FAST_KERNEL=avx2 measures a build without the AVX-512 variants (build-bench-avx2/) as the fast one.
# Table files are built once per build into its table-data/ folder and reused (their first build is
# timed as the table job).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
targets_only=false
if [ "${1:-}" = --targets ]; then targets_only=true; shift; fi

# Cost rows: the same runs by two sets of calculators (e.g. a worktree of the commit before a change,
# and this build), alternated so that both meet the same machine state, REPS times each (default 9);
# prints the median seconds of each and the change. The table files come from TABLE_DATA (default:
# build/table-data), shared by both; the long prime32.dat job runs TABLE_REPS times (default 1).
# Windows rows: the programs of build-windows/ (scripts/build-windows.sh) under Wine against the fast
# Linux build, on the same table files; skipped, saying why, where Wine or the Windows build is missing.
windows_rows() {  # linux-build
  local linux=$1 win_bin=$root/build-windows/home/bin
  echo
  if ! command -v wine >/dev/null; then echo "Windows rows skipped: wine is not installed"; return; fi
  if [ ! -x "$win_bin/calvorl.exe" ]; then echo "Windows rows skipped: no $win_bin (scripts/build-windows.sh)"; return; fi
  export WINEPREFIX=${WINEPREFIX:-$root/build-windows/wine-prefix} WINEDEBUG=-all
  [ -d "$WINEPREFIX" ] || wineboot --init >/dev/null 2>&1
  wineserver -p 2>/dev/null || true  # one server for every run (or the one already running)
  printf '%-40s %10s %10s %8s  %s\n' run linux_s wine_s ratio aim
  windows_row() {  # calculator group
    local table linux_s wine_s
    linux_s=$(run_config "$linux" "$1" "$(default_config "$2")" | cut -d' ' -f1)
    local work; work=$(mktemp -d)
    default_config "$2" > "$work/b.ini"
    table=$(table_for "$1")
    if [ -n "$table" ]; then
      ln -s "$root/$linux/table-data/$table" "$work/$table"
      [ ! -f "$root/$linux/table-data/$table.digest" ] || ln -s "$root/$linux/table-data/$table.digest" "$work/"
      cat "$work/$table" > /dev/null
    fi
    wine_s=$(cd "$work" && seconds wine "$win_bin/$1.exe" -f b.ini | cut -d' ' -f1)
    rm -rf "$work"
    printf '%-40s %10.2f %10.2f %8.2f  %s\n' "$1 group=$2, default interval" "$linux_s" "$wine_s" \
      "$(echo "$wine_s / $linux_s" | bc -l)" "<= 1.15"
  }
  windows_row calvor 1
  windows_row calvor 256
  windows_row calvorl 1
  local work linux_s wine_s
  for build in linux windows; do
    work=$(mktemp -d)
    printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n' > "$work/t.ini"
    if [ $build = linux ]; then
      linux_s=$(cd "$work" && seconds "$root/$linux/home/bin/calvorh_f" -f t.ini | cut -d' ' -f1)
    else
      wine_s=$(cd "$work" && seconds wine "$win_bin/calvorh_f.exe" -f t.ini | cut -d' ' -f1)
    fi
    cmp -s "$work/prim32h.dat" "$root/$linux/table-data/prim32h.dat" || echo "prim32h.dat of the $build build differs" >&2
    rm -rf "$work"
  done
  printf '%-40s %10.2f %10.2f %8.2f\n' "table job prim32h.dat (by calvorh_f)" "$linux_s" "$wine_s" \
    "$(echo "$wine_s / $linux_s" | bc -l)"
  wineserver -k 2>/dev/null || true
}

if [ "${1:-}" = --windows ]; then
  . "$root/bench/runs/run_helpers.sh"
  linux=${2:-build-bench}
  if [ -z "${2:-}" ]; then
    cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_BUILD_LAUNCHER=OFF \
      -DVORPANE_BUILD_TESTS=OFF >/dev/null
    cmake --build build-bench >/dev/null
  fi
  prepare_tables "$linux"
  windows_rows "$linux"
  exit 0
fi

if [ "${1:-}" = --cost ]; then
  old_bin=$(realpath "$2"); new_bin=$(realpath "${3:-$root/build/home/bin}")
  data=${TABLE_DATA:-$root/build/table-data}; reps=${REPS:-9}
  . "$root/bench/runs/run_helpers.sh"
  median() { sort -n | awk '{ v[NR] = $1 } END { print (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2 }'; }
  timed_in() {  # bin calculator configuration-text -> wall seconds of one run in a scratch folder
    local work table; work=$(mktemp -d)
    printf '%s\n' "$3" > "$work/b.ini"
    table=$(table_for "$2")
    [ -z "$table" ] || ln -s "$data/$table" "$work/$table"
    (cd "$work" && seconds "$1/$2" -f b.ini) | cut -d' ' -f1
    rm -rf "$work"
  }
  # bin calculator table-file durable -> wall seconds of building the table in a scratch folder; with
  # durable=1 until the file is on the disk (the run, then sync): an earlier build that never synced
  # left the file's writing to the kernel, after its "finished" line.
  table_job_in() {
    local work start; work=$(mktemp -d)
    printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n' > "$work/t.ini"
    sync
    start=$(date +%s.%N)
    (cd "$work" && "$1/$2" -f t.ini >/dev/null 2>&1)
    [ "$4" = 1 ] && sync
    echo "$(date +%s.%N) - $start" | bc -l
    cmp -s "$work/$3" "$data/$3" || echo "table $3 by $1/$2 differs from $data/$3" >&2
    rm -rf "$work"
  }
  cat "$data/prime32.dat" "$data/prim32h.dat" > /dev/null
  printf '%-44s %9s %9s %8s  %s\n' run old_s new_s change limit
  cost_row() {  # label limit command-taking-a-bin...
    local label=$1 limit=$2; shift 2
    local olds=() news=()
    for ((i = 0; i < reps; ++i)); do
      olds+=("$("$@" "$old_bin")"); news+=("$("$@" "$new_bin")")
    done
    local o n; o=$(printf '%s\n' "${olds[@]}" | median); n=$(printf '%s\n' "${news[@]}" | median)
    printf '%-44s %9.2f %9.2f %+7.1f%%  %s\n' "$label" "$o" "$n" "$(echo "100 * ($n - $o) / $o" | bc -l)" "$limit"
  }
  dense() { interval_config "$1" 1000000000 1001000000; }
  run_default() { timed_in "$3" "$1" "$(default_config "$2")"; }
  run_dense() { timed_in "$3" "$1" "$(dense "$2")"; }
  table_job() { table_job_in "$4" "$1" "$2" "$3"; }
  for calc in calvor calvorl; do
    for group in 1 256; do cost_row "$calc group=$group, default interval" "<= 2 %" run_default "$calc" "$group"; done
  done
  for group in 64 1; do cost_row "calvorl group=$group, 10^9 .. 10^9+10^6" "<= 10 %" run_dense calvorl "$group"; done
  cost_row "table job prim32h.dat (by calvorh_f)" "<= 2 %" table_job calvorh_f prim32h.dat 0
  cost_row "  the same until on the disk (run + sync)" "" table_job calvorh_f prim32h.dat 1
  reps=${TABLE_REPS:-1}
  cost_row "table job prime32.dat (by calvor_f)" "<= 2 %" table_job calvor_f prime32.dat 0
  cost_row "  the same until on the disk (run + sync)" "" table_job calvor_f prime32.dat 1
  exit 0
fi
calculators=("${@:-calvorl calvor calvorh calvor_f calvorh_f}")
[ $# -gt 0 ] || calculators=(calvorl calvor calvorh calvor_f calvorh_f)

fast_kernel=${FAST_KERNEL:-auto}
fast_build=build-bench; [ "$fast_kernel" = auto ] || fast_build=build-bench-$fast_kernel
builds=("$fast_build" build-portable)
! $targets_only || builds=("$fast_build")

for build in "${builds[@]}"; do
  kernel=$fast_kernel; [ "$build" = build-portable ] && kernel=portable
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_KERNEL=$kernel \
    -DVORPANE_BUILD_LAUNCHER=OFF -DVORPANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" >/dev/null
done
in_use=$("$root/$fast_build/bench/kernels/bench_kernels" --benchmark_filter=NONE 2>&1 |
  sed -n 's/.*variant in use: \([a-z0-9]*\).*/\1/p' | head -1 || true)
echo "kernel variant in use: ${in_use:-unknown}"

. "$root/bench/runs/run_helpers.sh"

run_once() {  # build calculator group -> seconds
  run_config "$1" "$2" "$(default_config "$3")"
}

for build in "${builds[@]}"; do prepare_tables "$build"; done

if ! $targets_only && command -v primesieve >/dev/null; then
  s=$(seconds primesieve 18446744073709547520 18446744073709551615 --threads=2 --print)
  echo "primesieve CLI, default interval, 2 threads: ${s%% *} s"
fi

# sys_share: the fast run's system time (mostly reading the table file) as a share of its CPU time.
$targets_only || printf '%-10s %-6s %10s %10s %8s %10s\n' calculator group fast_s portable_s ratio sys_share
$targets_only || for calc in "${calculators[@]}"; do
  for group in 1 64 256; do
    read -r fast fast_user fast_sys _ < <(run_once "$fast_build" "$calc" "$group")
    read -r slow _ _ < <(run_once build-portable "$calc" "$group")
    printf '%-10s %-6s %10.2f %10.2f %8.1f %9.0f%%\n' "$calc" "$group" "$fast" "$slow" \
      "$(echo "$slow / $fast" | bc -l)" "$(echo "100 * $fast_sys / ($fast_user + $fast_sys + 0.001)" | bc -l)"
  done
done

# Targets, fast build only: the calculators with their table in the page cache, the table jobs in a
# fresh folder (a memory-saving calculator started on a tiny interval builds its table first and then
# only opens it; calvor and calvorh would go on to load the whole file, which is not the job's time),
# each file compared with the one the build already holds.
echo
printf '%-34s %10s %12s  %s\n' run figure resident target
single() {  # calculator -> "wall resident-KiB" of a single-mode default run
  local wall user sys resident
  read -r wall user sys resident < <(run_once "$fast_build" "$1" 1)
  echo "$wall $resident"
}
target_row() {  # what figure resident target
  printf '%-34s %10s %12s  %s\n' "$1" "$2" "$3" "$4"
}
for pair in "calvor calvor_f" "calvorh calvorh_f"; do
  set -- $pair
  read -r whole whole_kib < <(single "$1")
  read -r low low_kib < <(single "$2")
  target_row "$1 single, default interval" "$whole s" "$((whole_kib / 1024)) MiB" "(the floor for $2)"
  target_row "$2 single, default interval" "$low s" "$((low_kib / 1024)) MiB" \
    "<= $(echo "1.3 * $whole" | bc -l | xargs printf '%.2f') s (1.3 x $1), <= 140 MB"
done
read -r small small_kib < <(single calvorl)
target_row "calvorl single, default interval" "$small s" "$((small_kib / 1024)) MiB" "<= 5.3 s (half of 10.6 s)"
# calvorl's floor: the odd divisors its candidates meet (from 65523 to the least of their least prime
# factor, their square root and 2^32 - 5; coreutils factor names the factor) at the kernel's speed in
# cache, shared by the two threads.
odd_values=$(seq 18446744073709547520 18446744073709551615 | factor | awk -F'[: ]+' \
  '$2 >= 65536 { print $1, $2 }' | while read -r n p; do
    root_n=$(echo "sqrt($n)" | BC_LINE_LENGTH=0 bc)
    # p may pass 2^63, beyond the shell's integers; above 10 digits it is above 2^32 anyway.
    last=$root_n; [ ${#p} -le 10 ] && [ "$p" -lt "$last" ] && last=$p
    [ "$last" -gt 4294967291 ] && last=4294967291
    echo "($last - 65523) / 2 + 1"
  done | paste -sd+ | BC_LINE_LENGTH=0 bc)
ns_per_odd=$("$root/$fast_build/bench/kernels/bench_kernels" --benchmark_filter="^first_odd_divisor/$in_use\$" 2>/dev/null |
  awk -v v="$in_use" '$1 == "first_odd_divisor" && $2 == v { print $3 }')
target_row "calvorl floor (kernel in cache)" "$(echo "$odd_values * $ns_per_odd / 2 / 10^9" | bc -l |
  xargs printf '%.2f') s" "" "$odd_values odd values at $ns_per_odd ns, 2 threads"
for pair in "calvor_f prime32.dat 11" "calvorh_f prim32h.dat 2"; do
  set -- $pair
  work=$(mktemp -d)
  printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n' > "$work/t.ini"
  read -r wall _ _ _ < <(cd "$work" && seconds "$root/$fast_build/home/bin/$1" -f t.ini)
  cmp -s "$work/$2" "$root/$fast_build/table-data/$2" && same=identical || same=DIFFERENT
  rm -rf "$work"
  target_row "table job $2 (by $1)" "$wall s" "" "<= $3 s, bytes $same"
done

$targets_only || windows_rows "$fast_build"
