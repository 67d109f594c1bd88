#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The game in a school lab, where one class account is logged in on many screens at once: two X servers
# with one home and one record folder. Each screen gets its own game, played by real presses and drops, and
# the record keeps the better of the two; two screens sharing one runtime folder (a thin-client server) get
# two games too. Leftovers never stop a game: the old lock in the record folder, a lock in the runtime folder
# naming another computer or not readable as a lock, a runtime folder that is not there. A runtime folder too long for a socket, and a first game stopped with
# SIGSTOP: a second launch on the same screen brings the first forward or plays, never ends without a window.
# Usage: lab_screens.sh PATH/TO/vellatro OUTPUT_DIR
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

e2e_begin lab "$1" "$2" Xvfb openbox xdotool xwininfo xprop xdpyinfo import


mkdir -p "$work/home" "$work/config" "$work/data"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
unset XDG_RUNTIME_DIR
record="$work/data/Vellatro"

desktop_start "$work/screen-a" 1280x1024x24 96 || fail "no first X server"
A=$DISPLAY
desktop_start "$work/screen-b" 1280x1024x24 96 || fail "no second X server"
B=$DISPLAY
say "two X servers: $A and $B, one home $HOME"

runtime() {  # a fresh private runtime folder at path $1
  mkdir -p "$1"
  chmod 700 "$1"
}

# launch SCREEN RUNTIME LOG: starts a game there; sets GAME_PID.
launch() {
  DISPLAY=$1 XDG_RUNTIME_DIR=$2 "$game" >>"$work/$3.log" 2>&1 &
  GAME_PID=$!
  games+=("$GAME_PID")
}

end_game() {
  kill -9 "$1" 2>/dev/null || true
  wait "$1" 2>/dev/null || true
}

# Types the name into the name box and answers the greeting: the main window shows. Sets MAIN, CX, CY.
to_window() {
  to_main_window "$1" "$2" "$3" 30
  local screen=$1 geometry wy wh
  geometry=$(DISPLAY=$screen xwininfo -id "$MAIN")
  CX=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
  wy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
  wh=$(awk '/Height:/ {print $NF}' <<<"$geometry")
  # The controls lie in the 600 pixels above the window's bottom edge (96 dpi).
  CY=$((wy + wh - 600))
  DISPLAY=$screen desktop_until 10 pixel_is $((CX + 200)) $((CY + 440)) '#80FFFF' || fail "no number list on $screen"
}

# Drags the number list's top number onto a list with the real pointer of SCREEN.
drag_top_to() {
  local screen=$1 x0=$((CX + 252)) y0=$((CY + 102)) x1=$((CX + $2)) y1=$((CY + $3)) step
  DISPLAY=$screen xdotool mousemove "$x0" "$y0"
  sleep 0.05
  DISPLAY=$screen xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.03
    DISPLAY=$screen xdotool mousemove $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
  done
  sleep 0.05
  DISPLAY=$screen xdotool mouseup 1
}

# One number sorted on SCREEN: onto the not-divisible list, and when that was wrong (its box opens) onto the
# divisible one. Adds what it scored to SCORE.
sort_one() {
  local screen=$1 pid=$2
  drag_top_to "$screen" 98 136
  if new_window "$screen" '^Hai perso 3 punti$' 3 "$pid"; then
    answer "$screen" "$WIN_ID"
    SCORE=$((SCORE - 3))
    drag_top_to "$screen" 530 136
    if new_window "$screen" '^Hai perso 3 punti$' 2 "$pid"; then fail "a number was wrong on both lists"; fi
  fi
  SCORE=$((SCORE + 1))
}

# Presses Exit and answers the farewell; the congratulation follows only when the game beat the record.
# exit_game SCREEN PID CHAMPION(yes|no)
exit_game() {
  local screen=$1 pid=$2 champion=$3
  DISPLAY=$screen xdotool mousemove $((CX + 564)) $((CY + 40)) click 1
  new_window "$screen" '^Data ' 10 "$pid" || fail "no farewell on $screen"
  answer "$screen" "$WIN_ID"
  if new_window "$screen" '^Vellatro$' 3 "$pid"; then
    DISPLAY=$screen screenshot "$out/1-champion-$champion.png"
    [ "$champion" = yes ] || fail "the game on $screen was congratulated, but did not beat the record"
    answer "$screen" "$WIN_ID"
  else
    [ "$champion" = no ] || fail "the game on $screen beat the record, but was not congratulated"
  fi
  local deadline=$((SECONDS + 10))
  while kill -0 "$pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the game on $screen did not end after its last box"
    sleep 0.1
  done
  wait "$pid" || fail "the game on $screen ended with status $?"
}

# --- Two desktops of one account, each with its runtime folder: two games, the better one kept -----------
runtime "$work/run-a"
runtime "$work/run-b"
launch "$A" "$work/run-a" game-a
pid_a=$GAME_PID
launch "$B" "$work/run-b" game-b
pid_b=$GAME_PID
to_window "$A" "$pid_a" Anna
cx_a=$CX cy_a=$CY MAIN_A=$MAIN
to_window "$B" "$pid_b" Bruno
cx_b=$CX cy_b=$CY
say "both games show: Anna on $A, Bruno on $B"
# Screen 0 of the first display is that display: a launch there brings Anna's game forward and ends.
main_a=$MAIN_A
DISPLAY=$A xmessage -center "un altro programma" &
other=$!
games+=("$other")
DISPLAY=$A desktop_until 10 sh -c "[ \"\$(xdotool getactivewindow)\" != $main_a ]" || fail "no other program came forward"
status=0
DISPLAY=$A.0 XDG_RUNTIME_DIR=$work/run-a timeout 20 "$game" >>"$work/screen-0.log" 2>&1 || status=$?
[ "$status" -eq 0 ] || fail "a launch on $A.0 ended with status $status"
grep -q "già aperto" "$work/screen-0.log" || fail "a launch on $A.0 did not find the game on $A: $(cat "$work/screen-0.log")"
DISPLAY=$A desktop_until 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $main_a ]" || fail "Anna's game did not come forward"
kill "$other"
say "a launch on $A.0 brought the game on $A forward"
SCORE=0 CX=$cx_a CY=$cy_a
sort_one "$A" "$pid_a"
sort_one "$A" "$pid_a"
score_a=$SCORE
SCORE=0 CX=$cx_b CY=$cy_b
sort_one "$B" "$pid_b"
while [ "$SCORE" -eq "$score_a" ]; do sort_one "$B" "$pid_b"; done
score_b=$SCORE
say "Anna has $score_a points on $A, Bruno $score_b on $B"
DISPLAY=$A screenshot "$out/1-screen-a.png"
DISPLAY=$B screenshot "$out/1-screen-b.png"
# The first to end stores the first record of this home; the second only when it did better.
CX=$cx_a CY=$cy_a
exit_game "$A" "$pid_a" yes
CX=$cx_b CY=$cy_b
if [ "$score_b" -gt "$score_a" ]; then exit_game "$B" "$pid_b" yes; else exit_game "$B" "$pid_b" no; fi
if [ "$score_b" -gt "$score_a" ]; then best=$score_b holder=Bruno; else best=$score_a holder=Anna; fi
printf '%s\r\n' "$best" | cmp -s - "$record/aparidrop.txt" || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
printf '%s\r\n' "$holder" | cmp -s - "$record/paridrop.txt" || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
[ ! -e "$record/record-in-uso.lock" ] || fail "the record's lock was left behind"
say "the record holds $best points of $holder"

# --- The same two screens sharing one runtime folder (a thin-client server): both games show --------------
runtime "$work/run-shared"
launch "$A" "$work/run-shared" shared-a
pid_a=$GAME_PID
launch "$B" "$work/run-shared" shared-b
pid_b=$GAME_PID
new_window "$A" '^Vellatro$' 30 "$pid_a" || fail "no game on $A with a shared runtime folder"
new_window "$B" '^Vellatro$' 30 "$pid_b" || fail "no game on $B with a shared runtime folder"
DISPLAY=$B screenshot "$out/2-shared-runtime-b.png"
locks=$(find "$work/run-shared" -name 'vellatro-*.lock' | wc -l)
[ "$locks" -eq 2 ] || fail "$locks locks in the shared runtime folder, not one per screen"
say "a shared runtime folder: both games show, one lock per screen"
end_game "$pid_a"
end_game "$pid_b"

# --- Leftovers of another computer: the game plays, at once -------------------------------------------
# The old lock in the record folder, as the game once made it on a computer switched off mid-game.
printf '4242\nvellatro\naltro-computer\n' >"$record/vellatro.lock"
runtime "$work/run-c"
launch "$A" "$work/run-c" lock-c
new_window "$A" '^Vellatro$' 30 "$GAME_PID" || fail "the old lock in the record folder stopped the game"
end_game "$GAME_PID"
# Its own lock in the runtime folder, now naming another host (a home copied with its runtime folder).
lock=$(find "$work/run-c" -name 'vellatro-*.lock' | head -n 1)
[ -n "$lock" ] || fail "no lock was made in the runtime folder"
printf '4242\nvellatro\naltro-computer\n' >"$lock"
started=$(now_us)
launch "$A" "$work/run-c" lock-other-host
new_window "$A" '^Vellatro$' 30 "$GAME_PID" || fail "a runtime lock naming another host stopped the game"
say "with both leftovers the name box came after $((($(now_us) - started) / 1000)) ms"
! grep -q "non risponde" "$work/lock-other-host.log" || fail "the game waited for a game on another host"
grep -qx "$GAME_PID" "$lock" || fail "the lock naming another host was not taken over: $(cat "$lock")"
end_game "$GAME_PID"
# A lock that cannot be read as one, and a runtime folder that is not there (no lock can be made): it plays.
printf 'rotto' >"$lock"
launch "$A" "$work/run-c" lock-unreadable
new_window "$A" '^Vellatro$' 30 "$GAME_PID" || fail "a lock that cannot be read stopped the game"
! grep -q "aperto" "$work/lock-unreadable.log" || fail "with no game running it said one was: $(cat "$work/lock-unreadable.log")"
end_game "$GAME_PID"
launch "$A" "$work/non-esiste" no-runtime-folder
new_window "$A" '^Vellatro$' 30 "$GAME_PID" || fail "a runtime folder that is not there stopped the game"
end_game "$GAME_PID"
say "a lock that cannot be read, and one that cannot be made: the game plays"

# --- A runtime folder whose path is 150 bytes long: forward or play, never nothing ------------------------
long="$work/run-long/"
long="$long$(printf 'x%.0s' $(seq $((150 - ${#long}))))"
[ ${#long} -eq 150 ] || fail "the long runtime folder is ${#long} bytes"
runtime "$long"
say "a runtime folder of ${#long} bytes"
launch "$A" "$long" long-first
first=$GAME_PID
new_window "$A" '^Vellatro$' 30 "$first" || fail "no first game with the long runtime folder"
first_box=$WIN_ID
launch "$A" "$long" long-second
second=$GAME_PID
if new_window "$A" '^Vellatro$' 15 "$second"; then
  say "the second launch plays: its name box is up"
  DISPLAY=$A screenshot "$out/3-long-runtime-second-game.png"
else
  kill -0 "$second" 2>/dev/null && fail "the second launch neither ended nor showed a window"
  grep -q "già aperto" "$work/long-second.log" || fail "the second launch ended without a window and without a word"
  DISPLAY=$A desktop_until 5 sh -c "[ \"\$(xdotool getactivewindow)\" = $first_box ]" ||
    fail "the second launch ended, but the first game did not come forward"
  say "the second launch brought the first game forward"
fi
end_game "$second"
end_game "$first"

# --- A first game stopped with SIGSTOP: a second launch on its screen plays --------------------------------
runtime "$work/run-stop"
launch "$A" "$work/run-stop" stopped-first
first=$GAME_PID
new_window "$A" '^Vellatro$' 30 "$first" || fail "no first game to stop"
kill -STOP "$first"
started=$(now_us)
launch "$A" "$work/run-stop" stopped-second
second=$GAME_PID
new_window "$A" '^Vellatro$' 20 "$second" || fail "the second launch did not play beside the stopped game"
say "beside the stopped game the second launch's name box came after $((($(now_us) - started) / 1000)) ms"
grep -q "non risponde" "$work/stopped-second.log" || fail "the second launch did not say why it plays"
DISPLAY=$A screenshot "$out/4-beside-stopped-game.png"
kill -CONT "$first"
end_game "$second"
end_game "$first"
say "PASS"
