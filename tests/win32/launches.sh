# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows launch tests: starting vellatro.exe as the icon would, and playing up to its window
# as a child does. Needs exe_dir (the executable's folder), WINE64, the array pids and a function fail.
# shellcheck disable=SC2154  # set by the script that sources this file

active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
active_is() { [ "$(active)" = "$(printf '0x%x' "$1")" ]; }
# The window manager's topmost window, the last of its stacking list.
topmost() { xprop -root _NET_CLIENT_LIST_STACKING | sed -n 's/.*# //p' | tr -d ' ' | tr ',' '\n' | tail -n 1; }
on_top() { [ "$(topmost)" = "$(printf '0x%x' "$1")" ]; }

start_game() {  # log file; sets game_pid
  (cd "$exe_dir" && exec "$WINE64" vellatro.exe) >"$1" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
}

# Name box and greeting answered; sets main to the main window.
play_to_window() {
  wait_window '^Vellatro$' 90 "$game_pid" || fail "no name box"
  wait_focus "$WIN_ID" || fail "the name box never got the focus"
  xdotool type --delay 80 "Ada"
  xdotool key Return
  wait_window '^Vellatro$' 20 "$game_pid" || fail "no greeting box"
  wait_focus "$WIN_ID" || fail "the greeting never got the focus"
  xdotool key Return
  wait_window '^Drag&Drop- Vellatro$' 20 "$game_pid" || fail "no main window"
  main=$WIN_ID
  wait_focus "$main" 10 || fail "the main window never got the focus"
}
