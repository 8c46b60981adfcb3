#!/usr/bin/env bash
# Builds and runs every test: the CTest suite (with the Windows programs of build-windows/ under
# Wine), the fuzz targets for a minute each, and the ThreadSanitizer build of the unit and small
# end-to-end tests.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
bash scripts/build-windows.sh
ctest --test-dir build --output-on-failure -j2
bash scripts/fuzz.sh "${VORPANE_FUZZ_SECONDS:-60}"
bash scripts/sanitize.sh thread
