#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows console program under wine64 in the given prefix and passes on its exit status.
# Usage: run-in-wine.sh PREFIX PROGRAM.exe [ARGUMENTS...]
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/win32/wine-env.sh
. "$here/wine-env.sh" "$1"
shift
wine_session_begin
status=0
"$WINE64" "$@" || status=$?
wine_session_end
exit "$status"
