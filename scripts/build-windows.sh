#!/usr/bin/env bash
# Cross-builds the Windows programs (64-bit, MinGW-w64) into build-windows/: the five calculators, the
# table job they hold, vorpane-split, vorpane-merge and vorpane-cores, as .exe files that need only
# Windows' own DLLs (build-windows/home/bin/), and the CPU probe of the tests (build-windows/tests/tools/).
# Arguments pass through to CMake's configure step. Run them with Wine: the windows tests of the Linux
# build's CTest do (ctest --test-dir build -L windows).
set -euo pipefail
cd "$(dirname "$0")/.."
cmake -S . -B build-windows -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_WERROR=ON \
  -DCMAKE_TOOLCHAIN_FILE=cmake/mingw-w64-x86_64.cmake "$@" >/dev/null
cmake --build build-windows -j "${VORPANE_BUILD_JOBS:-2}"
