#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the built game as a person would: an X server with a window manager, PulseAudio with a null sink
# whose monitor is recorded, and xdotool moving the real pointer and typing on the real keyboard.
# It types a name, drags numbers onto both lists and one wrong, hears the laser and the explosion in the
# recording, presses Exit, answers the last boxes and checks the bytes of the two record files.
# Usage: linux_e2e.sh PATH/TO/vellatro OUTPUT_DIR   (screenshots and the recording are left in OUTPUT_DIR)
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

e2e_begin e2e "$1" "$2" Xvfb openbox xdotool xwininfo xprop xdpyinfo pulseaudio pactl parecord sox import

# A new window of the game whose title matches the regular expression, within `seconds`; sets WIN_ID.
find_window() { wait_window "$1" "$2" "$game_pid"; }

# Presses Return on a box's default button once it has the focus, and waits for it to close.
answer() {
  local id=$1
  wait_focus "$id" 5 || fail "box $id never got the focus"
  xdotool key Return
  wait_gone "$id" 10 || fail "box $id did not close on Return"
}

# --- X server, window manager, and a null sink whose monitor is recorded --------------------------------
mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
say "X server on $DISPLAY"
sound_start "$work" || fail "no sound server"
sound_record "$out/sound.wav"
say "PulseAudio recording vsink.monitor"

# --- Start-up: the name box and the greeting come before the window -----------------------------------
XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb "$game" >"$work/game.log" 2>&1 &
game_pid=$!

find_window '^Vellatro$' 30 || fail "the name box did not appear"
name_box=$WIN_ID
if xdotool search --onlyvisible --name '^Drag&Drop- Vellatro$' >/dev/null 2>&1; then
  fail "the window showed before the name box"
fi
desktop_until 5 sh -c "xwininfo -id $name_box | grep -q IsViewable" || true
sleep 0.3  # a first paint; nothing below depends on it but the picture
screenshot "$out/1-name-box.png"
wait_focus "$name_box" 5 || fail "the name box never got the focus"
player="Anna Rossi"
xdotool type --delay 60 "$player"
xdotool key Return
wait_gone "$name_box" 10 || fail "the name box did not close"

find_window '^Vellatro$' 15 || fail "the greeting did not appear"
greeting=$WIN_ID
sleep 0.3
screenshot "$out/2-greeting.png"
answer "$greeting"

# --- The window ------------------------------------------------------------------------------------
find_window '^Drag&Drop- Vellatro$' 15 || fail "the main window did not appear"
window=$WIN_ID
geometry=$(xwininfo -id "$window")
wx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
wy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
ww=$(awk '/Width:/ {print $NF}' <<<"$geometry")
wh=$(awk '/Height:/ {print $NF}' <<<"$geometry")
say "window $window at $wx,$wy size ${ww}x$wh"
# The layout below is in pixels at 96 dpi: 9390 twips of client width are 626 pixels.
[ "$ww" -eq 626 ] || fail "client width $ww, not 626"
# The controls lie in the 600 pixels above the window's bottom edge; the menu bar is above them.
cx=$wx
cy=$((wy + wh - 600))
desktop_until 10 pixel_is $((cx + 300)) $((cy + 480)) '#FFC0FF' || fail "the window background is $(pixel $((cx + 300)) $((cy + 480))), not pink"
desktop_until 10 pixel_is $((cx + 200)) $((cy + 440)) '#80FFFF' || fail "the number list is not light cyan"
screenshot "$out/3-window.png"

xprop -id "$window" _NET_WM_STATE | grep -q _NET_WM_STATE_SKIP_TASKBAR || fail "the window is not kept off the task bar"
extents=$(xprop -id "$window" _NET_FRAME_EXTENTS | grep -o '[0-9, ]*$' | tr -d ' ')
IFS=, read -r frame_left _ frame_top _ <<<"$extents"
say "frame left $((wx - frame_left)), top $((wy - frame_top)); extents $extents"
# Centred as the outer 9480 x 9660 twips (632 x 644 pixels) would be on the 1280 x 1024 screen.
if [ $((wx - frame_left)) -ne 324 ] || [ $((wy - frame_top)) -ne 190 ]; then
  fail "the frame's corner is at $((wx - frame_left)),$((wy - frame_top)), not centred at 324,190"
fi

# --- Drags ---------------------------------------------------------------------------------------------
top_number=(252 102)  # inside the first row of the number list
divisible=(530 136)   # lstpari
not_divisible=(98 136) # lstdispari
background=(300 480)

drag_to() {
  local x0=$((cx + top_number[0])) y0=$((cy + top_number[1])) x1=$((cx + $1)) y1=$((cy + $2)) step
  xdotool mousemove "$x0" "$y0"
  sleep 0.05
  xdotool mousedown 1
  for step in 1 2 3 4 5 6 7 8; do
    sleep 0.03
    xdotool mousemove $((x0 + (x1 - x0) * step / 8)) $((y0 + (y1 - y0) * step / 8))
  done
  sleep 0.05
  xdotool mouseup 1
}

# Lets go of the top number over a list; sets outcome to "right" or "wrong" from whether the wrong-drop
# box opens, and notes which sound should have played. Each sound ends before the next drag can start
# one, so that the recording holds them one by one.
heard=()
outcome=""
drop_on() {
  local where=$1 x y box
  if [ "$where" = divisible ]; then
    x=${divisible[0]} y=${divisible[1]}
  else
    x=${not_divisible[0]} y=${not_divisible[1]}
  fi
  drag_to "$x" "$y"
  if find_window '^Hai perso 3 punti$' 3; then
    box=$WIN_ID
    if [ ! -s "$out/4-wrong-box.png" ]; then
      sleep 0.3
      screenshot "$out/4-wrong-box.png"
    fi
    answer "$box"
    heard+=(explosion)
    outcome=wrong
    sleep 1  # the explosion lasts 0.8 s, heard with the box open or just after it
  else
    heard+=(laser)
    outcome=right
  fi
}

count_right() {
  if [ "$1" = divisible ]; then
    right_divisible=$((right_divisible + 1))
  else
    right_not_divisible=$((right_not_divisible + 1))
  fi
}

# Over the window's background nothing happens: no box, no sound, no point.
drag_to "${background[@]}"
if find_window '^Hai perso 3 punti$' 3; then fail "a drop on the background opened a box"; fi

# The list is sorted as text and its first items depend on the batch's random step: the top number is
# not known in advance. Each drop is judged by the box, and the same number then goes where it belongs.
right_divisible=0 right_not_divisible=0 wrong=0 attempts=0
while [ $right_divisible -eq 0 ] || [ $right_not_divisible -eq 0 ] || [ $wrong -eq 0 ]; do
  attempts=$((attempts + 1))
  [ $attempts -le 20 ] || fail "no wrong drop after 20 numbers"
  if [ $right_divisible -eq 0 ]; then target=divisible other=not_divisible; else target=not_divisible other=divisible; fi
  drop_on $target
  say "top number onto the $target list: $outcome"
  if [ "$outcome" = right ]; then
    count_right $target
    continue
  fi
  wrong=$((wrong + 1))
  drop_on $other
  say "the same number onto the $other list: $outcome"
  [ "$outcome" = right ] || fail "a number was wrong on both lists"
  count_right $other
done
score=$((right_divisible + right_not_divisible - 3 * wrong))
say "right: $right_divisible divisible, $right_not_divisible not divisible; wrong: $wrong; score $score"
screenshot "$out/5-after-drags.png"

# --- Exit ----------------------------------------------------------------------------------------------
xdotool mousemove $((cx + 564)) $((cy + 40)) click 1
find_window '^Data ' 10 || fail "the farewell did not appear"
farewell=$WIN_ID
sleep 0.3
screenshot "$out/6-farewell.png"
answer "$farewell"
find_window '^Vellatro$' 10 || fail "the congratulation did not appear on a first run"
answer "$WIN_ID"
desktop_until 10 sh -c "! kill -0 $game_pid" || fail "the game did not end after the last box"
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"

# --- The record files ---------------------------------------------------------------------------------
record="$work/data/Vellatro"
printf '%s\r\n' "$score" | cmp - "$record/aparidrop.txt" || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
printf '%s\r\n' "$player" | cmp - "$record/paridrop.txt" || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
say "record files hold \"$score\" and \"$player\" with CR LF"

# --- What was heard -----------------------------------------------------------------------------------
# Every sound has ended long since: the last drop was followed by seconds of waiting for a box.
sound_record_stop
bursts=$(sound_bursts "$out/sound.wav")
say "bursts of sound (kind, start, length, peak):"
while read -r line; do say "  $line"; done <<<"$bursts"
expected="${heard[*]}"
got=$(echo "$bursts" | awk '{ printf "%s%s", sep, $1; sep = " " }')
[ "$got" = "$expected" ] || fail "heard \"$got\", expected \"$expected\""
echo "$bursts" | awk '$4 < 0.1 { exit 1 }' || fail "a sound too faint to count"

# --- A close request during a drag: the program ends, without the exit sequence -------------------------
XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb "$game" >"$work/game-closed.log" 2>&1 &
game_pid=$!
find_window '^Vellatro$' 30 || fail "the name box did not appear again"
name_box=$WIN_ID
wait_focus "$name_box" 5 || fail "the second name box never got the focus"
xdotool type --delay 60 "Bruno"
xdotool key Return
wait_gone "$name_box" 10 || fail "the second name box did not close"
find_window '^Vellatro$' 15 || fail "the second greeting did not appear"
answer "$WIN_ID"
find_window '^Drag&Drop- Vellatro$' 15 || fail "the main window did not appear again"
window=$WIN_ID
wait_focus "$window" 5 || fail "the window never got the focus"
geometry=$(xwininfo -id "$window")
cx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
cy=$(($(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry") + $(awk '/Height:/ {print $NF}' <<<"$geometry") - 600))
x0=$((cx + top_number[0])) y0=$((cy + top_number[1]))
xdotool mousemove "$x0" "$y0"
sleep 0.05
xdotool mousedown 1
for step in 1 2 3 4; do
  sleep 0.03
  xdotool mousemove $((x0 + 10 * step)) "$y0"
done
sleep 0.2
xdotool key alt+F4
# The farewell would wait for an answer: the game ends by itself only without it.
desktop_until 10 sh -c "! kill -0 $game_pid" || fail "Alt+F4 during a drag did not end the game"
xdotool mouseup 1
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status after Alt+F4"
printf '%s\r\n' "$score" | cmp - "$record/aparidrop.txt" || fail "Alt+F4 changed aparidrop.txt: $(od -c "$record/aparidrop.txt")"
printf '%s\r\n' "$player" | cmp - "$record/paridrop.txt" || fail "Alt+F4 changed paridrop.txt: $(od -c "$record/paridrop.txt")"
say "Alt+F4 during a drag ended the game at once; the record files are as they were"
say "PASS"
