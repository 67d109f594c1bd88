# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows test scripts: the 64-bit Wine loader and a quiet environment for one prefix.
# Usage: . wine-env.sh PREFIX
export WINEPREFIX=$1
export WINEDEBUG=-all
# No Mono or Gecko installer prompts: the game needs neither.
export WINEDLLOVERRIDES="mscoree,mshtml="
WINE64=$(command -v wine64 || true)
[ -n "$WINE64" ] || WINE64=/usr/lib/wine/wine64
if [ ! -x "$WINE64" ]; then
  echo "wine64 not found (install scripts/packages/windows.txt)" >&2
  exit 1
fi
WINESERVER=$(command -v wineserver || echo /usr/lib/wine/wineserver64)

# The tests take the prefix in turn (ctest RESOURCE_LOCK): one Wine session belongs to one X display, so
# each test waits for the previous session to end and ends its own.
wine_session_begin() { "$WINESERVER" -w 2>/dev/null || true; }
wine_session_end() {
  "$WINESERVER" -k 2>/dev/null || true
  "$WINESERVER" -w 2>/dev/null || true
}
