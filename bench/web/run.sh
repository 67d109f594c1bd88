#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's benchmark, each figure beside a floor in the same run: navigation to the first box's showModal in
# Chromium, Firefox ESR and WebKitGTK (the page against bench/web/floor/, built with the game's own emscripten
# settings, and against bench/web/bare-dialog/), the size of the page's files raw and gzipped, and the
# renderer's CPU without input in Chromium (against bench/web/bare-tick/). Prints tables with ratios and the
# targets; not a test. About five minutes with all three engines.
# Usage: bench/web/run.sh [--runs N] [--engines chromium,firefox,webkit] [--compare DIR] [--idle-seconds S]
#        bench/web/run.sh --clock
#   --runs N: loads of each program in each engine, alternating, after one warm-up each (10)
#   --engines: which engines, comma-separated (all three)
#   --compare DIR: another build of the page (a folder like build/web) measured in the same alternation
#   --idle-seconds S: the time without input for the CPU figure, 0 for none (60)
#   --clock: only one whole game in Chromium in real time, from the greeting's answer to the farewell box
#     (about five minutes)
# The page is build/web (VELLATRO_WEB_DIR for another), built by scripts/build-web.sh when missing; the floor is
# built into build/web-floor by bench/web/build-floor.sh whenever its sources or the settings changed.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
case "${1:-}" in
  -h | --help) sed -n '3,17p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 SE_OFFLINE=true
export VELLATRO_WEB_DIR=${VELLATRO_WEB_DIR:-$top/build/web}
export VELLATRO_WEB_FLOOR_DIR=$top/build/web-floor
# The engine is named per load here, never by the tests' variable.
unset VELLATRO_WEB_ENGINE

engines=chromium,firefox,webkit
args=("$@")
for ((i = 0; i < ${#args[@]}; i++)); do
  [ "${args[$i]}" = --engines ] && engines=${args[$((i + 1))]:-}
  [ "${args[$i]}" = --clock ] && engines=chromium
done
for engine in ${engines//,/ }; do
  case "$engine" in
    chromium) need=/usr/bin/chromium ;;
    firefox) need=/usr/bin/firefox-esr ;;
    webkit) need=/usr/bin/WebKitWebDriver ;;
    *) echo "bench/web: no engine $engine: chromium, firefox or webkit" >&2; exit 2 ;;
  esac
  [ -x "$need" ] || { echo "bench/web: $need is missing: run scripts/install-deps.sh web" >&2; exit 1; }
done
if ! cmp -s "$top/tests/web/package-lock.json" "$top/tests/web/node_modules/.vellatro-lock" 2>/dev/null; then
  (cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$top/tests/web/package-lock.json" "$top/tests/web/node_modules/.vellatro-lock"
fi
[ -f "$VELLATRO_WEB_DIR/index.html" ] || "$top/scripts/build-web.sh"
floor=$VELLATRO_WEB_FLOOR_DIR/floor.wasm
if [ ! -f "$floor" ] || [ -n "$(find "$here/floor" "$here/build-floor.sh" "$top/cmake/web-flags.cmake" -newer "$floor" -print -quit)" ]; then
  "$here/build-floor.sh" --out "$VELLATRO_WEB_FLOOR_DIR"
fi
exec node "$here/bench.mjs" "$@"
