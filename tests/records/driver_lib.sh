# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What the record's two-process tests share, sourced first:
#
#   driver_begin DRIVER [WINE_PREFIX]   sets driver (absolute) and run, what goes before it: nothing, or
#                                       wine64 in a Wine session of its own in WINE_PREFIX (the Windows build's
#                                       driver), for driver_end to close
#   folder PATH                         PATH as the driver sees it (a Z: path under Wine)

driver_begin() {
  driver=$(realpath "$1")
  run=()
  if [ $# -ge 2 ]; then
    local here
    here=$(cd "$(dirname "${BASH_SOURCE[0]}")/../win32" && pwd)
    # shellcheck source=tests/win32/wine-env.sh
    . "$here/wine-env.sh" "$2"
    wine_session_begin
    run=("$WINE64")
  fi
}

driver_end() { [ ${#run[@]} -eq 0 ] || wine_session_end; }

folder() { if [ ${#run[@]} -eq 0 ]; then echo "$1"; else echo "Z:${1//\//\\}"; fi; }
