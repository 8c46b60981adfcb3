#!/usr/bin/env bash
# Installs what a fresh Debian 12 machine lacks to build and test Vorpane.
set -euo pipefail
packages=(build-essential cmake ninja-build g++ clang libgtest-dev libgmock-dev libbenchmark-dev
          coreutils primesieve strace qt6-base-dev libgl1-mesa-dev xvfb xauth xterm fonts-wqy-microhei
          libclang-rt-14-dev
          # the launcher: xdg-open opens files, folders and pages; Qt's own Chinese texts
          xdg-utils qt6-translations-l10n
          # the Debian package: its build and its checks
          dpkg-dev lintian desktop-file-utils man-db
          # the batch engines the split tests run: GNU parallel, and a single-node Slurm cluster
          parallel slurm-wlm munge
          # the power-cut tests: a FUSE file system that forgets unsynced writes, and ext4 images
          fuse3 libfuse3-dev e2fsprogs
          # the Windows build (MinGW-w64, 64-bit) and its tests under Wine; NSIS for its installer
          g++-mingw-w64-x86-64-posix wine wine64 nsis
          # the Windows launcher's test under Wine: clicks, window geometry and screenshots
          xdotool x11-utils x11-apps)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if ((${#missing[@]})); then
  SUDO=""; [ "$(id -u)" -eq 0 ] || SUDO="sudo"
  $SUDO apt-get update -qq
  DEBIAN_FRONTEND=noninteractive $SUDO apt-get install -y -qq "${missing[@]}"
fi
