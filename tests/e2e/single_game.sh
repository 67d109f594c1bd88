#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One game per screen, tried as a child who double-clicks twice would: a second launch on the screen while a
# game runs ends at once with status 0 once the running game has answered, and that game's window is the
# active one afterwards; a launch after the first game was killed with SIGKILL starts normally; a launch
# whose record folder is a file still plays; a launch while a game shows its farewell plays a game of its own,
# which answers later launches at once and after the first has ended. (Many screens of one account:
# lab_screens.sh.)
# Usage: single_game.sh PATH/TO/vellatro OUTPUT_DIR
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"

game=$(realpath "$1")
out=$(mkdir -p "$2" && realpath "$2")
rm -f "$out"/*.png "$out"/*.log

work=$(mktemp -d /tmp/vellatro-single.XXXXXX)
pids=()

say() { echo "single: $*"; }
fail() {
  echo "single: FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then screenshot "$out/failure.png" 2>/dev/null || true; fi
  exit 1
}
cleanup() {
  local status=$?
  # Killed, not ended through Exit: this test is about launches, and a kill is one of them.
  for pid in "${pids[@]}"; do kill -9 "$pid" 2>/dev/null || true; done
  desktop_stop
  cp "$work"/*.log "$out"/ 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
export QT_QPA_PLATFORM=xcb

active() { xprop -root _NET_ACTIVE_WINDOW | sed -n 's/.*window id # \(0x[0-9a-f]*\).*/\1/p'; }
hex() { printf '0x%x' "$1"; }

# Starts a game with data home $1; sets GAME_PID.
launch() {
  XDG_DATA_HOME="$1" "$game" >>"$work/game-$2.log" 2>&1 &
  GAME_PID=$!
  pids+=("$GAME_PID")
}

# Answers the name box and the greeting of the game PID with NAME.
answer_name_and_greeting() {
  local pid=$1 name=$2
  wait_window '^Vellatro$' 30 "$pid" || fail "the name box did not appear"
  wait_focus "$WIN_ID" 10 || fail "the name box never got the focus"
  xdotool type --delay 40 "$name"
  xdotool key Return
  wait_window '^Vellatro$' 10 "$pid" || fail "the greeting did not appear"
  wait_focus "$WIN_ID" 10 || fail "the greeting never got the focus"
  xdotool key Return
}

# Name and greeting answered: the main window shows and has the focus. Sets MAIN_ID.
play_to_window() {
  local pid=$1
  answer_name_and_greeting "$pid" Anna
  wait_window '^Drag&Drop- Vellatro$' 20 "$pid" || fail "the main window did not appear"
  MAIN_ID=$WIN_ID
  wait_focus "$MAIN_ID" 10 || fail "the main window never got the focus"
}

# active_is ID: the window manager's active window is ID.
active_is() { [ "$(active)" = "$(hex "$1")" ]; }

# Another program takes the focus, as a child's other click would; then a second launch must end at once,
# with status 0 and no box of its own (BOXES: how many the game itself shows), leaving TARGET (the game's
# window or the box it shows) active. second_launch_brings_forward TARGET PICTURE BOXES
second_launch_brings_forward() {
  local target=$1 picture=$2 boxes=$3
  xmessage -center "un altro programma" &
  local other_pid=$!
  pids+=("$other_pid")
  wait_window '^xmessage$' 10 "$other_pid" || fail "the other program's window did not appear"
  desktop_until 5 active_is "$WIN_ID" || fail "the other program never became active"
  local started ended status
  started=$(now_us)
  set +e
  XDG_DATA_HOME="$work/data" timeout 20 "$game" >>"$work/game-second.log" 2>&1
  status=$?
  set -e
  ended=$(now_us)
  say "second launch ended with status $status after $(((ended - started) / 1000)) ms"
  [ "$status" -eq 0 ] || fail "the second launch ended with status $status"
  grep -q "già aperto" "$work/game-second.log" || fail "the second launch did not say why it ended"
  [ $(((ended - started) / 1000)) -lt 10000 ] || fail "the second launch took too long to end"
  [ "$(xdotool search --onlyvisible --name '^Vellatro$' 2>/dev/null | wc -l)" -le "$boxes" ] ||
    fail "the second launch showed a box of its own"
  desktop_until 5 active_is "$target" || fail "the game is not active: $(active) instead of $(hex "$target")"
  screenshot "$out/$picture.png"
  kill "$other_pid" 2>/dev/null || true
}

# --- A game runs; a second launch ends at once and brings it forward -------------------------------------
launch "$work/data" first
first=$GAME_PID
play_to_window "$first"
say "first game's window $MAIN_ID is up"
second_launch_brings_forward "$MAIN_ID" 1-window-brought-forward 0
kill -0 "$first" || fail "the first game ended"

# --- The first game killed: the next launch starts normally ---------------------------------------------
kill -9 "$first"
wait "$first" 2>/dev/null || true
compgen -G "$work/runtime/vellatro-*.lock" >/dev/null || say "no lock file left behind (nothing stale to test)"
launch "$work/data" after-kill
after_kill=$GAME_PID
# While this game asks the name, a second launch brings the box forward.
wait_window '^Vellatro$' 30 "$after_kill" || fail "the name box did not appear after the kill"
second_launch_brings_forward "$WIN_ID" 2-name-box-brought-forward 1
xdotool key Escape
wait_window '^Vellatro$' 10 "$after_kill" || fail "the greeting did not appear"
wait_focus "$WIN_ID" 10 || fail "the greeting never got the focus"
xdotool key Return
wait_window '^Drag&Drop- Vellatro$' 20 "$after_kill" || fail "the main window did not appear after the kill"
screenshot "$out/3-after-kill.png"
say "a launch after SIGKILL plays"
kill -9 "$after_kill"
wait "$after_kill" 2>/dev/null || true

# --- A record folder that is a file: the game still plays ------------------------------------------------
mkdir -p "$work/spoilt"
printf 'non una cartella' >"$work/spoilt/Vellatro"
launch "$work/spoilt" spoilt
spoilt=$GAME_PID
answer_name_and_greeting "$spoilt" Bea
# The record cannot be read: its box says so in Italian, then the window shows.
wait_window '^Vellatro$' 10 "$spoilt" || fail "no box told that the record cannot be read"
wait_focus "$WIN_ID" 10 || fail "the record box never got the focus"
screenshot "$out/4-spoilt-record-box.png"
xdotool key Return
wait_window '^Drag&Drop- Vellatro$' 20 "$spoilt" || fail "the window did not show with the folder spoilt"
screenshot "$out/5-spoilt-window.png"
kill -0 "$spoilt" || fail "the game ended with the folder spoilt"
kill -9 "$spoilt"
wait "$spoilt" 2>/dev/null || true

# --- A launch during the farewell plays its own game ---------------------------------------------------
# The child ends a game by Alt+X and double-clicks the icon again while "Ciao a presto" shows.
launch "$work/farewell" ending
ending=$GAME_PID
play_to_window "$ending"
xdotool key alt+x
wait_window '^Data ' 10 "$ending" || fail "Alt+X did not bring the farewell"
farewell=$WIN_ID
launch "$work/farewell" during-farewell
during=$GAME_PID
wait_window '^Vellatro$' 30 "$during" ||
  fail "the launch during the farewell showed no name box: $(cat "$work/game-during-farewell.log")"
name_box=$WIN_ID
[ "$(xdotool getwindowpid "$name_box")" = "$during" ] || fail "the name box is not the new launch's"
screenshot "$out/6-name-box-during-farewell.png"
# The new game is the one on this screen at once: another launch, the farewell still open, brings its name
# box forward rather than playing a third game.
second_launch_brings_forward "$name_box" 7-new-game-brought-forward-during-farewell 1
# The child goes back to the farewell and answers it; a first game in this record folder is a record, so
# the congratulation follows, and is answered too.
wait_focus "$farewell" 10 || fail "the farewell never got the focus back"
xdotool key Return
wait_window '^Vellatro$' 10 "$ending" || fail "the congratulation did not appear"
[ "$(xdotool getwindowpid "$WIN_ID")" = "$ending" ] || fail "the box after the farewell is not the first game's"
wait_focus "$WIN_ID" 10 || fail "the congratulation never got the focus"
xdotool key Return
desktop_until 10 sh -c "! kill -0 $ending" || fail "the first game did not end after its last box"
wait "$ending" && status=0 || status=$?
[ "$status" -eq 0 ] || fail "the first game ended with status $status"
kill -0 "$during" || fail "the new launch ended with the first game"
xdotool search --onlyvisible --name '^Vellatro$' | grep -qx "$name_box" ||
  fail "the new launch's name box is not on screen after the first game ended"
screenshot "$out/8-name-box-after-farewell.png"
say "a launch during the farewell plays once the first game has ended"

# The first game's end took nothing from it: the next launch still brings its name box forward.
second_launch_brings_forward "$name_box" 9-new-game-brought-forward 1
wait_focus "$name_box" 10 || fail "the name box never got the focus"
xdotool type --delay 40 Carla
xdotool key Return
wait_window '^Vellatro$' 10 "$during" || fail "the greeting did not appear"
wait_focus "$WIN_ID" 10 || fail "the greeting never got the focus"
xdotool key Return
wait_window '^Drag&Drop- Vellatro$' 20 "$during" || fail "the new game's window did not appear"
screenshot "$out/10-new-game-window.png"
say "PASS"
