#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks the two Windows executables without running them: the 32-bit one is a PE32 Intel 80386 GUI
# program, the 64-bit one a PE32+ x86-64 GUI program, each carries its resources and manifest, imports
# only DLLs that every Windows has, and has the two sounds beside it.
# Usage: check-executables.sh WINDOWS64_BUILD_DIR WINDOWS32_BUILD_DIR
set -euo pipefail
failures=0
fail() {
  echo "FAILED: $*" >&2
  failures=$((failures + 1))
}

# Lower-case names of DLLs that ship with Windows itself.
system_dlls=" kernel32.dll user32.dll gdi32.dll comctl32.dll comdlg32.dll winmm.dll shell32.dll ole32.dll "
system_dlls+=" oleaut32.dll advapi32.dll msvcrt.dll uxtheme.dll shlwapi.dll ws2_32.dll "

check() {  # exe objdump file-description magic
  local exe=$1 objdump=$2 description=$3 magic=$4 headers dll
  if [ ! -f "$exe" ]; then
    fail "$exe is missing"
    return
  fi
  file -b "$exe" | grep -q "^$description" || fail "$exe is '$(file -b "$exe")', not '$description'"
  headers=$("$objdump" -p "$exe")
  grep -Eq "^Magic[[:space:]]+$magic" <<<"$headers" || fail "$exe: optional header magic is not $magic"
  grep -Eq '^Subsystem[[:space:]]+00000002[[:space:]]+\(Windows GUI\)' <<<"$headers" ||
    fail "$exe: not a GUI subsystem program"
  "$objdump" -h "$exe" | grep -q ' \.rsrc ' || fail "$exe: no resource section"
  grep -aq 'Microsoft.Windows.Common-Controls' "$exe" || fail "$exe: no Common Controls manifest"
  while read -r dll; do
    case "$system_dlls" in
      *" ${dll,,} "*) ;;
      *) fail "$exe imports $dll, which Windows does not ship" ;;
    esac
  done < <(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers")
  echo "$exe: $(file -b "$exe" | cut -d, -f1); imports $(sed -n 's/^[[:space:]]*DLL Name: //p' <<<"$headers" | tr '\n' ' ')"
  for sound in laser.wav esplosi.wav; do
    [ -s "$(dirname "$exe")/$sound" ] || fail "$sound is not beside $exe"
  done
}

check "$1/vellatro.exe" x86_64-w64-mingw32-objdump 'PE32+ executable (GUI) x86-64' '020b'
check "$2/vellatro.exe" i686-w64-mingw32-objdump 'PE32 executable (GUI) Intel 80386' '010b'
if ((failures > 0)); then
  echo "$failures check(s) failed" >&2
  exit 1
fi
echo "both executables checked"
