#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the page benchmark's floor (bench/web/floor/) with exactly the game's compiler and linker settings
# (cmake/web-flags.cmake) into build/web-floor/: index.html, floor.js, floor.wasm.
# Usage: bench/web/build-floor.sh [--out DIR] [--game-link FLAG ...]
#   --game-link FLAG: link as if web-flags.cmake also gave FLAG, to check the floor still waits under it
#   (for example --game-link '-sASYNCIFY_ONLY=["foo"]'); bench/web/run.sh then takes that floor as long as
#   nothing it is built from changes, and its warm-up fails when the floor's main went on before its box closed.
set -euo pipefail
root=$(cd "$(dirname "$0")/../.." && pwd)
cd "$root"

out="$root/build/web-floor"
extra=()
while [ $# -gt 0 ]; do
  case "$1" in
    --out) [ $# -ge 2 ] || { echo "--out needs a folder" >&2; exit 2; }; out=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    --game-link) [ $# -ge 2 ] || { echo "--game-link needs a flag" >&2; exit 2; }; extra+=("$2"); shift ;;
    -h | --help) sed -n '3,8p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "usage: $0 [--out DIR] [--game-link FLAG ...]" >&2; exit 2 ;;
  esac
  shift
done

# The page's settings and environment, from where its build reads them; the floor is always the release build.
web_optimise=()
web_checks=()
web_link=()
while IFS= read -r line; do
  case "$line" in
    env\ *) export "${line#env }" ;;
    optimise\ *) web_optimise+=("${line#optimise }") ;;
    checks\ *) web_checks+=("${line#checks }") ;;
    link\ *) web_link+=("${line#link }") ;;
  esac
done < <(cmake -DVELLATRO_WEB_DEBUG=OFF -P "$root/cmake/web-flags.cmake")
[ ${#web_link[@]} -gt 0 ] || { echo "build-floor: no settings from cmake/web-flags.cmake" >&2; exit 1; }
web_link+=("${extra[@]}")

# The floor's one waiting path, main into WaitForBox. When the game's settings name the functions Asyncify
# may suspend, that list holds the game's functions, not these: the floor's own list comes last and wins.
own=()
for flag in "${web_link[@]}"; do
  case "$flag" in
    -sASYNCIFY_ONLY=* | "-s ASYNCIFY_ONLY="*) own=('-sASYNCIFY_ONLY=["main"]') ;;
  esac
done

work="$out.work"
mkdir -p "$out" "$work"
rm -f "$out"/*
em++ -std=c++20 "${web_optimise[@]}" -Wall -Wextra -c bench/web/floor/main.cpp -o "$work/main.o"
em++ "$work/main.o" "${web_optimise[@]}" "${web_checks[@]}" "${web_link[@]}" "${own[@]}" -o "$out/floor.js"
cp bench/web/floor/index.html "$out/"
echo "Built $out (index.html, floor.js, floor.wasm)"
