#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Two games on one record folder shared like a network home (see network_home_driver.cpp):
# - a file server whose clock runs two minutes behind or ahead: a live game's lock is never broken while
#   fresh;
# - a start-up while another game's exit writes the record, after a write cut short: the better game stays;
# - under Wine, the score file held open by another program at the exit.
# Under Wine the driver is the Windows build's, started through wine64.
# Usage: network_home.sh DRIVER [WINE_PREFIX]
set -euo pipefail
# shellcheck source=tests/records/driver_lib.sh
. "$(dirname "$0")/driver_lib.sh"
driver_begin "$@"
work=$(mktemp -d /tmp/vellatro-network-home.XXXXXX)
trap 'rm -rf "$work"; driver_end' EXIT
status=0
fail() {
  echo "network home: FAIL: $*" >&2
  status=1
}

for offset in -120 120; do
  record="$work/skew$offset"
  mkdir -p "$record"
  "${run[@]}" "$driver" hold "$(folder "$record")" "$offset" 4000 >"$work/hold.out" &
  holder=$!
  for _ in $(seq 100); do
    grep -q held "$work/hold.out" 2>/dev/null && break
    sleep 0.1
  done
  grep -q held "$work/hold.out" || fail "the first game never had the lock (server clock $offset s)"
  "${run[@]}" "$driver" try "$(folder "$record")" "$offset" || fail "server clock $offset s off"
  wait "$holder" || fail "the holder failed (server clock $offset s)"
done

# A write of 60 by Eva was cut short; a game of 70 by Ugo ends while another computer starts the game.
record="$work/startup"
mkdir -p "$record"
printf '50\r\n' >"$record/aparidrop.txt"
printf 'Zia\r\n' >"$record/paridrop.txt"
printf '60\r\nEva\r\n' >"$record/record-in-scrittura.txt"
"${run[@]}" "$driver" exit "$(folder "$record")" 70 Ugo 150 &
exiting=$!
sleep 0.2
"${run[@]}" "$driver" start "$(folder "$record")" 1500 >"$work/start.out" || fail "the start-up failed"
wait "$exiting" || fail "the exit failed"
score=$(cat "$record/aparidrop.txt")
name=$(cat "$record/paridrop.txt")
# On a loaded machine the exit may not have the lock in time, the start-up holding it: its game then waits
# whole in the outbox, which counts as the record, and the start-up may have read the files before it came.
if [ "$score" = $'70\r' ] && [ "$name" = $'Ugo\r' ]; then
  grep -q "shown: 70 Ugo" "$work/start.out" || fail "the start-up showed $(cat "$work/start.out")"
elif for f in "$record"/record-in-attesa.*.txt; do printf '70\r\nUgo\r\n' | cmp -s - "$f" && break; done; then
  echo "exit: Ugo's 70 waits whole in the outbox beside ${score%$'\r'} by ${name%$'\r'}"
else
  fail "after a start-up during an exit the record is ${score%$'\r'} by ${name%$'\r'}"
fi
[ ! -e "$record/record-in-scrittura.txt" ] || fail "a pending file was left"

# Windows: a virus scanner holds the score file open (sharing read and write, not delete) for 0.8 s at the
# exit of a better game, which is stored once the file is free.
if [ ${#run[@]} -gt 0 ]; then
  record="$work/scanner"
  mkdir -p "$record"
  printf '50\r\n' >"$record/aparidrop.txt"
  printf 'Zia\r\n' >"$record/paridrop.txt"
  "${run[@]}" "$driver" scan "$(folder "$record/aparidrop.txt")" 800 >"$work/scan.out" &
  scanner=$!
  for _ in $(seq 100); do
    grep -q holding "$work/scan.out" 2>/dev/null && break
    sleep 0.05
  done
  grep -q holding "$work/scan.out" || fail "the scanner never opened the score file"
  "${run[@]}" "$driver" exit "$(folder "$record")" 70 Ugo 0 || fail "a file held by a scanner lost the better game"
  wait "$scanner" || fail "the scanner failed"
  [ "$(cat "$record/aparidrop.txt")" = $'70\r' ] || fail "with a scanner the record is $(cat "$record/aparidrop.txt")"
fi

[ "$status" -eq 0 ] && echo "network home: PASS (server clock 2 minutes behind and ahead; a start-up during an exit)"
exit "$status"
