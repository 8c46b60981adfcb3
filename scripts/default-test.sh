#!/usr/bin/env bash
# The default test: builds, then runs calvorl on the shipped prime.ini in a working folder of its own.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
work=build/default-test
rm -rf "$work" && mkdir -p "$work"
cp build/home/bin/prime.ini "$work/"
(cd "$work" && ../home/bin/calvorl -f prime.ini)
echo "primes listed: $(grep -c ' ms   ( thread ' "$work/calvor.txt")"
