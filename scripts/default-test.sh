#!/usr/bin/env bash
# The default test: builds, then runs calvor on the shipped prime.ini in a working folder of its own
# (its first start builds prime32.dat there).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work=build/default-test
mkdir -p "$work"
rm -f "$work/calvor.txt" "$work/calvor.chk"
cp build/home/bin/prime.ini "$work/"
(cd "$work" && ../home/bin/calvor -f prime.ini)
echo "primes listed: $(grep -c ' ms   ( thread ' "$work/calvor.txt")"
