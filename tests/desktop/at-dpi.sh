#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a fresh virtual X screen with a window manager, set up as a desktop of DPI dots per inch
# would be: Xft.dpi in the X resources, which Qt and the desktop's programs read, and a screen that holds
# 1280 x 1024 pixels of 96 dpi. The command finds the resolution in VELLATRO_TEST_DPI.
# Usage: at-dpi.sh DPI COMMAND [ARGUMENTS...]
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/desktop.sh"
dpi=$1
shift
work=$(mktemp -d)
cleanup() {
  desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT
desktop_start "$work" "$((1280 * dpi / 96))x$((1024 * dpi / 96))x24" "$dpi"
# What xrdb -merge would leave there, without needing it.
xprop -root -f RESOURCE_MANAGER 8s -set RESOURCE_MANAGER "Xft.dpi:	$dpi
"
export VELLATRO_TEST_DPI=$dpi
"$@"
