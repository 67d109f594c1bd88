#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Creates the Wine prefix that the Windows tests share, once per build folder; later runs reuse it.
# Usage: wine-prefix.sh PREFIX
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/win32/wine-env.sh
. "$here/wine-env.sh" "$1"
mkdir -p "$(dirname "$WINEPREFIX")"
exec 9>"$WINEPREFIX.lock"
flock 9
if [ ! -f "$WINEPREFIX/system.reg" ]; then
  start=$(date +%s)
  DISPLAY='' "$WINE64" wineboot -i >"$WINEPREFIX.log" 2>&1
  wine_session_end
  echo "wine prefix created in $(($(date +%s) - start)) s: $WINEPREFIX"
else
  echo "wine prefix reused: $WINEPREFIX"
fi
