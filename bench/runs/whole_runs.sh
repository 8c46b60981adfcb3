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

. "$root/bench/runs/run_helpers.sh"

run_once() {  # build calculator group -> seconds
  run_config "$1" "$2" "$(default_config "$3")"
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
