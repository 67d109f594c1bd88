# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What every end-to-end test of the Linux game does first, sourced after tests/desktop/desktop.sh:
#
#   e2e_begin TAG GAME OUT [TOOL ...]   sets game and out (made absolute, OUT emptied of pictures, sounds
#                                       and logs) and work (a private folder); say and fail print with TAG;
#                                       on exit the game ($game_pid, when set) and the desktop stop, and the
#                                       logs in work (and the files in E2E_KEEP) are kept in OUT. Fails when a
#                                       TOOL is missing.
# A test may define e2e_on_fail to add what it knows to a failure's report. A test that starts several games
# adds each one's pid to games: on exit every one of them goes, a stopped one included, before the desktops.
# Then the windows of games on screens of their own (seen_window, new_window, answer, to_main_window).

e2e_begin() {
  E2E_TAG=$1
  game=$(realpath "$2")
  out=$(mkdir -p "$3" && realpath "$3")
  shift 3
  rm -f "$out"/*.png "$out"/*.wav "$out"/*.log
  work=$(mktemp -d "/tmp/vellatro-$E2E_TAG.XXXXXX")
  game_pid=""
  games=()
  E2E_KEEP=()
  trap e2e_cleanup EXIT
  trap 'exit 130' INT TERM
  local tool
  for tool in "$@"; do
    command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh desktop-tests"
  done
}

say() { echo "$E2E_TAG: $*"; }

fail() {
  echo "$E2E_TAG: FAIL: $*" >&2
  if [ -n "${DISPLAY:-}" ]; then screenshot "$out/failure.png" 2>/dev/null || true; fi
  if declare -F e2e_on_fail >/dev/null; then e2e_on_fail || true; fi
  exit 1
}

# The games first, then what they used. One function: a trap that ran two would stop at the first's failing
# status under set -e, and leave the desktops running.
e2e_cleanup() {
  local status=$? pid
  for pid in "${games[@]}"; do
    kill -9 "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  done
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  desktop_stop
  cp "$work"/*.log "${E2E_KEEP[@]}" "$out"/ 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}

# seen_window SCREEN REGEX PID [OLD_ID ...]: a shown window of PID on SCREEN whose title matches, none of the old
# ones; no wait. Sets WIN_ID.
seen_window() {
  local screen=$1 regex=$2 pid=$3 id
  shift 3
  for id in $(DISPLAY=$screen xdotool search --all --onlyvisible --pid "$pid" --name "$regex" 2>/dev/null); do
    [[ " $* " == *" $id "* ]] && continue
    WIN_ID=$id
    return 0
  done
  return 1
}

# new_window SCREEN REGEX SECONDS PID [OLD_ID ...]: as seen_window, waiting up to SECONDS.
new_window() {
  local screen=$1 regex=$2 deadline=$((SECONDS + $3)) pid=$4
  shift 4
  until seen_window "$screen" "$regex" "$pid" "$@"; do
    ((SECONDS < deadline)) || return 1
    kill -0 "$pid" 2>/dev/null || return 1
    sleep 0.1
  done
}

# Return on a box once it has the keys; it must close.
answer() {
  local screen=$1 id=$2 deadline=$((SECONDS + 10))
  DISPLAY=$screen wait_focus "$id" 10 || fail "box $id on $screen never got the keys"
  DISPLAY=$screen xdotool key Return
  while DISPLAY=$screen xwininfo -id "$id" 2>/dev/null | grep -q IsViewable; do
    ((SECONDS < deadline)) || fail "box $id on $screen did not close on Return"
    sleep 0.05
  done
}

# to_main_window SCREEN PID NAME SECONDS: the name typed into the name box (up within SECONDS) and the
# greeting answered, by keys; the main window is up. Sets MAIN.
to_main_window() {
  local screen=$1 pid=$2 name=$3 seconds=$4 box
  new_window "$screen" '^Vellatro$' "$seconds" "$pid" || fail "no name box on $screen"
  box=$WIN_ID
  DISPLAY=$screen wait_focus "$box" 10 || fail "the name box on $screen never got the keys"
  DISPLAY=$screen xdotool type --delay 60 "$name"
  answer "$screen" "$box"
  new_window "$screen" '^Vellatro$' 20 "$pid" "$box" || fail "no greeting on $screen"
  answer "$screen" "$WIN_ID"
  new_window "$screen" '^Drag&Drop- Vellatro$' 20 "$pid" || fail "no main window on $screen"
  MAIN=$WIN_ID
}
