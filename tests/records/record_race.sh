#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Several games of one player ending at the same moment, round after round (see record_race_driver.cpp):
# starts the driver once per game on one record folder and passes when every one of them saw the best game
# kept every round. Under Wine the driver is the Windows build's, started through wine64.
# Usage: record_race.sh DRIVER GAMES ROUNDS [WINE_PREFIX]
set -euo pipefail
driver=$(realpath "$1")
games=$2
rounds=$3
run=()
if [ $# -ge 4 ]; then
  here=$(cd "$(dirname "$0")/../win32" && pwd)
  # shellcheck source=tests/win32/wine-env.sh
  . "$here/wine-env.sh" "$4"
  wine_session_begin
  run=("$WINE64")
fi
work=$(mktemp -d /tmp/vellatro-race.XXXXXX)
trap 'rm -rf "$work"; [ ${#run[@]} -eq 0 ] || wine_session_end' EXIT
mkdir -p "$work/record" "$work/meeting"

# Wine wants Windows paths for the folders; Z: is the Linux root.
folder() { if [ ${#run[@]} -eq 0 ]; then echo "$1"; else echo "Z:${1//\//\\}"; fi; }

pids=()
for ((me = 0; me < games; me++)); do
  "${run[@]}" "$driver" "$(folder "$work/record")" "$(folder "$work/meeting")" "$games" "$me" "$rounds" &
  pids+=("$!")
done
status=0
for pid in "${pids[@]}"; do wait "$pid" || status=1; done
if [ -e "$work/meeting/fallito" ]; then
  echo "record race: FAIL: $(cat "$work/meeting/fallito")" >&2
  status=1
fi
[ "$status" -eq 0 ] && echo "record race: PASS, $games games over $rounds rounds"
exit "$status"
