#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows zip as a teacher gets it: it holds exactly the Vellatro folder's six files, each executable
# is the right kind, the read-me carries what Notepad needs to show its accents, the licence is our LICENSE.
# Unpacked elsewhere, the 64-bit executable starts under Wine from another working folder: the name box and
# the greeting are answered, a number is dropped on a list and the sound of that drop is opened from the
# unpacked folder (its file opens are traced), and the window's close key ends it cleanly.
# Usage: with-desktop.sh windows_zip_test.sh SOURCE_DIR WINDOWS_BUILD_DIR WINE_PREFIX OUTPUT_DIR
set -euo pipefail
src=$(realpath "$1")
builds=$(realpath "$2")
prefix=$3
out=$(mkdir -p "$4" && realpath "$4")
# shellcheck source=tests/win32/wine-env.sh
. "$src/tests/win32/wine-env.sh" "$prefix"
# shellcheck source=tests/desktop/desktop.sh
. "$src/tests/desktop/desktop.sh"

say() { echo "windows zip: $*"; }
fail() {
  echo "windows zip: FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then screenshot "$out/failure.png" 2>/dev/null || true; fi
  exit 1
}
for tool in zip unzip file strace xdotool xwininfo import iconv; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh packaging desktop-tests"
done
[ -n "${DISPLAY:-}" ] || fail "no display: run me through tests/win32/with-desktop.sh"

work=$(mktemp -d /tmp/vellatro-zip.XXXXXX)
game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  wine_session_end
  desktop_stop
  cp "$work"/*.log "$work"/*.trace "$out"/ 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
desktop_attach "$work"

# --- The zip --------------------------------------------------------------------------------------------
zip_file="$out/vellatro-windows.zip"
bash "$src/packaging/windows-zip.sh" "$builds" "$zip_file" >"$work/windows-zip.log" 2>&1 ||
  fail "windows-zip.sh: $(cat "$work/windows-zip.log")"
unzip -Z1 "$zip_file" | sort >"$work/listing.txt"
printf '%s\n' Vellatro/LEGGIMI.txt Vellatro/LICENSE.txt Vellatro/esplosi.wav Vellatro/laser.wav \
  Vellatro/vellatro-32bit.exe Vellatro/vellatro-64bit.exe | sort >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/listing.txt" || fail "the zip holds other entries than the six files"
say "the zip holds exactly: $(tr '\n' ' ' <"$work/listing.txt")"

unpacked="$work/unpacked"
unzip -q "$zip_file" -d "$unpacked"
folder="$unpacked/Vellatro"
kind() { file -b "$1" | cut -d, -f1; }
[ "$(kind "$folder/vellatro-64bit.exe")" = "PE32+ executable (GUI) x86-64" ] ||
  fail "vellatro-64bit.exe is $(kind "$folder/vellatro-64bit.exe")"
[ "$(kind "$folder/vellatro-32bit.exe")" = "PE32 executable (GUI) Intel 80386" ] ||
  fail "vellatro-32bit.exe is $(kind "$folder/vellatro-32bit.exe")"
cmp "$src/assets/laser.wav" "$folder/laser.wav" || fail "laser.wav differs from the game's"
cmp "$src/assets/esplosi.wav" "$folder/esplosi.wav" || fail "esplosi.wav differs from the game's"

readme="$folder/LEGGIMI.txt"
[ "$(head -c 3 "$readme" | od -An -tx1 | tr -d ' ')" = efbbbf ] || fail "LEGGIMI.txt has no UTF-8 byte order mark"
iconv -f UTF-8 -t UTF-8 "$readme" >/dev/null || fail "LEGGIMI.txt is not UTF-8"
[ "$(grep -c $'\r$' "$readme")" -eq "$(wc -l <"$readme")" ] || fail "LEGGIMI.txt has lines not ended by CR LF"
for named in vellatro-64bit.exe vellatro-32bit.exe laser.wav esplosi.wav '%APPDATA%\Vellatro' LICENSE.txt \
  'GNU General Public License'; do
  grep -qF "$named" "$readme" || fail "LEGGIMI.txt does not name $named"
done
# Notepad on older Windows shows a file with bare line feeds as one long line.
license="$folder/LICENSE.txt"
[ "$(grep -c $'\r$' "$license")" -eq "$(wc -l <"$license")" ] || fail "LICENSE.txt has lines not ended by CR LF"
sed 's/\r$//' "$license" | cmp -s - "$src/LICENSE" || fail "LICENSE.txt is not the text of LICENSE"

# --- The 64-bit executable under Wine ---------------------------------------------------------------------
find_window() { wait_window "$1" "$2" "$game_pid"; }  # title pattern, seconds; sets WIN_ID
focus() { wait_focus "$1" 10 || fail "window $1 never got the focus"; }

wine_session_begin
# From another working folder: the executable must find its sounds by where it lies, not where it is run.
(cd "$work" && exec strace -f -qq --seccomp-bpf -e trace=open,openat -e status=successful \
  -o "$work/opened.trace" "$WINE64" "$folder/vellatro-64bit.exe") >"$work/game.log" 2>&1 &
game_pid=$!

find_window '^Vellatro$' 90 || fail "the name box did not appear"
name_box=$WIN_ID
say "the name box appeared"
screenshot "$out/1-name-box.png"
focus "$name_box"
xdotool type --delay 80 Ugo
xdotool key Return
wait_gone "$name_box" 10 || fail "the name box did not close"
find_window '^Vellatro$' 20 || fail "the greeting did not appear"
greeting=$WIN_ID
focus "$greeting"
xdotool key Return
find_window '^Drag&Drop- Vellatro$' 20 || fail "the main window did not appear"
window=$WIN_ID
sleep 1.5  # the first paint

# The controls lie in the 600 pixels above the client area's bottom edge, as in the Qt window.
geometry=$(xwininfo -id "$window")
wx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
wy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
wh=$(awk '/Height:/ {print $NF}' <<<"$geometry")
cx=$wx cy=$((wy + wh - 600))
screenshot "$out/2-window.png"
[ "$(pixel $((cx + 200)) $((cy + 440)))" = '#80FFFF' ] ||
  fail "no number list at $((cx + 200)),$((cy + 440)): $(pixel $((cx + 200)) $((cy + 440)))"
[ "$(pixel $((cx + 530)) $((cy + 136)))" = '#8080FF' ] ||
  fail "no divisible list at $((cx + 530)),$((cy + 136)): $(pixel $((cx + 530)) $((cy + 136)))"

# The top number onto the divisible list: right sounds the laser, wrong opens a box and explodes.
x0=$((cx + 252)) y0=$((cy + 102)) x1=$((cx + 530)) y1=$((cy + 136))
xdotool mousemove "$x0" "$y0" sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((x0 + (x1 - x0) * step / 6)) $((y0 + (y1 - y0) * step / 6)) sleep 0.05
done
xdotool sleep 0.2 mouseup 1
if find_window '^Hai perso 3 punti$' 3; then
  sound=esplosi.wav
  focus "$WIN_ID"
  xdotool key Return
  wait_gone "$WIN_ID" 10 || fail "the wrong-drop box did not close"
else
  sound=laser.wav
fi
say "the drop sounds $sound"
sleep 1  # the sound is opened by a thread of its own

focus "$window"
xdotool key alt+F4
deadline=$((SECONDS + 30))
while kill -0 "$game_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the game did not end on the close key"
  if xdotool search --onlyvisible --name '^Data ' >/dev/null 2>&1; then fail "the close key showed the farewell"; fi
  sleep 0.2
done
status=0
wait "$game_pid" || status=$?
game_pid=""
[ "$status" -eq 0 ] || fail "the game ended with status $status: $(tail -n 5 "$work/game.log")"
say "closed with status 0"

# Wine opens files through its drive links (dosdevices/z:): compare the files themselves.
{ grep -o '"[^"]*\.wav"' "$work/opened.trace" || true; } | tr -d '"' | sort -u | xargs -r -d '\n' realpath -e \
  >"$work/sounds-opened.txt"
say "sounds opened: $(tr '\n' ' ' <"$work/sounds-opened.txt")"
grep -qxF "$(realpath "$folder/$sound")" "$work/sounds-opened.txt" || fail "$sound was not opened from $folder"
say "PASS"
