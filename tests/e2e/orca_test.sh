#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a game with the Orca screen reader listening, as a child who cannot see the screen would: keys only,
# and after each key a check of what Orca said. Orca writes each utterance to its debug file as
# "SPEECH OUTPUT: '...'" before it hands it to a speech server, so no voice is needed. It must have said the
# name question, the number under the focus, the outcome and score of a wrong and of a right move, the number
# that takes the moved one's place, and the farewell.
# The game and Orca share a private session bus and accessibility bus (dbus-run-session, at-spi-bus-launcher).
# Usage: orca_test.sh PATH/TO/vellatro OUTPUT_DIR   (Orca's debug file, the logs and a screenshot go there)
set -euo pipefail
if [ -z "${VELLATRO_OWN_BUS:-}" ]; then
  for tool in dbus-run-session orca; do
    command -v "$tool" >/dev/null || { echo "orca: FAIL: $tool is missing: run scripts/install-deps.sh desktop-tests" >&2; exit 1; }
  done
  VELLATRO_OWN_BUS=1 exec dbus-run-session -- "$0" "$@"
fi
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

e2e_begin orca "$1" "$2" Xvfb openbox xdotool xprop xdpyinfo import script /usr/libexec/at-spi-bus-launcher
rm -f "$out"/orca.debug
speech="$work/orca.debug"
E2E_KEEP=("$speech")
e2e_on_fail() {
  if [ -s "$speech" ]; then
    echo "orca: what Orca said:" >&2
    utterances <"$speech" | sed 's/^/  /' >&2 || true
  fi
}

# What Orca has said since the last key, one utterance a line.
said_from=0
# The debug file's lines read: TIME - SPEECH OUTPUT: 'TEXT'{VOICE} (a space before the voice for keys).
utterances() { tr -d '\r' | sed -n "s/^.*SPEECH OUTPUT: '\(.*\)' *{.*}\$/\1/p"; }
said() { tail -n +"$((said_from + 1))" "$speech" 2>/dev/null | utterances; }
# Waits until Orca has said a line matching the regular expression (extended, whole line); sets HEARD.
HEARD=""
hear() {
  local regex=$1 deadline=$((SECONDS + ${2:-10}))
  while ((SECONDS < deadline)); do
    HEARD=$(said | grep -E -m 1 -x -- "$regex" || true)
    [ -n "$HEARD" ] && return 0
    sleep 0.1
  done
  return 1
}
# Presses keys; what Orca says from now on is what they made it say.
press() {
  said_from=$(wc -l <"$speech")
  xdotool key "$@"
}

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/data" "$work/prefs"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
say "X server on $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"

/usr/libexec/at-spi-bus-launcher --launch-immediately >"$work/at-spi.log" 2>&1 &
desktop_track "$!"
# No speech server is needed, nor a braille display: Orca's debug file holds what it would say. Orca writes
# that file in blocks unless it is a terminal: it is given one (script's), whose output is copied at once.
script -q -f -e -c "orca -d braille -u $work/prefs --debug-file /dev/stdout" "$speech" >/dev/null 2>&1 </dev/null &
desktop_track "$!"
hear 'Screen reader on\.' 30 || fail "Orca did not start (see orca.debug)"
say "Orca is on"

XDG_DATA_HOME="$work/data" QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1 QT_QPA_PLATFORM=xcb "$game" >"$work/game.log" 2>&1 &
game_pid=$!

hear 'Come ti chiami\? text\.' 30 || fail "Orca did not read the name question"
say "heard: $HEARD"
wait_window '^Vellatro$' 10 "$game_pid" || true
said_from=$(wc -l <"$speech")
xdotool type --delay 80 "Anna"
press Return
hear ' Anna vediamo se sei un vero campione  ' 10 || fail "Orca did not read the greeting"
say "heard: $HEARD"
press Return
hear 'Numeri da smistare\.' 15 || fail "Orca did not read the number list when the window showed"
say "heard: $HEARD"
hear 'Frecce su e giù: scegli il numero\..*' 5 || fail "Orca did not read the keys of the number list"

# --- A number under the focus ------------------------------------------------------------------------------
press Down
hear '[0-9]+\.' 5 || fail "Orca did not read the number Down made current"
number=${HEARD%.}
say "Down: Orca read $number"
screenshot "$out/1-number-read.png"

# --- A wrong move: the box, then the score once it has closed ---------------------------------------------
if ((number % 3 == 0)); then wrong=Left right=Right; else wrong=Right right=Left; fi
press "$wrong"
hear 'alert Hai perso 3 punti\.' 5 || fail "$wrong on $number: Orca did not read the wrong-move box"
hear 'Hai sbagliato\.' 5 || fail "Orca did not read the box's text"
say "$wrong on $number: heard the box"
press Return
hear "$number\\." 10 || fail "Orca did not read $number again when the box had closed"
hear 'Ora hai -3 punti\.' 10 || fail "Orca did not say the score after the wrong move"
say "heard $number again, and: $HEARD"

# --- The same number the right way: the number now in its place, then the outcome ---------------------------
press "$right"
hear 'Giusto, ora hai -2 punti\.' 10 || fail "$right on $number: Orca did not say the outcome"
say "$right on $number: heard: $HEARD"
hear '[0-9]+\.' 5 || fail "Orca did not read the number that took $number's place"
say "the next number: heard: $HEARD"
[ "${HEARD%.}" != "$number" ] || fail "Orca read $number again after it left the list"
# The outcome after the number: said first, the focus speech would cut it short.
first=$(said | grep -n -E -m 1 -x -e '[0-9]+\.' -e 'Giusto, ora hai -2 punti\.' || true)
[ "${first#*:}" = "$HEARD" ] || fail "Orca said the outcome before the number that took $number's place: $first"

# --- Exit by its access key and the farewell ---------------------------------------------------------------
press alt+x
hear 'Ciao a presto\. Ore [0-9]+\.' 10 || fail "Orca did not read the farewell"
say "Alt+X: heard: $HEARD"
press Return
hear 'Ok ho registrato il tuo record, C A M P I O N E"' 10 || fail "Orca did not read the congratulation"
press Return
desktop_until 10 sh -c "! kill -0 $game_pid" || fail "the game did not end after the last box"
wait "$game_pid" && status=0 || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status"
printf '%s\r\n' -2 | cmp - "$work/data/Vellatro/aparidrop.txt" || fail "the record is not -2"
say "PASS"
