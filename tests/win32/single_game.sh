#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# One game per logon session under Wine, as a child who double-clicks twice: a second launch of vellatro.exe
# while a game runs ends at once with status 0 and no box of its own, once the running game's window has
# handled its call, and that window comes to the top of the stack (Wine 8 hands a program's activation of its
# own window to the window manager only as a raise, so openbox leaves the focus where it was; on Windows the
# window takes the foreground); a launch after the first game was killed with SIGKILL starts normally; a
# launch beside a game stopped with SIGSTOP, which cannot answer, plays.
# Usage: with-desktop.sh single_game.sh WINDOWS_BUILD_DIR WINE_PREFIX OUTPUT_DIR
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=tests/win32/launches.sh
. "$here/launches.sh"
launch_test_begin "single game" win32-single-failure.png "$@"

start_game "$work/first.log"
first=$game_pid
play_to_window
# Another program takes the focus, as a child's other click would.
xmessage -center "un altro programma" &
pids+=($!)
wait_window '^xmessage$' 10 "$!" || fail "the other program's window did not appear"
desktop_until 5 active_is "$WIN_ID" || fail "the other program never became active"
desktop_until 5 on_top "$WIN_ID" || fail "the other program never came on top"

started=$(now_us)
status=0
(cd "$exe_dir" && timeout 60 "$WINE64" vellatro.exe) >"$work/second.log" 2>&1 || status=$?
took_ms=$((($(now_us) - started) / 1000))
echo "second launch ended with status $status after $took_ms ms"
[ "$status" -eq 0 ] || fail "the second launch ended with status $status"
if [ "$(xdotool search --onlyvisible --name '^Vellatro$' 2>/dev/null | wc -l)" -gt 0 ]; then
  fail "the second launch showed a box of its own"
fi
desktop_until 10 on_top "$main" || fail "the running game's window did not come to the top: $(topmost)"
screenshot "$out/win32-single-brought-forward.png"
kill -0 "$first" || fail "the first game ended"

# --- the first game killed: the next launch plays ---
kill -9 "$first"
wait "$first" 2>/dev/null || true
start_game "$work/after-kill.log"
play_to_window
screenshot "$out/win32-single-after-kill.png"
echo "a launch after SIGKILL plays"

# --- a game that cannot answer (stopped with SIGSTOP): a second launch plays beside it ---
stopped=$game_pid
kill -STOP "$stopped"
start_game "$work/beside-stopped.log"
wait_window '^Vellatro$' 90 "$game_pid" || { kill -CONT "$stopped"; fail "no game beside the stopped one"; }
screenshot "$out/win32-single-beside-stopped.png"
kill -CONT "$stopped"
echo "a launch beside a stopped game plays"
