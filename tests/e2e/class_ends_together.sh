#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The end of a lesson on one class account: two desktops (two X servers) share one home, and the home's server
# answers one of them slowly. Ada's game, whose every file call takes VELLATRO_SLOW_MS (400 ms, by a library
# loaded before the game), ends worse than Bob's; Bob ends half a second into Ada's save. Both are played by
# real keys. Afterwards the pair holds Bob's game, or Bob's game waits whole in the outbox: the next start-up
# shows it, and folds it into the pair, or, where Ada's exit ran past its lease and left its lock, that game's
# own exit does once it has watched the lock for ten seconds. The child's wait after the farewell is measured
# on the steady clock for each game.
# Usage: class_ends_together.sh PATH/TO/vellatro PATH/TO/slow-files-library OUTPUT_DIR
set -euo pipefail
# shellcheck source=tests/desktop/desktop.sh
. "$(dirname "$0")/../desktop/desktop.sh"
# shellcheck source=tests/e2e/e2e_lib.sh
. "$(dirname "$0")/e2e_lib.sh"

slow_library=$(realpath "$2")
e2e_begin class "$1" "$3" Xvfb openbox xdotool xwininfo xprop xdpyinfo import
slow_ms=${VELLATRO_SLOW_MS:-400}
record="$work/data/Vellatro"

e2e_on_fail() {
  say "record folder:"
  for f in "$record"/*; do [ -f "$f" ] && say "  ${f##*/}: $(od -An -c "$f" | tr -s ' ')"; done
}

mkdir -p "$work/home" "$work/config" "$work/data"
export HOME="$work/home" XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QT_QPA_PLATFORM=xcb
unset XDG_RUNTIME_DIR

desktop_start "$work/screen-a" 1280x1024x24 96 || fail "no first X server"
A=$DISPLAY
desktop_start "$work/screen-b" 1280x1024x24 96 || fail "no second X server"
B=$DISPLAY
say "two X servers: $A (slow home, $slow_ms ms a call) and $B, one home $HOME"

# The steady clock in milliseconds, read without starting a process: /proc/uptime counts from boot and is
# never set (10 ms steps). Sets NOW_MS.
steady() {
  local up
  read -r up _ </proc/uptime
  NOW_MS=$((10#${up/./} * 10))
}

# launch SCREEN LOG [ENV...]: a game on SCREEN with a private runtime folder; sets GAME_PID.
launch() {
  local screen=$1 log=$2
  shift 2
  mkdir -p "$work/run-$log"
  chmod 700 "$work/run-$log"
  env DISPLAY="$screen" XDG_RUNTIME_DIR="$work/run-$log" "$@" "$game" >>"$work/$log.log" 2>&1 &
  GAME_PID=$!
  games+=("$GAME_PID")
}

# to_window SCREEN PID NAME: the name typed, the greeting answered, the main window up with the keys on its
# number list. Sets MAIN.
to_window() {
  to_main_window "$1" "$2" "$3" 40
  local screen=$1
  DISPLAY=$screen wait_focus "$MAIN" 10 || fail "the main window on $screen never got the keys"
  DISPLAY=$screen xdotool key Down
  sleep 0.3
}

# send SCREEN PID KEY: the current number sent by an arrow; OUTCOME is right or wrong (its box answered).
send() {
  local screen=$1 pid=$2 key=$3 main=$4
  DISPLAY=$screen xdotool key "$key"
  if new_window "$screen" '^Hai perso 3 punti$' 3 "$pid"; then
    answer "$screen" "$WIN_ID"
    OUTCOME=wrong
    DISPLAY=$screen wait_focus "$main" 10 || fail "the window on $screen did not get the keys back"
  else
    OUTCOME=right
  fi
}

# right_until_below SCREEN PID MAIN SCORE LIMIT: numbers sent right, from SCORE, until the score is below
# LIMIT. A wrong number stays, so once one is wrong each send costs 3 more: it ends soon. Sets SCORE.
right_until_below() {
  local screen=$1 pid=$2 main=$3 limit=$5
  SCORE=$4
  while [ "$SCORE" -ge "$limit" ]; do
    send "$screen" "$pid" Right "$main"
    if [ "$OUTCOME" = wrong ]; then SCORE=$((SCORE - 3)); else SCORE=$((SCORE + 1)); fi
  done
}

# farewell SCREEN PID: Alt+X, the farewell up with the keys. Sets FAREWELL.
farewell() {
  DISPLAY=$1 xdotool key alt+x
  new_window "$1" '^Data ' 15 "$2" || fail "Alt+X brought no farewell on $1"
  FAREWELL=$WIN_ID
  DISPLAY=$1 wait_focus "$FAREWELL" 10 || fail "the farewell on $1 never got the keys"
}

# --- Two games: Ada's on the slow screen, Bob's -----------------------------------------------------------
launch "$A" ada LD_PRELOAD="$slow_library" VELLATRO_SLOW_DIR="$record/" VELLATRO_SLOW_MS="$slow_ms" \
  VELLATRO_SLOW_LOG="$work/slow-calls.txt"
pid_a=$GAME_PID
launch "$B" bob
pid_b=$GAME_PID
to_window "$A" "$pid_a" Ada
main_a=$MAIN
to_window "$B" "$pid_b" Bob
main_b=$MAIN
[ -s "$work/slow-calls.txt" ] || fail "Ada's start-up made no slow call: the library did not slow the record folder"
say "both games show; Ada's start-up made $(wc -l <"$work/slow-calls.txt") slow calls"

# Ada sends numbers right (divisible by 3) until one is wrong: the wrong one costs her 3 points.
score_a=0
for _ in 1 2 3 4 5 6 7 8 9 10; do
  send "$A" "$pid_a" Right "$main_a"
  if [ "$OUTCOME" = wrong ]; then score_a=$((score_a - 3)) && break; fi
  score_a=$((score_a + 1))
done
[ "$OUTCOME" = wrong ] || fail "no wrong move for Ada in ten numbers"
# Then on until she is at -3 or below, so that Bob's first move, whichever way it goes (+1, or -3 and +1),
# puts him ahead. His moves alone are a walk without a drift, which may run long.
right_until_below "$A" "$pid_a" "$main_a" "$score_a" -2
score_a=$SCORE
# Bob sends numbers left (not divisible), a wrong one then right, until he is ahead of Ada.
score_b=0
while :; do
  send "$B" "$pid_b" Left "$main_b"
  if [ "$OUTCOME" = wrong ]; then
    score_b=$((score_b - 3))
    send "$B" "$pid_b" Right "$main_b"
    [ "$OUTCOME" = right ] || fail "a number on $B was wrong both ways"
  fi
  score_b=$((score_b + 1))
  [ "$score_b" -le "$score_a" ] || break
done
say "Ada has $score_a points, Bob $score_b"

farewell "$A" "$pid_a"
farewell_a=$FAREWELL
farewell "$B" "$pid_b"
farewell_b=$FAREWELL
DISPLAY=$A screenshot "$out/1-farewell-ada.png"
DISPLAY=$B screenshot "$out/1-farewell-bob.png"
before=$(wc -l <"$work/slow-calls.txt")

# --- Both end: Ada first, Bob half a second into her save -----------------------------------------------
DISPLAY=$A xdotool key Return
steady
closed_a=$NOW_MS
sleep 0.5
DISPLAY=$B xdotool key Return
steady
closed_b=$NOW_MS
say "Ada's farewell closed; Bob's $((closed_b - closed_a)) ms later"

# Each game's next box (congratulation or error) or its end, whichever comes first, stamped as seen; both
# screens are watched in one loop so neither waits for the other. A box is pictured and answered.
declare -A box=([a]="" [b]="") waited=([a]="" [b]="") ended=([a]="" [b]="")
deadline=$((SECONDS + 30))
while [ -z "${ended[a]}" ] || [ -z "${ended[b]}" ]; do
  ((SECONDS < deadline)) || fail "the games did not end within 30 s of their farewells"
  for who in a b; do
    [ -z "${ended[$who]}" ] || continue
    if [ $who = a ]; then screen=$A pid=$pid_a closed=$closed_a farewell_id=$farewell_a name=ada; else
      screen=$B pid=$pid_b closed=$closed_b farewell_id=$farewell_b name=bob
    fi
    if [ -z "${box[$who]}" ] && seen_window "$screen" '^Vellatro$' "$pid" "$farewell_id"; then
      steady
      box[$who]=$WIN_ID waited[$who]=$((NOW_MS - closed))
      sleep 0.3
      DISPLAY=$screen screenshot "$out/2-after-farewell-$name.png"
      answer "$screen" "${box[$who]}"
    fi
    if ! kill -0 "$pid" 2>/dev/null; then
      steady
      ended[$who]=$((NOW_MS - closed))
      [ -n "${waited[$who]}" ] || waited[$who]=${ended[$who]}
      status=0
      wait "$pid" || status=$?
      [ "$status" -eq 0 ] || fail "the game on $screen ended with status $status"
    fi
  done
  sleep 0.05
done
say "Ada waited ${waited[a]} ms from her farewell to $([ -n "${box[a]}" ] && echo "her next box" || echo "the game's end"), ${ended[a]} ms to the end"
say "Bob waited ${waited[b]} ms from his farewell to $([ -n "${box[b]}" ] && echo "his next box" || echo "the game's end"), ${ended[b]} ms to the end"
# When Ada's exit asked for its slow calls, on the same clock as the farewell's close.
read -r first_call last_call calls < <(tail -n +$((before + 1)) "$work/slow-calls.txt" |
  awk -v at="$closed_a" 'NR == 1 { first = $1 } { last = $1 } END { print first - at, last - at, NR }')
say "Ada's exit made $calls slow calls, the first asked ${first_call} ms and the last ${last_call} ms after her farewell"
[ -n "${box[b]}" ] || fail "Bob beat the record, but no box told him so"
# Nine seconds in which the exit starts its calls; the one under way then (a replace is four slow system
# calls) and the three that let go of the lock (two each at most) finish after; a second for the box.
bound=$((9000 + 10 * slow_ms + 1000))
for who in a b; do
  [ "${waited[$who]}" -le "$bound" ] || fail "game $who kept its child waiting ${waited[$who]} ms after the farewell"
done

# --- The record afterwards: Bob's game in the pair, or whole in the outbox ---------------------------------
say "the record folder after both ended:"
for f in "$record"/* "$record"/.[!.]*; do [ -f "$f" ] && say "  ${f##*/}: $(tr -d '\r' <"$f" | tr '\n' '|')"; done
pair() { printf '%s\r\n' "$score_b" | cmp -s - "$record/aparidrop.txt" && printf 'Bob\r\n' | cmp -s - "$record/paridrop.txt"; }
outbox=()
for f in "$record"/record-in-attesa.*.txt; do [ -e "$f" ] && outbox+=("$f"); done
waiting=""
for f in "${outbox[@]}"; do printf '%s\r\nBob\r\n' "$score_b" | cmp -s - "$f" && waiting=$f; done
if pair; then
  say "the pair holds Bob's $score_b; ${#outbox[@]} outbox files"
elif [ -n "$waiting" ]; then
  say "Bob's $score_b waits whole in ${waiting##*/}; the pair holds $(tr -d '\r\n' <"$record/aparidrop.txt") by $(tr -d '\r\n' <"$record/paridrop.txt")"
else
  fail "Bob's better game is neither in the pair nor in the outbox"
fi

# --- The next start-up shows Bob's game; the pair holds it once a holder has folded the outbox -------------
launch "$B" next
pid_next=$GAME_PID
to_window "$B" "$pid_next" Cleo
steady
shown_next=$NOW_MS
sleep 0.5
DISPLAY=$B screenshot "$out/3-next-start-up.png"
if ! pair; then
  # Ada's exit ran past its lease on the slow server and left its lock to be taken over rather than let it go
  # late: the start-up could not fold. Cleo has watched that lock since her start-up; her exit, ten seconds
  # on, takes it over and folds Bob's game into the pair.
  [ -e "$record/record-in-uso.lock" ] ||
    fail "after the next start-up the pair is not Bob's $score_b, and no lock stands in the way"
  say "Ada's exit left its lock past its lease: Cleo ends once she has watched it for ten seconds"
  # Cleo ends worse than Bob, so that only his game can be the record.
  DISPLAY=$B wait_focus "$MAIN" 10 || fail "Cleo's window never got the keys"
  right_until_below "$B" "$pid_next" "$MAIN" 0 "$score_b"
  say "Cleo has $SCORE points"
  steady
  rest=$((11000 - (NOW_MS - shown_next)))
  [ "$rest" -le 0 ] || sleep "$((rest / 1000 + 1))"
  farewell "$B" "$pid_next"
  DISPLAY=$B xdotool key Return
  deadline=$((SECONDS + 30))
  while kill -0 "$pid_next" 2>/dev/null; do
    ((SECONDS < deadline)) || fail "Cleo's game did not end within 30 s of her farewell"
    sleep 0.1
  done
fi
pair || fail "after the next games the pair is not Bob's $score_b"
for f in "$record"/record-in-attesa.*.txt "$record/record-in-scrittura.txt" "$record/record-in-uso.lock"; do
  [ ! -e "$f" ] || fail "${f##*/} is left after the next games"
done
say "the pair holds Bob's $score_b; no outbox, pending file or lock left"
kill "$pid_next" 2>/dev/null || true
wait "$pid_next" 2>/dev/null || true
say "PASS"
