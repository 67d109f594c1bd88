#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the zip for Windows that teachers copy onto school computers: one folder, Vellatro, holding the
# 64-bit and the 32-bit executables, the two sounds, which each executable plays from its own folder, an
# Italian read-me (with a byte order mark and CR LF, so that every Notepad shows its accents) and the
# licence's text (CR LF too).
# Usage: packaging/windows-zip.sh [WINDOWS_BUILD_DIR [OUTPUT.zip]]
#   WINDOWS_BUILD_DIR holds the builds of the mingw64 and mingw32 presets; without it they are built in build/.
#   OUTPUT.zip is build/vellatro-windows.zip unless given.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v zip >/dev/null || {
  echo "windows-zip: zip is missing: run scripts/install-deps.sh packaging" >&2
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
output=$(realpath -m "${2:-$top/build/vellatro-windows.zip}")

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
folder="$stage/Vellatro"
mkdir "$folder"
# Each executable looks for the sounds beside itself, whatever its name: both share one folder.
cp "$builds/mingw64/vellatro.exe" "$folder/vellatro-64bit.exe"
cp "$builds/mingw32/vellatro.exe" "$folder/vellatro-32bit.exe"
cp "$top/assets/laser.wav" "$top/assets/esplosi.wav" "$folder/"
{
  printf '\xef\xbb\xbf'
  sed 's/$/\r/' "$top/packaging/LEGGIMI.txt"
} >"$folder/LEGGIMI.txt"
sed 's/$/\r/' "$top/LICENSE" >"$folder/LICENSE.txt"

mkdir -p "$(dirname "$output")"
rm -f "$output"
# Files only, without Unix extra fields: the listing is exactly the six files.
(cd "$stage" && zip -q -X -D "$output" Vellatro/vellatro-64bit.exe Vellatro/vellatro-32bit.exe Vellatro/laser.wav \
  Vellatro/esplosi.wav Vellatro/LEGGIMI.txt Vellatro/LICENSE.txt)
echo "windows-zip: $output"
unzip -l "$output" 2>/dev/null || true
