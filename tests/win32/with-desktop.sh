#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a fresh virtual X screen with a window manager: without one windows get no focus, and
# Wine waits on every window it hides for a state change that only a window manager makes.
# Usage: with-desktop.sh COMMAND [ARGUMENTS...]
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
work=$(mktemp -d)
cleanup() {
  desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT
desktop_start "$work"
"$@"
