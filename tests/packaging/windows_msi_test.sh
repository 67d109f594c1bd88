#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The Windows Installer packages as a school's administrator uses them. Both are built by
# packaging/windows-msi.sh and inspected with msitools (architecture, folders, files, upgrade rules); the
# 32-bit one goes no further, as this kernel runs no 32-bit programs. The 64-bit one is installed silently
# into a Wine prefix of its own: the files in Program Files, the Start-menu shortcut and the entry in the
# list of installed programs are checked, the game is started from the shortcut and played to its Exit with
# real X input, a newer version is installed over it (a major upgrade), and the uninstall takes the program
# away and leaves the player's record.
# Usage: with-desktop.sh windows_msi_test.sh SOURCE_DIR WINDOWS_BUILD_DIR OUTPUT_DIR
set -euo pipefail
src=$(realpath "$1")
builds=$(realpath "$2")
out=$(mkdir -p "$3" && realpath "$3")
work=$(mktemp -d /tmp/vellatro-msi.XXXXXX)
# A fresh prefix every run: the install must work on a computer that never saw the game.
# shellcheck source=tests/win32/wine-env.sh
. "$src/tests/win32/wine-env.sh" "$work/prefix"
# No menu entries of the installed shortcut on this machine's own desktop.
export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;winemenubuilder.exe=d"
# Wine links the profile's Desktop and Documents to $HOME: keep them inside the test's folder.
export HOME="$work/home"
mkdir -p "$HOME"
# shellcheck source=tests/desktop/desktop.sh
. "$src/tests/desktop/desktop.sh"

say() { echo "windows msi: $*"; }
fail() {
  echo "windows msi: FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then screenshot "$out/failure.png" 2>/dev/null || true; fi
  exit 1
}
for tool in wixl msiinfo msiextract file strings xdotool xwininfo import pulseaudio pactl parecord sox; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh packaging desktop-tests"
done
[ -n "${DISPLAY:-}" ] || fail "no display: run me through tests/win32/with-desktop.sh"

game_pid=""
cleanup() {
  if [ -n "$game_pid" ]; then kill "$game_pid" 2>/dev/null || true; fi
  wine_session_end
  desktop_stop
  cp "$work"/*.log "$work"/*.out "$work"/*.reg "$out"/ 2>/dev/null || true
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
rm -f "$out"/*.png "$out"/*.log "$out"/*.out "$out"/*.reg "$out"/*.wav
desktop_attach "$work"
# Every Wine process of the prefix plays into the null sink, whoever starts it.
sound_start "$work/sound" || fail "no sound server"

# --- The two packages ---------------------------------------------------------------------------------------
bash "$src/packaging/windows-msi.sh" "$builds" "$work/msi" >"$work/windows-msi.log" 2>&1 ||
  fail "windows-msi.sh: $(cat "$work/windows-msi.log")"
version=$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$builds/mingw64/CMakeCache.txt")
# msiinfo ends its lines with CR LF.
table() { msiinfo export "$1" "$2" | tr -d '\r'; }
property() { table "$1" Property | awk -F '\t' -v name="$2" '$1 == name { print $2 }'; }
row() { table "$1" "$2" | awk -F '\t' -v key="$3" '$1 == key'; }
listing() { find "$1" -mindepth 1 -printf '%f\n' | sort | tr '\n' ' '; }
declare -A upgrade_codes=()
# bits | template | program files folder | component attributes (256: 64-bit) | kind of the executable
while IFS='|' read -r bits template folder attributes kind; do
  msi="$work/msi/vellatro-${bits}bit.msi"
  [ -f "$msi" ] || fail "no $msi: $(cat "$work/windows-msi.log")"
  got=$(msiinfo suminfo "$msi" | sed -n 's/^Template: //p')
  [ "$got" = "$template" ] || fail "the ${bits}-bit package is for '$got', not '$template'"
  for name in ProductName:Vellatro ProductVersion:"$version" Manufacturer:"the Vellatro developers" ALLUSERS:1 \
    ARPPRODUCTICON:vellatro.ico; do
    got=$(property "$msi" "${name%%:*}")
    [ "$got" = "${name#*:}" ] || fail "the ${bits}-bit package's ${name%%:*} is '$got', not '${name#*:}'"
  done
  upgrade_codes[$bits]=$(property "$msi" UpgradeCode)
  [[ ${upgrade_codes[$bits]} =~ ^\{[0-9A-F-]{36}\}$ ]] || fail "the ${bits}-bit upgrade code is '${upgrade_codes[$bits]}'"
  # A major upgrade: older versions of the same upgrade code are found and removed, newer ones refuse.
  table "$msi" Upgrade | grep -qP "^\Q${upgrade_codes[$bits]}\E\t\t\Q$version\E\t.*WIX_UPGRADE_DETECTED$" ||
    fail "the ${bits}-bit package does not find older versions to replace"
  table "$msi" Upgrade | grep -qP "^\Q${upgrade_codes[$bits]}\E\t\Q$version\E\t.*WIX_DOWNGRADE_DETECTED$" ||
    fail "the ${bits}-bit package does not detect newer versions"
  table "$msi" LaunchCondition | grep -q '^NOT WIX_DOWNGRADE_DETECTED'$'\t' ||
    fail "the ${bits}-bit package would install over a newer version"
  table "$msi" InstallExecuteSequence | grep -q '^RemoveExistingProducts' ||
    fail "the ${bits}-bit package never removes the version it replaces"
  row "$msi" Directory INSTALLDIR | grep -qP "^INSTALLDIR\t$folder\tVellatro$" ||
    fail "the ${bits}-bit package does not install in $folder\\Vellatro: $(row "$msi" Directory INSTALLDIR)"
  [ "$(row "$msi" Component Program | cut -f 4)" = "$attributes" ] ||
    fail "the ${bits}-bit component has attributes $(row "$msi" Component Program | cut -f 4), not $attributes"
  row "$msi" Shortcut StartMenuShortcut | grep -qP "^StartMenuShortcut\tProgramMenuFolder\tVellatro\t" ||
    fail "the ${bits}-bit package has no Start-menu shortcut 'Vellatro'"
  # The files inside, as the installer will write them.
  rm -rf "$work/extracted"
  msiextract -C "$work/extracted" "$msi" >/dev/null
  # msiextract names the 32-bit Program Files only: the folder's place is checked in the table above.
  inside=$(find "$work/extracted" -type d -name Vellatro)
  folder_files=$(listing "$inside")
  [ "$folder_files" = "LICENSE.txt esplosi.wav laser.wav vellatro.exe " ] ||
    fail "the ${bits}-bit package holds $folder_files"
  cmp -s "$builds/mingw$bits/vellatro.exe" "$inside/vellatro.exe" ||
    fail "the ${bits}-bit package's vellatro.exe is not the mingw$bits build"
  got=$(file -b "$inside/vellatro.exe" | cut -d, -f1)
  [ "$got" = "$kind" ] || fail "the ${bits}-bit package's executable is $got"
  # The executable's own version resource says the package's version and who made it.
  strings -el "$inside/vellatro.exe" >"$work/strings.txt"
  for name in FileVersion:"$version" ProductVersion:"$version" CompanyName:"the Vellatro developers"; do
    got=$(grep -A1 -x "${name%%:*}" "$work/strings.txt" | sed -n 2p)
    [ "$got" = "${name#*:}" ] || fail "the ${bits}-bit executable's ${name%%:*} is '$got', not '${name#*:}'"
  done
  grep -A2 -x LegalCopyright "$work/strings.txt" | grep -qx ' 2026 the Vellatro developers. GNU GPL version 3 or later.' ||
    fail "the ${bits}-bit executable has no copyright line: $(grep -A2 -x LegalCopyright "$work/strings.txt")"
  say "vellatro-${bits}bit.msi: $template, version $version, upgrade code ${upgrade_codes[$bits]}, $folder\\Vellatro: $folder_files"
done <<'EOF'
64|x64;1033|ProgramFiles64Folder|256|PE32+ executable (GUI) x86-64
32|Intel;1033|ProgramFilesFolder|0|PE32 executable (GUI) Intel 80386
EOF
[ "${upgrade_codes[64]}" != "${upgrade_codes[32]}" ] || fail "both architectures share one upgrade code"

# --- A silent install into a fresh prefix ----------------------------------------------------------------------
start=$(date +%s)
DISPLAY='' "$WINE64" wineboot -i >"$work/wineboot.log" 2>&1
wine_session_end
say "fresh Wine prefix in $(($(date +%s) - start)) s"
wine_session_begin
msiexec() {  # log name, arguments...
  local log=$1
  shift
  "$WINE64" msiexec "$@" /qn /l*v "$("$WINE64" winepath -w "$work/$log")" >"$work/$log.out" 2>&1
}
windows_path() { "$WINE64" winepath -w "$1" 2>/dev/null; }
msi64=$(windows_path "$work/msi/vellatro-64bit.msi")
msiexec install.log /i "$msi64" || fail "msiexec /i vellatro-64bit.msi /qn failed (see install.log)"

program_files="$WINEPREFIX/drive_c/Program Files/Vellatro"
# reg ends its lines with CR LF.
installed_programs() {
  "$WINE64" reg query 'HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall' /s 2>&1 | tr -d '\r' >"$work/uninstall.reg"
}
check_installed() {  # version
  [ -d "$program_files" ] || fail "nothing in Program Files\\Vellatro"
  [ ! -e "$WINEPREFIX/drive_c/Program Files (x86)/Vellatro" ] || fail "the 64-bit game went to Program Files (x86)"
  [ "$(listing "$program_files")" = "LICENSE.txt esplosi.wav laser.wav vellatro.exe " ] ||
    fail "Program Files\\Vellatro holds $(listing "$program_files")"
  cmp -s "$builds/mingw64/vellatro.exe" "$program_files/vellatro.exe" || fail "the installed vellatro.exe differs"
  cmp -s "$src/assets/laser.wav" "$program_files/laser.wav" || fail "the installed laser.wav differs"
  cmp -s "$src/assets/esplosi.wav" "$program_files/esplosi.wav" || fail "the installed esplosi.wav differs"
  sed 's/\r$//' "$program_files/LICENSE.txt" | cmp -s - "$src/LICENSE" || fail "the installed LICENSE.txt differs"
  # The list of installed programs: one Vellatro, this version, our publisher and icon.
  installed_programs
  entries=$(grep -c 'DisplayName *REG_SZ *Vellatro$' "$work/uninstall.reg" || true)
  [ "$entries" = 1 ] || fail "$entries entries named Vellatro among the installed programs"
  entry=$(awk '/^HKEY/ { key = $0 } /DisplayName *REG_SZ *Vellatro$/ { print key }' "$work/uninstall.reg")
  value() { "$WINE64" reg query "$entry" /v "$1" 2>/dev/null | sed -n "s/^ *$1 *REG_[A-Z_]* *//p" | tr -d '\r'; }
  [ "$(value DisplayVersion)" = "$1" ] || fail "the installed programs list version '$(value DisplayVersion)'"
  [ "$(value Publisher)" = "the Vellatro developers" ] || fail "the publisher is '$(value Publisher)'"
  product=${entry##*\\}
  icon="$WINEPREFIX/drive_c/windows/Installer/$product/vellatro.ico"
  cmp -s "$src/assets/win32/cubes.ico" "$icon" || fail "the installed programs list shows no Vellatro icon ($icon)"
  # The Start menu: Wine puts a per-machine package's shortcuts in the user's menu, Windows in the common one.
  # find fails when msiexec removes its temporary files while it walks: the count below is the check.
  shortcut=$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Vellatro.lnk' 2>/dev/null || true)
  [ "$(grep -c . <<<"$shortcut")" = 1 ] || fail "Start-menu shortcuts: '$shortcut'"
  say "installed $1: Program Files\\Vellatro with 4 files; '$(value DisplayName)' $(value DisplayVersion) by" \
    "$(value Publisher) with its icon in the installed programs; shortcut ${shortcut#"$WINEPREFIX/drive_c/"}"
}
check_installed "$version"

# --- Started from the Start menu and played to its Exit ------------------------------------------------------------
roaming=$(find "$WINEPREFIX/drive_c/users" -mindepth 3 -maxdepth 3 -path '*/AppData/Roaming' ! -path '*/Public/*' |
  head -n 1)
record="$roaming/Vellatro"
[ ! -e "$record" ] || fail "a record exists before the first game"
# start opens the shortcut as the shell does: the installer's shell starts the game apart from start.exe,
# which returns at once, so the game is known by its windows' process.
(cd "$work" && "$WINE64" start /unix "$shortcut") >"$work/start.log" 2>&1 || fail "start $shortcut: $(cat "$work/start.log")"
wait_window '^Vellatro$' 90 || fail "the name box did not appear"
name_box=$WIN_ID
game_pid=$(xdotool getwindowpid "$name_box")
grep -qi 'Program Files.Vellatro.vellatro\.exe' "/proc/$game_pid/cmdline" ||
  fail "the name box belongs to $(tr '\0' ' ' <"/proc/$game_pid/cmdline")"
screenshot "$out/1-name-box.png"
wait_focus "$name_box" || fail "the name box never got the focus"
xdotool type --delay 80 Ugo
xdotool key Return
wait_gone "$name_box" 10 || fail "the name box did not close"
wait_window '^Vellatro$' 20 "$game_pid" || fail "the greeting did not appear"
wait_focus "$WIN_ID" || fail "the greeting never got the focus"
xdotool key Return
wait_window '^Drag&Drop- Vellatro$' 20 "$game_pid" || fail "the main window did not appear"
window=$WIN_ID
sleep 1.5  # the first paint
# What the game plays from here on is recorded: only the sounds installed beside it can be heard.
sound_record "$out/drop.wav"

# The controls lie in the 600 pixels above the client area's bottom edge.
geometry=$(xwininfo -id "$window")
wx=$(awk '/Absolute upper-left X/ {print $NF}' <<<"$geometry")
wy=$(awk '/Absolute upper-left Y/ {print $NF}' <<<"$geometry")
wh=$(awk '/Height:/ {print $NF}' <<<"$geometry")
cx=$wx cy=$((wy + wh - 600))
screenshot "$out/2-window.png"
pixel_is $((cx + 200)) $((cy + 440)) '#80FFFF' || fail "no number list: $(pixel $((cx + 200)) $((cy + 440)))"

# One number onto the divisible list: right plays the laser, wrong opens a box and plays the explosion.
x0=$((cx + 252)) y0=$((cy + 102)) x1=$((cx + 530)) y1=$((cy + 136))
xdotool mousemove "$x0" "$y0" sleep 0.3 mousedown 1 sleep 0.2
for step in 1 2 3 4 5 6; do
  xdotool mousemove $((x0 + (x1 - x0) * step / 6)) $((y0 + (y1 - y0) * step / 6)) sleep 0.05
done
xdotool sleep 0.2 mouseup 1
if wait_window '^Hai perso 3 punti$' 3 "$game_pid"; then
  sound=esplosi.wav score=-3
  wait_focus "$WIN_ID" || fail "the wrong-drop box never got the focus"
  xdotool key Return
  wait_gone "$WIN_ID" 10 || fail "the wrong-drop box did not close"
else
  sound=laser.wav score=1
fi
sleep 1.5  # the explosion lasts about 0.8 s
sound_record_stop
peak=$(sox "$out/drop.wav" -n stat 2>&1 | awk '/^Maximum amplitude/ { print $3 }')
awk -v peak="$peak" 'BEGIN { exit !(peak > 0.3) }' || fail "the drop was not heard: peak $peak in drop.wav"

# Exit, pressed with the mouse: the farewell, then the congratulation (a first game beats the empty record).
exit_x=$((cx + 515)) exit_y=$((cy + 20))  # the orange beside its picture
pixel_is "$exit_x" "$exit_y" '#FFC080' || fail "no Exit button at $exit_x,$exit_y: $(pixel "$exit_x" "$exit_y")"
xdotool mousemove "$exit_x" "$exit_y" sleep 0.2 click 1
wait_window '^Data [0-9]' 20 "$game_pid" || fail "no farewell box after Exit"
screenshot "$out/3-farewell.png"
wait_focus "$WIN_ID" || fail "the farewell box never got the focus"
xdotool key Return
wait_window '^Vellatro$' 20 "$game_pid" || fail "no congratulation box"
wait_focus "$WIN_ID" || fail "the congratulation box never got the focus"
xdotool key Return
deadline=$((SECONDS + 30))
while kill -0 "$game_pid" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the game did not end after its Exit"
  sleep 0.2
done
game_pid=""
[ "$(cat "$record/aparidrop.txt")" = "$score"$'\r' ] || fail "aparidrop.txt: $(od -c "$record/aparidrop.txt")"
[ "$(cat "$record/paridrop.txt")" = $'Ugo\r' ] || fail "paridrop.txt: $(od -c "$record/paridrop.txt")"
say "played from the shortcut: the drop sounded ($sound, peak $peak), Exit, farewell and congratulation;" \
  "the record holds Ugo with $score"
cp "$record/aparidrop.txt" "$record/paridrop.txt" "$work/"

# --- A newer version replaces it ----------------------------------------------------------------------------------
# The same executables as a later version's builds: only the version the package is made with differs.
next="${version%.*}.$((${version##*.} + 1))"
for bits in 64 32; do
  mkdir -p "$work/next/mingw$bits"
  cp "$builds/mingw$bits/vellatro.exe" "$work/next/mingw$bits/"
  echo "CMAKE_PROJECT_VERSION:STATIC=$next" >"$work/next/mingw$bits/CMakeCache.txt"
done
bash "$src/packaging/windows-msi.sh" "$work/next" "$work/msi-next" >"$work/windows-msi-next.log" 2>&1 ||
  fail "windows-msi.sh for $next: $(cat "$work/windows-msi-next.log")"
[ "$(property "$work/msi-next/vellatro-64bit.msi" UpgradeCode)" = "${upgrade_codes[64]}" ] ||
  fail "version $next has another upgrade code"
msiexec upgrade.log /i "$(windows_path "$work/msi-next/vellatro-64bit.msi")" ||
  fail "msiexec /i of version $next failed (see upgrade.log)"
check_installed "$next"
# And the older package now refuses to go over the newer one, by its launch condition.
if msiexec downgrade.log /i "$msi64"; then fail "version $version installed over $next"; fi
grep -aq 'LaunchConditions\. Return value [^1]' "$work/downgrade.log" ||
  fail "version $version failed to install over $next for another reason than its launch condition"
check_installed "$next"
say "version $next replaced $version; $version then refused to install over it"

# --- The uninstall -----------------------------------------------------------------------------------------------
msiexec uninstall.log /x "$(windows_path "$work/msi-next/vellatro-64bit.msi")" ||
  fail "msiexec /x failed (see uninstall.log)"
[ ! -e "$program_files" ] || fail "Program Files\\Vellatro is still there: $(listing "$program_files")"
[ -z "$(find "$WINEPREFIX/drive_c" -path '*/Start Menu/Programs/Vellatro.lnk' 2>/dev/null)" ] ||
  fail "the Start-menu shortcut is still there"
installed_programs
if grep -q 'DisplayName *REG_SZ *Vellatro' "$work/uninstall.reg"; then fail "Vellatro is still among the installed programs"; fi
cmp -s "$work/aparidrop.txt" "$record/aparidrop.txt" || fail "the uninstall changed or removed aparidrop.txt"
cmp -s "$work/paridrop.txt" "$record/paridrop.txt" || fail "the uninstall changed or removed paridrop.txt"
say "uninstalled: Program Files\\Vellatro, the shortcut and the entry are gone; the record in %APPDATA%\\Vellatro stays"
say "PASS"
