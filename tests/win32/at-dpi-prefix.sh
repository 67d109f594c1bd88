#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program under Wine at DPI dots per inch. At 96 the shared test prefix serves; at any other
# resolution a prefix of its own, made once from the shared one (its files linked, its registry copied),
# whose LogPixels is DPI, where Wine reads it.
# Usage: at-dpi-prefix.sh DPI SHARED_PREFIX WORK PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
dpi=$1 shared=$2 work=$3
shift 3
prefix=$shared
if [ "$dpi" != 96 ]; then
  prefix=$work/wine-prefix-$dpi
  mkdir -p "$work"
  exec 9>"$prefix.lock"
  flock 9
  if [ ! -f "$prefix/user.reg" ]; then
    rm -rf "$prefix"
    # Wine replaces its registry files when it saves them and leaves the rest alone: links are enough.
    cp -al "$shared" "$prefix"
    for reg in "$prefix"/*.reg; do cp --remove-destination "$shared/$(basename "$reg")" "$reg"; done
    # shellcheck source=tests/win32/wine-env.sh
    . "$here/wine-env.sh" "$prefix"
    wine_session_begin
    "$WINE64" reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null
    "$WINE64" reg add 'HKLM\System\CurrentControlSet\Hardware Profiles\Current\Software\Fonts' /v LogPixels \
      /t REG_DWORD /d "$dpi" /f >/dev/null
    wine_session_end
  fi
  exec 9>&-
fi
exec bash "$here/run-in-wine.sh" "$prefix" "$@"
