#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the 64-bit vellatro.exe under Wine as a person would, with real key presses and mouse presses,
# moves and releases (xdotool without --window), and the boxes answered.
# A first game: name, greeting, a right and a wrong drag, Exit, farewell, congratulation, then the record
# files' bytes. A second game ended with the window's close key: no farewell and the record untouched.
# A third game ended with Alt+X at score 0, which beats the first game's negative score.
# Usage: with-desktop.sh e2e.sh WINDOWS_BUILD_DIR WINE_PREFIX OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/desktop/desktop.sh
. "$here/../desktop/desktop.sh"
exe_dir=$(cd "$1" && pwd)
# shellcheck source=tests/win32/wine-env.sh
. "$here/wine-env.sh" "$2"
out=$3
mkdir -p "$out"
work=$(mktemp -d)
name='Zoè'
name_bytes=$'Zo\xe8\r\n'  # the name in the Western European ANSI code page, then CR LF

pids=()
cleanup() {
  for ((i = ${#pids[@]} - 1; i >= 0; i--)); do kill "${pids[i]}" 2>/dev/null || true; done
  wine_session_end
  desktop_stop
  rm -rf "$work"
}
trap cleanup EXIT
wine_session_begin

fail() {
  echo "e2e FAILED: $*" >&2
  screenshot "$out/win32-failure.png" 2>/dev/null && echo "screen at failure: $out/win32-failure.png" >&2
  exit 1
}

answer() {  # window id, what it is
  wait_focus "$1" || fail "the '$2' box never got the focus"
  xdotool key Return
  wait_gone "$1" 10 || fail "the '$2' box did not close"
}

answer_box() {  # title pattern, what it is
  wait_window "$1" 20 "$game_pid" || fail "no '$2' box"
  answer "$WIN_ID" "$2"
}

# The bounding box "x y w h" of the screen pixels of exactly one colour, within an optional region.
find_colour() {  # shot colour [region WxH+X+Y]
  local shot=$1 colour=$2 region=${3:-} geometry ox=0 oy=0
  if [ -n "$region" ]; then
    shot="$work/region.png"
    convert "$1" -crop "$region" +repage "$shot"
    ox=${region#*+}
    oy=${ox#*+}
    ox=${ox%%+*}
  fi
  geometry=$(convert "$shot" -alpha off -fill black +opaque "$colour" -fill white -opaque "$colour" \
    -bordercolor black -border 1 -format '%@' info:)
  [[ $geometry =~ ^([0-9]+)x([0-9]+)\+([0-9]+)\+([0-9]+)$ ]] || return 1
  ((BASH_REMATCH[1] > 1 && BASH_REMATCH[2] > 1)) || return 1
  echo $((BASH_REMATCH[3] - 1 + ox)) $((BASH_REMATCH[4] - 1 + oy)) "${BASH_REMATCH[1]}" "${BASH_REMATCH[2]}"
}

# Press, several moves, release: the pointer crosses the window as a hand would move it.
drag() {  # from_x from_y to_x to_y
  local steps=6 i
  xdotool mousemove "$1" "$2" sleep 0.3 mousedown 1 sleep 0.2
  for ((i = 1; i <= steps; i++)); do
    xdotool mousemove $(($1 + ($3 - $1) * i / steps)) $(($2 + ($4 - $2) * i / steps)) sleep 0.05
  done
  xdotool sleep 0.2 mouseup 1
}

start_game() {  # log file
  (cd "$exe_dir" && exec "$WINE64" vellatro.exe) >"$1" 2>&1 &
  game_pid=$!
  pids+=("$game_pid")
}

wait_game_end() {
  local deadline=$((SECONDS + 15))
  while kill -0 "$game_pid" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "the game did not end"
    sleep 0.2
  done
}

# Name box and greeting; the main window must not show before both are answered.
answer_start_up() {  # name
  local ask greeting
  wait_window '^Vellatro$' 90 "$game_pid" || fail "no name box"
  ask=$WIN_ID
  if xdotool search --onlyvisible --name '^Drag&Drop- Vellatro$' >/dev/null 2>&1; then
    fail "the main window showed before the name was asked"
  fi
  wait_focus "$ask" || fail "the name box never got the focus"
  xdotool type --delay 80 "$1"
  xdotool key Return
  wait_window '^Vellatro$' 20 "$game_pid" || fail "no greeting box"
  greeting=$WIN_ID
  if xdotool search --onlyvisible --name '^Drag&Drop- Vellatro$' >/dev/null 2>&1; then
    fail "the main window showed before the greeting was answered"
  fi
  wait_focus "$greeting" || fail "the greeting never got the focus"
  xdotool key Return
  wait_window '^Drag&Drop- Vellatro$' 20 "$game_pid" || fail "no main window"
  main=$WIN_ID
  sleep 1.5  # let the first paint finish
}

[ -n "${DISPLAY:-}" ] || fail "no display: run me through with-desktop.sh"
desktop_attach "$work"
# An Italian keyboard has a key for "è": typing it needs no keymap change, which Wine may miss.
setxkbmap it

# Wine names the profile after the user running it.
roaming=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
  head -n 1)
[ -n "$roaming" ] || fail "no user profile in $WINEPREFIX"
record="$roaming/Vellatro"

# --- first game ---
rm -rf "$record"
start_game "$work/game1.log"
answer_start_up "$name"
shot="$out/win32-startup.png"
screenshot "$shot"
echo "screenshot after start-up: $shot"

read -r nx ny nw nh < <(find_colour "$shot" '#80FFFF') || fail "number list (#80FFFF) not found"
# The target lists lie beside the upper half of the number list; the purple labels and any flashing
# butterfly lie elsewhere.
screen_width=$(identify -format '%w' "$shot")
read -r px py pw ph < <(find_colour "$shot" '#8080FF' "$((screen_width - nx - nw))x$((nh / 2))+$((nx + nw))+$ny") ||
  fail "divisible list (#8080FF) not found"
read -r dx dy dw dh < <(find_colour "$shot" '#C000C0' "${nx}x$((nh / 2))+0+$ny") ||
  fail "not-divisible list (#C000C0) not found"
read -r ex ey ew eh < <(find_colour "$shot" '#FFC080') || fail "exit button (#FFC080) not found"
first_x=$((nx + nw / 3)) first_y=$((ny + 15))  # inside the first item of the number list
pari=("$((px + pw / 2))" "$((py + ph / 2))")
dispari=("$((dx + dw / 2))" "$((dy + dh / 2))")

# Which list is right for a number is unknown beforehand: a wrong drop shows "Hai perso 3 punti". After a
# wrong drop the same number is right on the other list.
right=0 wrong=0 target=pari
for attempt in $(seq 12); do
  if [ $target = pari ]; then to=("${pari[@]}"); else to=("${dispari[@]}"); fi
  drag "$first_x" "$first_y" "${to[0]}" "${to[1]}"
  if wait_window '^Hai perso 3 punti$' 3 "$game_pid"; then
    wrong=$((wrong + 1))
    echo "drag $attempt onto $target: wrong"
    answer "$WIN_ID" 'Hai perso 3 punti'
    if [ $target = pari ]; then target=dispari; else target=pari; fi
  else
    right=$((right + 1))
    echo "drag $attempt onto $target: right"
    if [ $target = pari ]; then target=dispari; else target=pari; fi
  fi
  ((right > 0 && wrong > 0)) && break
done
((right > 0 && wrong > 0)) || fail "twelve drags without both a right and a wrong one ($right right, $wrong wrong)"
score=$((right - 3 * wrong))
screenshot "$out/win32-after-drags.png"

xdotool mousemove $((ex + ew / 2)) $((ey + eh / 2)) sleep 0.2 click 1
answer_box '^Data [0-9]' 'farewell'
answer_box '^Vellatro$' 'congratulation'  # a first game always beats the empty record
wait_game_end

printf '%s\r\n' "$score" >"$work/expected-score"
printf '%s' "$name_bytes" >"$work/expected-name"
cmp "$record/aparidrop.txt" "$work/expected-score" || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
cmp "$record/paridrop.txt" "$work/expected-name" || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
echo "first game: $right right, $wrong wrong, score $score; aparidrop.txt and paridrop.txt hold it"

# --- second game: the close key ends it without the exit sequence ---
cp "$record/aparidrop.txt" "$record/paridrop.txt" "$work/"
start_game "$work/game2.log"
answer_start_up 'Ugo'
screenshot "$out/win32-second-start.png"
xdotool key alt+F4
wait_game_end
if xdotool search --onlyvisible --name '^Data ' >/dev/null 2>&1; then fail "closing showed the farewell"; fi
cmp "$record/aparidrop.txt" "$work/aparidrop.txt" || fail "closing changed aparidrop.txt"
cmp "$record/paridrop.txt" "$work/paridrop.txt" || fail "closing changed paridrop.txt"
echo "second game: closed at once, record unchanged"

# --- third game: Alt+X, the exit button's access key ---
start_game "$work/game3.log"
answer_start_up 'Ugo'
xdotool key alt+x
answer_box '^Data [0-9]' 'farewell'
((0 > score)) && answer_box '^Vellatro$' 'congratulation'
wait_game_end
if ((0 > score)); then
  printf '0\r\n' >"$work/expected-score"
  printf 'Ugo\r\n' >"$work/expected-name"
fi
cmp "$record/aparidrop.txt" "$work/expected-score" || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
cmp "$record/paridrop.txt" "$work/expected-name" || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
echo "third game: Alt+X ended it with score 0; the record is $(tr -d '\r\n' <"$record/paridrop.txt" | iconv -f CP1252 -t UTF-8) with $(tr -d '\r\n' <"$record/aparidrop.txt")"
echo "e2e passed"
