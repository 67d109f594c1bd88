#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a whole game of the 64-bit vellatro.exe under Wine with the keyboard alone: the name typed, the
# greeting answered with Return, the numbers chosen with the arrows and sent right or left, the wrong-move box
# answered with Return, Exit by Alt+X and the last boxes by Return. No mouse event is made: the X server's own
# report of input is kept and checked for none. The laser and the explosion are heard in the recording of a
# null sink, and the record files' bytes are checked.
# Usage: with-desktop.sh keyboard_e2e.sh WINDOWS_BUILD_DIR WINE_PREFIX OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/desktop/desktop.sh
. "$here/../desktop/desktop.sh"
# shellcheck source=tests/desktop/keys.sh
. "$here/../desktop/keys.sh"
exe_dir=$(cd "$1" && pwd)
# shellcheck source=tests/win32/wine-env.sh
. "$here/wine-env.sh" "$2"
out=$(mkdir -p "$3" && realpath "$3")
rm -f "$out"/win32-keys-*.png "$out"/win32-keys-sound.wav
work=$(mktemp -d)
game_pid=""

say() { echo "win32 keys: $*"; }

cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  wine_session_end
  desktop_stop
  cp "$work"/*.log "$out"/ 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT

fail() {
  echo "win32 keys: FAIL: $*" >&2
  screenshot "$out/win32-keys-failure.png" 2>/dev/null && echo "screen at failure: $out/win32-keys-failure.png" >&2
  exit 1
}

[ -n "${DISPLAY:-}" ] || fail "no display: run me through with-desktop.sh"
for tool in xdotool xprop xinput pulseaudio pactl parecord sox import; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh desktop-tests"
done

find_window() { wait_window "$1" "$2" "$game_pid"; }

# The window manager must have given the window the keys by itself: nobody here may click or ask for it.
has_focus() { [ "$(xdotool getactivewindow 2>/dev/null)" = "$1" ]; }

# Return on a box's default button, once the box has the keys; then it must close.
answer() {
  local id=$1
  desktop_until 10 has_focus "$id" || fail "box $id never got the keys"
  xdotool key Return
  wait_gone "$id" 10 || fail "box $id did not close on Return"
}

desktop_attach "$work"
# Before Wine starts: its sound driver takes the server from the environment.
sound_start "$work" || fail "no sound server"
wine_session_begin
sound_record "$out/win32-keys-sound.wav"
# Every input event the X server hands out, as it reports them: the check that no mouse was used.
xinput test-xi2 --root >"$work/input.log" 2>&1 &
desktop_track "$!"

# Wine names the profile after the user running it.
roaming=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
  head -n 1)
[ -n "$roaming" ] || fail "no user profile in $WINEPREFIX"
record="$roaming/Vellatro"
rm -rf "$record"

(cd "$exe_dir" && exec "$WINE64" vellatro.exe) >"$work/game.log" 2>&1 &
game_pid=$!

find_window '^Vellatro$' 90 || fail "the name box did not appear"
name_box=$WIN_ID
desktop_until 10 has_focus "$name_box" || fail "the name box never got the keys"
player="Luca Bianchi"
xdotool type --delay 80 "$player"
xdotool key Return
wait_gone "$name_box" 10 || fail "the name box did not close"
find_window '^Vellatro$' 20 || fail "the greeting did not appear"
answer "$WIN_ID"

# --- The window: active at once, the keys on the number list ---------------------------------------------
find_window '^Drag&Drop- Vellatro$' 20 || fail "the main window did not appear"
window=$WIN_ID
desktop_until 10 has_focus "$window" ||
  fail "the window is not active: the active one is $(xprop -root _NET_ACTIVE_WINDOW)"
sleep 1.5 # let the first paint finish
xdotool key Down
sleep 0.5
screenshot "$out/win32-keys-1-first-number-current.png"
say "the window is active; Down pressed (screenshot: win32-keys-1-first-number-current.png)"

# --- Moves ----------------------------------------------------------------------------------------------
play_by_keys "win32-keys-"

# --- Exit by its access key -----------------------------------------------------------------------------
xdotool key alt+x
find_window '^Data ' 10 || fail "Alt+X did not bring the farewell"
answer "$WIN_ID"
find_window '^Vellatro$' 10 || fail "the congratulation did not appear on a first run"
answer "$WIN_ID"
deadline=$((SECONDS + 15))
while kill -0 "$game_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the game did not end after the last box"
  sleep 0.2
done
game_pid=""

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
sleep 1 # the last sound has ended long since; let the recording catch up
sound_record_stop
bursts=$(sound_bursts "$out/win32-keys-sound.wav")
say "bursts of sound (kind, start, length, peak):"
while read -r line; do say "  $line"; done <<<"$bursts"
expected="${heard[*]}"
got=$(echo "$bursts" | awk '{ printf "%s%s", sep, $1; sep = " " }')
[ "$got" = "$expected" ] || fail "heard \"$got\", expected \"$expected\""
say "PASS"
