#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays a game with the Orca screen reader listening, as a child who cannot see the screen would: keys only,
# and after each key a check of what Orca said (tests/e2e/orca_lib.sh). It must have said the
# name question, the number under the focus, the outcome and score of a wrong and of a right move, the number
# that takes the moved one's place, and the farewell.
# The game and Orca share a private session bus and accessibility bus (dbus-run-session, at-spi-bus-launcher).
# Usage: orca_test.sh PATH/TO/vellatro OUTPUT_DIR   (Orca's debug file, the logs and a screenshot go there)
set -euo pipefail
# shellcheck source=tests/e2e/orca_lib.sh
. "$(dirname "$0")/orca_lib.sh"
orca_own_bus "$0" "$@"
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

e2e_begin orca "$1" "$2" Xvfb openbox xdotool xprop xdpyinfo import script /usr/libexec/at-spi-bus-launcher

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/data"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
say "X server on $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"
orca_start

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
