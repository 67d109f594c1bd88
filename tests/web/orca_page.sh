#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Plays the page by keys alone in Debian's Chromium with the Orca screen reader listening, as a child who
# cannot see the screen would, and checks what Orca said (tests/e2e/orca_lib.sh): the name question, a number,
# a wrong move's box, a right move's outcome with the score, the farewell and the congratulation. The store
# holds a worse record than the game makes, so the congratulation comes. Chromium, the page's server on
# 127.0.0.1 and Orca share a private session bus and accessibility bus on their own X server.
# Usage: orca_page.sh [PAGE_DIR [OUTPUT_DIR]]   (default build/web and build/web-orca; Orca's debug file, the
# logs and a screenshot go to OUTPUT_DIR)
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# shellcheck source=tests/e2e/orca_lib.sh
. "$top/tests/e2e/orca_lib.sh"
orca_own_bus "$0" "$@"
# shellcheck source=tests/desktop/desktop.sh
. "$top/tests/desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$top/tests/e2e/e2e_lib.sh"

page_dir=${1:-$top/build/web}
[ -f "$page_dir/index.html" ] || { echo "orca-page: FAIL: no page in $page_dir: run scripts/build-web.sh" >&2; exit 1; }
e2e_begin orca-page "$page_dir" "${2:-$top/build/web-orca}" Xvfb openbox xdotool xprop xdpyinfo import script \
  /usr/libexec/at-spi-bus-launcher node /usr/bin/chromium

mkdir -p "$work/home" "$work/config" "$work/runtime" "$work/profile" "$work/site"
chmod 700 "$work/runtime"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_RUNTIME_DIR="$work/runtime"
desktop_start "$work" 1280x1024x24 96 || fail "no desktop"
say "X server on $DISPLAY, session bus $DBUS_SESSION_BUS_ADDRESS"
orca_start

# The page's files, and beside them a page that stores a record of -5 (the game's own file texts) and goes on
# to the game: same origin, same storage.
for file in "$game"/*; do ln -s "$file" "$work/site/"; done
cat >"$work/site/record.html" <<'EOF'
<!DOCTYPE html>
<meta charset="utf-8">
<script>
localStorage.setItem("aparidrop.txt", "-5\r\n");
localStorage.setItem("paridrop.txt", "Bruno\r\n");
location.replace("index.html");
</script>
EOF
node "$top/tests/web/server.mjs" "$work/site" >"$work/url" 2>"$work/server.log" &
desktop_track "$!"
desktop_until 15 test -s "$work/url" || fail "the server did not start: $(cat "$work/server.log")"
url=$(head -n 1 "$work/url")
say "the page at $url"

chromium_args=(--force-renderer-accessibility --user-data-dir="$work/profile" --no-first-run
  --disable-background-networking --disable-component-update --disable-sync --password-store=basic
  "--window-position=0,0" "--window-size=1280,1024")
[ "$(id -u)" -ne 0 ] || chromium_args+=(--no-sandbox)
ACCESSIBILITY_ENABLED=1 /usr/bin/chromium "${chromium_args[@]}" "${url}record.html" >"$work/chromium.log" 2>&1 &
game_pid=$!

# A box not spoken is noted and the game goes on, so that one run tells every box Orca left unsaid.
missed=()
expect() {
  local regex=$1 what=$2
  if hear "$regex" "${3:-10}"; then say "heard: $HEARD"; else missed+=("$what"); say "MISSED: $what"; fi
}

hear 'Come ti chiami\? entry\.' 60 || fail "Orca did not read the name question"
say "heard: $HEARD"
wait_window 'Vellatro' 10 "$game_pid" || fail "no Chromium window with the page"
wait_focus "$WIN_ID" 10 || fail "Chromium's window has no focus"
said_from=$(wc -l <"$speech")
xdotool type --delay 80 "Anna"
press Return
expect 'Vellatro\.' "the greeting's title"
expect ' Anna vediamo se sei un vero campione  ' "the greeting's text"
press Return
hear 'Numeri da smistare\.' 15 || fail "Orca did not read the number list when the window showed"
say "heard: $HEARD"

# --- A number under the focus ------------------------------------------------------------------------------
press Down
hear '[0-9]+\.' 5 || fail "Orca did not read the number Down made current"
number=${HEARD%.}
say "Down: Orca read $number"
screenshot "$out/1-number-read.png"

# --- A wrong move: its box, then the score once it has closed ----------------------------------------------
if ((number % 3 == 0)); then wrong=Left right=Right; else wrong=Right right=Left; fi
press "$wrong"
expect 'Hai perso 3 punti\.' "the wrong-move box's title ($wrong on $number)"
expect 'Hai sbagliato\.' "the wrong-move box's text"
press Return
hear 'Ora hai -3 punti' 10 || fail "Orca did not say the score after the wrong move"
say "heard: $HEARD"

# --- The same number the right way: the outcome with the score ---------------------------------------------
press "$right"
hear 'Giusto, ora hai -2 punti' 10 || fail "$right on $number: Orca did not say the outcome"
say "$right on $number: heard: $HEARD"

# --- Exit by its access key: the farewell, then the congratulation on beating -5 ---------------------------
press alt+x
expect 'Data [0-9./-]+\.' "the farewell's title"
expect 'Ciao a presto\. Ore [0-9]+\.' "the farewell's text"
screenshot "$out/2-farewell.png"
press Return
expect 'Vellatro\.' "the congratulation's title"
expect 'Ok ho registrato il tuo record, C A M P I O N E"' "the congratulation's text"
press Return
hear 'Gioca ancora push button\.' 10 || fail "Orca did not read \"Gioca ancora\" once the game had ended"
say "heard: $HEARD"
((${#missed[@]} == 0)) || fail "Orca did not say: $(printf '%s; ' "${missed[@]}")"
say "PASS"
