# shellcheck shell=bash
# SPDX-License-Identifier: GPL-3.0-or-later
# What every end-to-end test of the Linux game does first, sourced after tests/desktop/desktop.sh:
#
#   e2e_begin TAG GAME OUT [TOOL ...]   sets game and out (made absolute, OUT emptied of pictures, sounds
#                                       and logs) and work (a private folder); say and fail print with TAG;
#                                       on exit the game ($game_pid, when set) and the desktop stop, and the
#                                       logs in work (and the files in E2E_KEEP) are kept in OUT. Fails when a
#                                       TOOL is missing.
# A test may define e2e_on_fail to add what it knows to a failure's report.

e2e_begin() {
  E2E_TAG=$1
  game=$(realpath "$2")
  out=$(mkdir -p "$3" && realpath "$3")
  shift 3
  rm -f "$out"/*.png "$out"/*.wav "$out"/*.log
  work=$(mktemp -d "/tmp/vellatro-$E2E_TAG.XXXXXX")
  game_pid=""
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

# The game first, then what it used.
e2e_cleanup() {
  local status=$?
  if [ -n "$game_pid" ]; then
    kill "$game_pid" 2>/dev/null || true
    wait "$game_pid" 2>/dev/null || true
  fi
  desktop_stop
  cp "$work"/*.log "${E2E_KEEP[@]}" "$out"/ 2>/dev/null || true
  rm -rf "$work"
  exit "$status"
}
