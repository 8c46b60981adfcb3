#!/usr/bin/env bash
# Configures and builds into build/: everything, or only the targets named with --target (as often as
# needed). Other arguments pass through to CMake's configure step.
set -euo pipefail
cd "$(dirname "$0")/.."
configure=()
targets=()
while (($#)); do
  if [ "$1" = --target ]; then
    targets+=("$2")
    shift 2
  else
    configure+=("$1")
    shift
  fi
done
cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=Release -DVORPANE_WERROR=ON "${configure[@]}" >/dev/null
if ((${#targets[@]})); then
  cmake --build build --target "${targets[@]}"
else
  cmake --build build
fi
