#!/usr/bin/env bash
# The default test: builds the home folder alone (the programs, the shipped files and the digest
# list; no tests or benchmarks: scripts/test-all.sh builds those later in the same build/), then runs
# calvor on the shipped prime.ini in the launcher's working folder build/home/bin, so that the table
# its first start builds there (prime32.dat) serves the launcher's presets as well. It runs on a copy
# of its own of the shipped settings and deletes nothing of the user's: its primes are appended to
# calvor.txt like those of any run, and a calvor run cut off earlier (calvor.chk) is resumed, as the
# calculator always does.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh --target vorpane_home
work=build/home/bin
config=default-test.ini
cp shipped/prime.ini "$work/$config"
trap 'rm -f "$work/$config"' EXIT
if [ -e "$work/calvor.chk" ]; then
  echo "resuming the calvor run cut off earlier in $work (calvor.chk); 清除断点 in the launcher starts afresh"
fi
before=0
if [ -e "$work/calvor.txt" ]; then before=$(wc -l < "$work/calvor.txt"); fi
(cd "$work" && ./calvor -f "$config")
echo "primes listed: $(tail -n "+$((before + 1))" "$work/calvor.txt" | grep -c ' ms   ( thread ')"
