#!/usr/bin/env bash
# Builds the Windows installer from a Windows build's home folder: the files its digest list names,
# the list itself, and every program in bin\ (the split tools are not in the list). What a run left
# in the home (tables, calvor.txt, the log, break points) is never packed.
#   packaging/windows/build-installer.sh HOME_DIR VERSION OUT_DIR  -> OUT_DIR/Vorpane-VERSION-setup.exe
set -euo pipefail
home=$(realpath "$1") version=$2 out=$(realpath "$3")
here=$(cd "$(dirname "$0")" && pwd)
[ -f "$home/md5/md5.txt" ] || { echo "no digest list in $home/md5/md5.txt" >&2; exit 1; }

work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

{
  tr -d '\r' < "$home/md5/md5.txt" | awk '{ print $2 }'
  echo md5/md5.txt
  (cd "$home" && shopt -s nullglob && printf '%s\n' *.exe bin/*.exe)
} | sort -u > "$work/files"

# A SetOutPath wherever the folder changes, then the file; the uninstaller deletes exactly these.
: > "$work/install.nsh"
: > "$work/uninstall.nsh"
folder=none
while read -r file; do
  [ -f "$home/$file" ] || { echo "missing in the home folder: $file" >&2; exit 1; }
  dir=$(dirname "$file")
  windows=${file//\//\\}
  if [ "$dir" != "$folder" ]; then
    if [ "$dir" = . ]; then echo 'SetOutPath "$INSTDIR"'; else echo "SetOutPath \"\$INSTDIR\\${dir//\//\\}\""; fi
    folder=$dir
  fi >> "$work/install.nsh"
  echo "File \"$home/$file\"" >> "$work/install.nsh"
  echo "Delete \"\$INSTDIR\\$windows\"" >> "$work/uninstall.nsh"
done < "$work/files"

mkdir -p "$out"
makensis -V2 -DVERSION="$version" -DFILE_LIST="$work/install.nsh" -DUNINSTALL_LIST="$work/uninstall.nsh" \
  -DOUT_FILE="$out/Vorpane-$version-setup.exe" "$here/vorpane.nsi"
echo "$out/Vorpane-$version-setup.exe"
