#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# A child ends a game and double-clicks the icon again while "Ciao a presto" shows, under Wine: the new
# launch shows its own name box beside the ending game's farewell and keeps it once that game has answered
# its last box and ended; the new game is the one a further launch finds, while the farewell shows and after:
# that launch ends with status 0 and no box of its own.
# Usage: with-desktop.sh launch_during_farewell.sh WINDOWS_BUILD_DIR WINE_PREFIX OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/win32/launches.sh
. "$here/launches.sh"
launch_test_begin "launch during farewell" win32-farewell-failure.png "$@"
rm -f "$out"/win32-farewell-*.png

start_game "$work/ending.log"
ending=$game_pid
play_to_window
xdotool key alt+x
wait_window '^Data ' 20 "$ending" || fail "Alt+X did not bring the farewell"
farewell=$WIN_ID
start_game "$work/during-farewell.log"
during=$game_pid
wait_window '^Vellatro$' 90 "$during" || fail "the launch during the farewell showed no name box"
name_box=$WIN_ID
[ "$(xdotool getwindowpid "$name_box")" = "$during" ] || fail "the name box is not the new launch's"
screenshot "$out/win32-farewell-1-name-box-beside-farewell.png"

# launch_reaches_new_game PLACE: a further launch ends with status 0 and no box of its own: it found the new
# game, whose window handled its call.
launch_reaches_new_game() {
  local status=0
  (cd "$exe_dir" && timeout 60 "$WINE64" vellatro.exe) >"$work/further.log" 2>&1 || status=$?
  [ "$status" -eq 0 ] || fail "a launch $1 ended with status $status"
  [ "$(xdotool search --onlyvisible --name '^Vellatro$' 2>/dev/null | wc -l)" -le 1 ] ||
    fail "a launch $1 showed a box of its own"
  kill -0 "$during" || fail "the new game ended after a launch $1"
}
# Already the game: a further launch, the farewell still open, reaches it rather than playing a third one.
launch_reaches_new_game "during the farewell"

# Back to the farewell, answered by a key; then any box the first game still shows (a congratulation when
# the prefix held no record yet), until it has ended.
wait_focus "$farewell" 10 || fail "the farewell never got the focus back"
xdotool key Return
deadline=$((SECONDS + 60))
while kill -0 "$ending" 2>/dev/null; do
  ((SECONDS < deadline)) || fail "the first game did not end after its farewell"
  if wait_window '^Vellatro$' 1 "$ending"; then
    [ "$(xdotool getwindowpid "$WIN_ID")" = "$ending" ] || fail "a box came from another game than the first"
    echo "the first game shows one more box: answered"
    wait_focus "$WIN_ID" 10 || fail "the first game's last box never got the focus"
    xdotool key Return
  fi
done
kill -0 "$during" || fail "the new launch ended with the first game"
xdotool search --onlyvisible --name '^Vellatro$' | grep -qx "$name_box" ||
  fail "the new launch's name box is not on screen after the first game ended"
screenshot "$out/win32-farewell-2-name-box-after-farewell.png"
echo "a launch during the farewell plays once the first game has ended"

# The first game's end took nothing from it: a later launch still reaches it.
launch_reaches_new_game "after the first game ended"
answer_start "$name_box" "$during" Bice 10
screenshot "$out/win32-farewell-3-new-game-window.png"
echo "the game started during the farewell answers later launches"
