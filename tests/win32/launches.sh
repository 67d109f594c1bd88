# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the Windows launch tests: their desktop and Wine session, starting vellatro.exe as the icon
# would, and playing up to its window as a child does.
# shellcheck disable=SC2154  # set by the scripts this file sources

launches_here=$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)
# shellcheck source=tests/desktop/desktop.sh
. "$launches_here/../desktop/desktop.sh"

# The test's name, its failure picture's file name, then its own arguments (WINDOWS_BUILD_DIR WINE_PREFIX
# OUTPUT_DIR). Sets exe_dir, out, work, pids and fail; everything started is stopped at exit.
launch_test_begin() {
  launch_test=$1
  launch_failure_picture=$2
  exe_dir=$(cd "$3" && pwd)
  # shellcheck source=tests/win32/wine-env.sh
  . "$launches_here/wine-env.sh" "$4"
  out=$5
  mkdir -p "$out"
  work=$(mktemp -d)
  pids=()
  trap launch_test_end EXIT
  wine_session_begin
  [ -n "${DISPLAY:-}" ] || fail "no display: run me through with-desktop.sh"
  desktop_attach "$work"
}
launch_test_end() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill -9 "${pids[i]}" 2>/dev/null || true; done
  wine_session_end
  desktop_stop
  rm -rf "$work"
}
fail() {
  echo "$launch_test FAILED: $*" >&2
  screenshot "$out/$launch_failure_picture" 2>/dev/null || true
  exit 1
}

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
  answer_start "$WIN_ID" "$game_pid" Ada
  main=$WIN_ID
  wait_focus "$main" 10 || fail "the main window never got the focus"
}

# answer_start NAME_BOX PID NAME [SECONDS]: the name box of the game PID, given SECONDS (20) to take the focus,
# answered with NAME, then its greeting; WIN_ID is then its main window.
answer_start() {
  wait_focus "$1" "${4:-20}" || fail "the name box never got the focus"
  xdotool type --delay 80 "$3"
  xdotool key Return
  wait_window '^Vellatro$' 20 "$2" || fail "no greeting box"
  wait_focus "$WIN_ID" || fail "the greeting never got the focus"
  xdotool key Return
  wait_window '^Drag&Drop- Vellatro$' 20 "$2" || fail "no main window"
}
