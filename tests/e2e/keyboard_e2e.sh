#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a whole game with the keyboard alone, as a child who cannot hold a drag would: the name typed, the
# greeting answered with Return, the numbers chosen with the arrows and sent right or left, the wrong-move box
# answered with Return, one arrow held down (one move, however long it is held), Exit by Alt+X and the last
# boxes by Return. No mouse event is made: the X server's own report of input is kept and checked for none.
# The laser and the explosion are heard in the recording of a null sink, and the record files' bytes are
# checked.
# Usage: keyboard_e2e.sh PATH/TO/vellatro OUTPUT_DIR   (screenshots, the recording and the logs go there)
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"
# shellcheck source=tests/desktop/keys.sh
. "$(dirname "$0")/../desktop/keys.sh"

e2e_begin keys "$1" "$2" Xvfb openbox xdotool xwininfo xprop xdpyinfo xinput pulseaudio pactl parecord sox import

find_window() { wait_window "$1" "$2" "$game_pid"; }

# The window manager must have given the window the focus by itself: nobody here may click or ask for it.
has_focus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Return on a box's default button, once the box has the keys; then it must close.
answer() {
  local id=$1
  desktop_until 5 has_focus "$id" || fail "box $id never got the keys"
  xdotool key Return
  wait_gone "$id" 10 || fail "box $id did not close on Return"
}

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
say "X server on $DISPLAY"
sound_start "$work" || fail "no sound server"
sound_record "$out/sound.wav"

# Every input event the X server hands out, as it reports them: the check that no mouse was used.
xinput test-xi2 --root >"$work/input.log" 2>&1 &
desktop_track "$!"

XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb "$game" >"$work/game.log" 2>&1 &
game_pid=$!

find_window '^Vellatro$' 30 || fail "the name box did not appear"
name_box=$WIN_ID
desktop_until 5 has_focus "$name_box" || fail "the name box never got the keys"
player="Luca Bianchi"
xdotool type --delay 60 "$player"
xdotool key Return
wait_gone "$name_box" 10 || fail "the name box did not close"
find_window '^Vellatro$' 15 || fail "the greeting did not appear"
answer "$WIN_ID"

# --- The window: active at once, the keys on the number list ---------------------------------------------
find_window '^Drag&Drop- Vellatro$' 15 || fail "the main window did not appear"
window=$WIN_ID
desktop_until 5 has_focus "$window" ||
  fail "the window is not active: the active one is $(xprop -root _NET_ACTIVE_WINDOW)"
geometry=$(xwininfo -id "$window")
wx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
wy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
wh=$(awk '/Height:/ {print $NF}' <<<"$geometry")
cx=$wx
cy=$((wy + wh - 600))
# A point of the number list's first row, right of its text: the list's cyan, or the highlight's navy (the
# style may shade it by a step).
row_x=$((cx + 400)) row_y=$((cy + 102))
navy() { [[ $(pixel "$1" "$2") =~ ^#0[0-9A-F]0[0-9A-F][78][0-9A-F]$ ]]; }
desktop_until 10 pixel_is "$row_x" "$row_y" '#80FFFF' || fail "the first number is $(pixel "$row_x" "$row_y") before any key"
xdotool key Down
desktop_until 5 navy "$row_x" "$row_y" || fail "Down did not highlight the first number: $(pixel "$row_x" "$row_y")"
sleep 0.2
screenshot "$out/1-first-number-current.png"
say "Down made the first number current"

# --- Moves ----------------------------------------------------------------------------------------------
play_by_keys ""

# --- A held arrow makes one move -------------------------------------------------------------------------
# Right until a number goes wrong: the number stays current, and Left is then known to be right for it. Held
# for a second and a half, the X server repeats Left many times; only the press may move the number.
for tries in 1 2 3 4 5 6 7 8 9 10; do
  keys_send Right held-
  if [ "$outcome" = wrong ]; then score=$((score - 3)) && break; fi
  score=$((score + 1))
done
[ "$outcome" = wrong ] || fail "no wrong move after ten numbers"
xdotool keydown Left
sleep 1.5
xdotool keyup Left
if find_window '^Hai perso 3 punti$' 3; then fail "a held Left made a wrong move"; fi
heard+=(laser)
score=$((score + 1))
say "a held Left made one move; score $score"

# --- Exit by its access key -----------------------------------------------------------------------------
xdotool key alt+x
find_window '^Data ' 10 || fail "Alt+X did not bring the farewell"
answer "$WIN_ID"
find_window '^Vellatro$' 10 || fail "the congratulation did not appear on a first run"
answer "$WIN_ID"
desktop_until 10 sh -c "! kill -0 $game_pid" || fail "the game did not end after the last box"
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"

record="$work/data/Vellatro"
printf '%s\r\n' "$score" | cmp - "$record/aparidrop.txt" || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
printf '%s\r\n' "$player" | cmp - "$record/paridrop.txt" || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
say "record files hold \"$score\" and \"$player\" with CR LF"

# --- No mouse ---------------------------------------------------------------------------------------------
keys=$(grep -c 'EVENT type 2 (KeyPress)' "$work/input.log" || true)
mouse=$(grep -cE 'EVENT type (4|5|6|15|16|17) \(' "$work/input.log" || true)
say "the X server handed out $keys key presses and $mouse pointer events"
[ "$keys" -gt 20 ] || fail "the input report holds $keys key presses: it did not follow the game"
[ "$mouse" -eq 0 ] || fail "pointer events were made: $(grep -E 'EVENT type (4|5|6|15|16|17) \(' "$work/input.log" | sort | uniq -c)"

# --- What was heard ---------------------------------------------------------------------------------------
sound_record_stop
bursts=$(sound_bursts "$out/sound.wav")
say "bursts of sound (kind, start, length, peak):"
while read -r line; do say "  $line"; done <<<"$bursts"
expected="${heard[*]}"
got=$(echo "$bursts" | awk '{ printf "%s%s", sep, $1; sep = " " }')
[ "$got" = "$expected" ] || fail "heard \"$got\", expected \"$expected\""
say "PASS"
