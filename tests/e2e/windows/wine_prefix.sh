#!/usr/bin/env bash
# wine_prefix.sh setup|cleanup WINDOWS_BIN: the Wine side of the windows tests. setup checks that Wine
# and the Windows build are there (a clear failure when not), creates the Wine prefix once (WINEPREFIX,
# inside the build tree) and starts its wineserver on its own, detached from every test's output, so
# that no test's pipe is held open by a server a test's program started; cleanup stops that server.
set -euo pipefail
step=$1
windows_bin=$2
: "${WINEPREFIX:?WINEPREFIX must name the Wine prefix of the tests}"
export WINEDEBUG=-all
if [ "$step" = cleanup ]; then
  if command -v wineserver >/dev/null; then wineserver -k 2>/dev/null || true; fi
  exit 0
fi
if ! command -v wine >/dev/null || ! command -v wineserver >/dev/null; then
  echo "FAILED: Wine is missing (wine, wineserver); scripts/setup.sh installs it" >&2
  exit 1
fi
for program in calvorl calvor; do
  if [ ! -f "$windows_bin/$program.exe" ]; then
    echo "FAILED: $windows_bin/$program.exe is missing: build the Windows programs with scripts/build-windows.sh" >&2
    exit 1
  fi
done
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$WINEPREFIX"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi
# Persistent until cleanup (or until idle for an hour, should cleanup never run).
wineserver -p3600 </dev/null >/dev/null 2>&1 &
disown
# The server is ready once a program runs.
wine cmd /c exit </dev/null >/dev/null 2>&1
