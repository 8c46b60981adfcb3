#!/usr/bin/env bash
# The Windows installer under Wine, in a Wine prefix of its own: a silent install puts the programs,
# the shipped files and the Start-menu shortcut in place; the installed calvorl.exe lists exactly the
# primes coreutils' factor finds; a silent uninstall removes the program folder and keeps the user's
# home, which only /PURGE removes.
#   tests/e2e/windows/installer_test.sh SETUP_EXE
set -euo pipefail
setup=$(realpath "$1")
command -v wine >/dev/null || { echo "FAIL: wine is missing (scripts/setup.sh installs it)"; exit 1; }
[ -f "$setup" ] || { echo "FAIL: no installer at $setup (scripts/build-windows.sh builds it)"; exit 1; }

work=$(mktemp -d)
trap 'wineserver -k >/dev/null 2>&1 || true; rm -rf "$work"' EXIT
export WINEPREFIX=$work/prefix WINEDEBUG=-all
wineboot --init >/dev/null 2>&1
drive=$WINEPREFIX/drive_c
program="$drive/Program Files/Vorpane"
home="$drive/users/$(id -un)/AppData/Local/Vorpane"
failures=0
check() {  # description command...
  if "${@:2}"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi
}

wine "$setup" /S
wineserver -w
for file in Vorpane.exe uninstall.exe md5/md5.txt doc/guide.md bin/calvor.exe bin/calvor_f.exe bin/calvorh.exe \
            bin/calvorh_f.exe bin/calvorl.exe bin/vorpane-split.exe bin/vorpane-merge.exe bin/vorpane-cores.exe \
            bin/prime.ini bin/backup/prime.ini bin/test_batch.bat bin/backup/test_batch.bat; do
  check "installed $file" test -f "$program/$file"
done
check "Start-menu shortcut" test -f "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorpane.lnk"
check "no run output packed" test ! -e "$program/bin/calvor.txt" -a ! -e "$program/bin/Vorpane.log"
# Every shipped file as the digest list says.
check "digest list holds" bash -c "cd '$program' && tr -d '\r' < md5/md5.txt | md5sum --quiet -c -"

# The installed calculator, run from a folder of the user's.
mkdir -p "$work/run"
printf 'threads=2\nminimal=1000000000000\nmaximum=1000000001000\n' > "$work/run/t.ini"
(cd "$work/run" && wine "C:\\Program Files\\Vorpane\\bin\\calvorl.exe" -f t.ini >/dev/null)
listed=$(tr -d '\r' < "$work/run/calvor.txt" | awk -F' ' '/^[0-9]/ { print $1 }' | sort -n | tr '\n' ' ')
expected=$(seq 1000000000000 1000000001000 | factor | awk 'NF == 2 { sub(":", "", $1); print $1 }' | tr '\n' ' ')
check "installed calvorl.exe lists the primes factor finds" test "$listed" = "$expected"

# The shipped batch script as a user's home runs it (its copy in the home's bin\, the calculators on
# PATH from the installation): the calculators one after another, a failing one reported, the rest run.
mkdir -p "$work/batch"
cp "$program/bin/backup/test_batch.bat" "$work/batch/"
printf 'language=2\nthreads=2\nminimal=1000\nmaximum=1100\n' > "$work/batch/test2.ini"
batch=$(cd "$work/batch" && WINEPATH='C:\Program Files\Vorpane\bin' wine cmd /c test_batch.bat 2>&1 | tr -d '\r')
listed=$(tr -d '\r' < "$work/batch/calvor.txt" | awk '/^[0-9]/ { print $1 }' | sort -n | tr '\n' ' ')
expected=$(seq 1000 1100 | factor | awk 'NF == 2 { sub(":", "", $1); print $1 }' | tr '\n' ' ')
check "test_batch.bat runs calvorl.exe on test2.ini" test "$listed" = "$expected"
check "test_batch.bat reports the run without its preset and goes on" \
  grep -q "==== calvorh_f ended with status 1" <<< "$batch"
check "test_batch.bat runs the last calculator too" grep -q "==== calvor -f test3.ini" <<< "$batch"

# A user's home with results, then a silent uninstall: the programs go, the home stays.
mkdir -p "$home/bin"
echo result > "$home/bin/calvor.txt"
wine "$program/uninstall.exe" /S
wineserver -w
sleep 2  # the uninstaller runs from a copy of itself that ends after the one started here
check "program folder removed" test ! -e "$program"
check "shortcut removed" test ! -e "$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Vorpane.lnk"
check "user's home kept" test -f "$home/bin/calvor.txt"

# Installed again and removed with /PURGE: the home goes too.
wine "$setup" /S
wineserver -w
wine "$program/uninstall.exe" /S /PURGE
wineserver -w
sleep 2
check "/PURGE removes the user's home" test ! -e "$home"

[ "$failures" = 0 ] || { echo "$failures check(s) failed"; exit 1; }
