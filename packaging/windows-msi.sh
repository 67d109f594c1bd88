#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the Windows Installer packages that schools deploy to every computer: vellatro-64bit.msi and
# vellatro-32bit.msi, each installing the game for all users in Program Files\Vellatro with its two sounds
# and the licence, a Start-menu shortcut "Vellatro" and an entry in the list of installed programs
# (packaging/vellatro.wxs, built with msitools' wixl).
# Usage: packaging/windows-msi.sh [WINDOWS_BUILD_DIR [OUTPUT_DIR]]
#   WINDOWS_BUILD_DIR holds the builds of the mingw64 and mingw32 presets; without it they are built in build/.
#   OUTPUT_DIR is build/ unless given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v wixl >/dev/null || {
  echo "windows-msi: wixl is missing: run scripts/install-deps.sh packaging" >&2
  exit 1
}

if [ -n "${1:-}" ]; then
  builds=$(realpath "$1")
else
  builds="$top/build"
  for preset in mingw64 mingw32; do
    (cd "$top" && cmake --preset "$preset" >/dev/null && cmake --build --preset "$preset" --target vellatro)
  done
fi
output=$(realpath -m "${2:-$top/build}")

# The package's version is the one the executables were built with (their version resource says the same).
version=""
for bits in 64 32; do
  built=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/mingw$bits/CMakeCache.txt")
  [ -n "$built" ] || { echo "windows-msi: no project version in $builds/mingw$bits" >&2; exit 1; }
  [ -z "$version" ] || [ "$built" = "$version" ] ||
    { echo "windows-msi: the builds differ in version: $version and $built" >&2; exit 1; }
  version=$built
done

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir -p "$output"
for bits in 64 32; do
  # wixl takes the files by name from the folder it runs in.
  folder="$stage/$bits"
  mkdir "$folder"
  cp "$builds/mingw$bits/vellatro.exe" "$top/assets/laser.wav" "$top/assets/esplosi.wav" \
    "$top/assets/win32/cubes.ico" "$folder/"
  sed 's/$/\r/' "$top/LICENSE" >"$folder/LICENSE.txt"
  arch=x64
  [ "$bits" = 64 ] || arch=x86
  msi="$output/vellatro-${bits}bit.msi"
  rm -f "$msi"
  (cd "$folder" && wixl -a "$arch" -D Version="$version" -D Bits="$bits" -o "$msi" "$top/packaging/vellatro.wxs")
  echo "windows-msi: $msi ($arch, version $version)"
done
