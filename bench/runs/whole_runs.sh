#!/usr/bin/env bash
# Whole-run benchmark: the default interval by each calculator, with the kernels the CPU supports
# (build-bench/) against the portable reference build (build-portable/), threads=2, in single mode and in
# group mode (group=64 and 256), plus the table job and the primesieve CLI as the outside anchor.
# Prints seconds per run and the ratio portable / fast. Usage:
#   bench/runs/whole_runs.sh [calculator ...]      (default: calvorl calvor calvorh calvor_f calvorh_f)
# FAST_KERNEL=avx2 measures a build without the AVX-512 variants (build-bench-avx2/) as the fast one.
# Table files are built once per build into its table-data/ folder and reused (their first build is
# timed as the table job).
set -euo pipefail
cd "$(dirname "$0")/../.."
root=$PWD
calculators=("${@:-calvorl calvor calvorh calvor_f calvorh_f}")
[ $# -gt 0 ] || calculators=(calvorl calvor calvorh calvor_f calvorh_f)

fast_kernel=${FAST_KERNEL:-auto}
fast_build=build-bench; [ "$fast_kernel" = auto ] || fast_build=build-bench-$fast_kernel

for build in "$fast_build" build-portable; do
  kernel=$fast_kernel; [ "$build" = build-portable ] && kernel=portable
  cmake -S . -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_KERNEL=$kernel \
    -DVORPANE_BUILD_LAUNCHER=OFF -DVORPANE_BUILD_TESTS=OFF >/dev/null
  cmake --build "$build" >/dev/null
done
echo "kernel variant in use: $("$root/$fast_build/bench/kernels/bench_kernels" --benchmark_filter=NONE 2>&1 | grep -io 'variant[^,]*' | head -1 || echo unknown)"

seconds() {  # "wall user system" seconds of "$@", run in the current folder
  local times; times=$(mktemp)
  /usr/bin/time -o "$times" -f '%e %U %S' "$@" >/dev/null 2>&1
  cat "$times"; rm -f "$times"
}

config() {  # config group
  printf 'threads=2\ngroup=%s\ncheckpoint=1\nshow=0\nminimal=18446744073709547520\nmaximum=18446744073709551615\n' "$1"
}

table_for() {
  case "$1" in calvor|calvor_f) echo prime32.dat ;; calvorh|calvorh_f) echo prim32h.dat ;; *) echo "" ;; esac
}

prepare_tables() {  # build: makes sure table-data holds both files, timing their first build
  local build=$1 data="$root/$1/table-data"
  mkdir -p "$data"
  for pair in "calvor prime32.dat" "calvorh prim32h.dat"; do
    set -- $pair
    if [ ! -f "$data/$2" ]; then
      local work; work=$(mktemp -d)
      printf 'threads=2\nshow=0\nminimal=3\nmaximum=3\n' > "$work/t.ini"
      local s; s=$(cd "$work" && seconds "$root/$build/home/bin/$1" -f t.ini)
      echo "table job $2 ($build): ${s%% *} s"
      mv "$work/$2" "$data/$2"
      rm -rf "$work"
    fi
  done
}

run_once() {  # build calculator group -> seconds
  local build=$1 calc=$2 group=$3 work table
  work=$(mktemp -d)
  config "$group" > "$work/b.ini"
  table=$(table_for "$calc")
  if [ -n "$table" ]; then
    ln -s "$root/$build/table-data/$table" "$work/$table"
    # The targets are for a table already in the page cache; this machine drops idle file pages.
    cat "$work/$table" > /dev/null
  fi
  (cd "$work" && seconds "$root/$build/home/bin/$calc" -f b.ini)
  rm -rf "$work"
}

for build in "$fast_build" build-portable; do prepare_tables "$build"; done

if command -v primesieve >/dev/null; then
  s=$(seconds primesieve 18446744073709547520 18446744073709551615 --threads=2 --print)
  echo "primesieve CLI, default interval, 2 threads: ${s%% *} s"
fi

# sys_share: the fast run's system time (mostly reading the table file) as a share of its CPU time.
printf '%-10s %-6s %10s %10s %8s %10s\n' calculator group fast_s portable_s ratio sys_share
for calc in "${calculators[@]}"; do
  for group in 1 64 256; do
    read -r fast fast_user fast_sys < <(run_once "$fast_build" "$calc" "$group")
    read -r slow _ _ < <(run_once build-portable "$calc" "$group")
    printf '%-10s %-6s %10.2f %10.2f %8.1f %9.0f%%\n' "$calc" "$group" "$fast" "$slow" \
      "$(echo "$slow / $fast" | bc -l)" "$(echo "100 * $fast_sys / ($fast_user + $fast_sys + 0.001)" | bc -l)"
  done
done
