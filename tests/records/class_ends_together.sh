#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The end of a lesson on one record folder, with the real store of two processes (network_home_driver's exit
# step): Ada's game (-3) ends on a computer whose every read and replace takes SLOW_MS, and Bob's better game
# (0) ends half a second into Ada's save. Afterwards the pair holds Bob's game, or Bob's game waits whole in
# the outbox and the next start-up shows it and folds it into the pair. Run with 400 ms, as a busy server
# answers, and with 1500 ms, which keeps Ada's lock past the three seconds Bob may wait: his game must then
# go through the outbox. Each exit's step is timed by the driver on the steady clock.
# Under Wine the driver is the Windows build's, started through wine64 in one prefix (one Wine session,
# where the Windows store's lock is the file held without sharing).
# Usage: class_ends_together.sh DRIVER [WINE_PREFIX]
set -euo pipefail
# shellcheck source=tests/records/driver_lib.sh
. "$(dirname "$0")/driver_lib.sh"
driver_begin "$@"
work=$(mktemp -d /tmp/vellatro-class-ends.XXXXXX)
pids=()
cleanup() {
  local pid
  for pid in "${pids[@]}"; do kill "$pid" 2>/dev/null || true; done
  rm -rf "$work"
  driver_end
}
trap cleanup EXIT
say() { echo "class ends together: $*"; }
status=0
fail() {
  say "FAIL: $*" >&2
  status=1
}

# exiting WHO SCORE SLOW_MS: that game's exit step, started in the background; it starts only once the
# file go-WHO exists. Waits until its program is up; its words go to WHO.out, its status to WHO.status.
exiting() {
  local who=$1
  rm -f "$work/$who.out" "$work/$who.status"
  (
    code=0
    "${run[@]}" "$driver" exit "$(folder "$record")" "$2" "$who" "$3" "$(folder "$record.go-$who")" \
      >"$work/$who.out" 2>&1 || code=$?
    echo "$code" >"$work/$who.status"
  ) &
  pids+=("$!")
  for _ in $(seq 600); do
    grep -q ready "$work/$who.out" 2>/dev/null && return 0
    sleep 0.1
  done
  fail "$who's exit never got ready"
}

# A pause without starting a process.
exec {nap_fd}<> <(:)

for slow_ms in 400 1500; do
  record="$work/slow-$slow_ms"
  mkdir -p "$record"
  exiting Ada -3 "$slow_ms"
  exiting Bob 0 0
  # Bob ends half a second into Ada's save: both programs are up and waiting, so the two go files, made
  # by the shell itself with a builtin pause between, start the two steps that far apart.
  : >"$record.go-Ada"
  read -r -t 0.5 -u "$nap_fd" _ || true
  : >"$record.go-Bob"
  wait "${pids[@]}" || true
  pids=()
  ada_status=$(cat "$work/Ada.status") bob_status=$(cat "$work/Bob.status")
  ada_said=$(tr -d '\r' <"$work/Ada.out" | grep '^exit:' || true)
  bob_said=$(tr -d '\r' <"$work/Bob.out" | grep '^exit:' || true)
  say "$slow_ms ms a call: Ada (status $ada_status) ${ada_said:-said nothing}; Bob (status $bob_status) ${bob_said:-said nothing}"
  ada_ms=$(sed -n 's/.* in \([0-9]*\) ms$/\1/p' <<<"$ada_said")
  bob_ms=$(sed -n 's/.* in \([0-9]*\) ms$/\1/p' <<<"$bob_said")
  [ -n "$ada_ms" ] && [ -n "$bob_ms" ] || fail "an exit did not say how long it took"
  [[ $ada_said == *"under the lock"* ]] || fail "Ada, the first to end, did not have the lock ($slow_ms ms)"
  [ "$bob_status" -eq 0 ] || fail "Bob's better game was not stored ($slow_ms ms): $(tr -d '\r' <"$work/Bob.out")"
  outbox=("$record"/record-in-attesa.*.txt)
  [ -e "${outbox[0]}" ] || outbox=()
  say "  the pair: $(tr -d '\r' <"$record/aparidrop.txt" | tr '\n' ' ')by $(tr -d '\r' <"$record/paridrop.txt" | tr '\n' ' '); ${#outbox[@]} in the outbox$(
    for f in "${outbox[@]}"; do printf ' (%s: %s)' "${f##*/}" "$(tr -d '\r' <"$f" | tr '\n' ' ')"; done)"
  # An exit starts no call after nine seconds: the one under way then and the release's three, each slow.
  bound=$((9000 + 4 * slow_ms + 500))
  [ "${ada_ms:-0}" -le "$bound" ] || fail "Ada's exit took $ada_ms ms, past $bound ms"
  [ "${bob_ms:-0}" -le "$bound" ] || fail "Bob's exit took $bob_ms ms, past $bound ms"

  # Bob's game in the pair, or whole in the outbox.
  pair() { [ "$(cat "$record/aparidrop.txt")" = $'0\r' ] && [ "$(cat "$record/paridrop.txt")" = $'Bob\r' ]; }
  waiting=0
  for f in "${outbox[@]}"; do [ "$(cat "$f")" = $'0\r\nBob\r' ] && waiting=1; done
  pair || [ "$waiting" -eq 1 ] || fail "Bob's better game is neither in the pair nor in the outbox ($slow_ms ms)"
  # Ada's two reads alone keep her lock past Bob's three seconds: he must not write the pair.
  [ "$slow_ms" -lt 1500 ] || [[ $bob_said == *"into the outbox"* ]] ||
    fail "with Ada holding the lock past Bob's wait, his game did not go to the outbox"

  # The next start-up shows Bob's game and leaves the pair holding it, the outbox folded in.
  "${run[@]}" "$driver" start "$(folder "$record")" 0 2>&1 | tr -d '\r' >"$work/start.out" || fail "the start-up failed"
  say "  the next start-up: $(cat "$work/start.out")"
  grep -qx "shown: 0 Bob" "$work/start.out" || fail "the next start-up did not show Bob's 0 ($slow_ms ms)"
  pair || fail "after the next start-up the pair is $(od -An -c "$record/aparidrop.txt") by $(od -An -c "$record/paridrop.txt")"
  left=$(find "$record" -name 'record-in-*' | sed 's|.*/||' | tr '\n' ' ')
  [ -z "$left" ] || fail "left after the next start-up: $left"
done

[ "$status" -eq 0 ] && say "PASS (Bob's better game kept with Ada's calls at 400 and 1500 ms)"
exit "$status"
