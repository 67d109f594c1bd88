#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's tests in three real browser engines, two at a time: Debian's Chromium driven by
# playwright-core, Debian's Firefox ESR over WebDriver BiDi (puppeteer-core), and WebKitGTK's MiniBrowser
# through WebKitWebDriver (selenium-webdriver; engines.mjs starts its Xvfb display). The clients are pinned by
# the lockfile here and installed with npm ci when missing; none of them downloads a browser. The page is
# served from 127.0.0.1 by server.mjs, the cases in cases/ run by node's own test runner, once per engine; a
# case that needs what an engine's driver cannot do is reported skipped with the reason. Builds the page first
# when build/web has none. Ends with one line per engine, and fails when any case failed or a browser is missing.
# Usage: tests/web/run.sh [--engine chromium|firefox|webkit] [CASE_FILE ...]
#   (all three engines and all of cases/ when none given; --engine may be given more than once)
# Environment: VELLATRO_WEB_DIR, the page's folder (default build/web); VELLATRO_WEB_OUT, where pictures and
# failures go (default build/web-tests); VELLATRO_WEB_JOBS, how many engines run at once (2).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
# No client may fetch a browser of its own, nor a driver (selenium's manager is never asked: engines.mjs
# starts WebKitWebDriver itself).
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 PUPPETEER_SKIP_DOWNLOAD=1 SE_OFFLINE=true
export VELLATRO_WEB_DIR=${VELLATRO_WEB_DIR:-$top/build/web}
export VELLATRO_WEB_OUT=${VELLATRO_WEB_OUT:-$top/build/web-tests}

fail() {
  echo "tests/web: $*" >&2
  exit 1
}

engines=()
while [ $# -gt 0 ]; do
  case "$1" in
    --engine) [ $# -ge 2 ] || fail "--engine needs chromium, firefox or webkit"; engines+=("$2"); shift 2 ;;
    --engine=*) engines+=("${1#--engine=}"); shift ;;
    --) shift; break ;;
    -*) fail "unknown option $1 (usage: run.sh [--engine chromium|firefox|webkit] [CASE_FILE ...])" ;;
    *) break ;;
  esac
done
[ ${#engines[@]} -gt 0 ] || engines=(chromium firefox webkit)
for engine in "${engines[@]}"; do
  case "$engine" in chromium|firefox|webkit) ;; *) fail "no engine $engine: chromium, firefox or webkit" ;; esac
done

# What each engine needs on the machine: a missing browser fails that engine, it is never skipped.
missing_for() {
  case "$1" in
    chromium) [ -x /usr/bin/chromium ] || echo /usr/bin/chromium ;;
    firefox) [ -x /usr/bin/firefox-esr ] || echo /usr/bin/firefox-esr ;;
    webkit)
      [ -x /usr/bin/WebKitWebDriver ] || echo /usr/bin/WebKitWebDriver
      compgen -G '/usr/lib/x86_64-linux-gnu/webkit2gtk-4.*/MiniBrowser' >/dev/null ||
        echo /usr/lib/x86_64-linux-gnu/webkit2gtk-4.*/MiniBrowser
      command -v Xvfb >/dev/null || echo Xvfb
      ;;
  esac
}
command -v node >/dev/null || fail "node is missing: run scripts/install-deps.sh web"
# Debian's Node.js comes without npm, and its npm package conflicts with a newer Node.js that brings its own:
# so npm is installed only where it is missing.
if ! command -v npm >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm
fi
# The pinned clients run on Node.js 20 and newer (selenium-webdriver 4.46 wants 20; later ones want 22).
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 20 ? 0 : 1)' ||
  fail "node $(node --version) is too old for the pinned clients: Node 20 or later is needed"

# Installed again whenever the lockfile changed since the last install.
if ! cmp -s "$here/package-lock.json" "$here/node_modules/.vellatro-lock" 2>/dev/null; then
  (cd "$here" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$here/package-lock.json" "$here/node_modules/.vellatro-lock"
fi

if [ ! -f "$VELLATRO_WEB_DIR/index.html" ]; then
  [ -x "$top/scripts/build-web.sh" ] || fail "no page in $VELLATRO_WEB_DIR and no scripts/build-web.sh to build it"
  "$top/scripts/build-web.sh"
fi
mkdir -p "$VELLATRO_WEB_OUT"

work=$(mktemp -d /tmp/vellatro-web.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM
node "$here/server.mjs" "$VELLATRO_WEB_DIR" >"$work/url" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/url" ] && break
  kill -0 "$server_pid" 2>/dev/null || fail "the server did not start: $(cat "$work/server.log")"
  sleep 0.1
done
[ -s "$work/url" ] || fail "the server did not say where it listens"
VELLATRO_WEB_URL=$(head -n 1 "$work/url")
export VELLATRO_WEB_URL
echo "tests/web: the page $VELLATRO_WEB_DIR at $VELLATRO_WEB_URL, pictures in $VELLATRO_WEB_OUT"

if [ $# -gt 0 ]; then
  cases=()
  for file in "$@"; do cases+=("$(realpath "$file")"); done
else
  cases=("$here"/cases/*.test.mjs)
fi
# Two engines at a time: an engine's run keeps about a third of these machines' two cores busy (Chromium's
# whole run: 276 s, 33 % busy), most of it waiting on the page's own timers, so two side by side share them
# without crowding. Each engine's output is kept apart and printed whole when it ends.
jobs=${VELLATRO_WEB_JOBS:-2}
cd "$here"

# run_engine ENGINE: its cases, its spec output to $work/ENGINE.log, its summary line to $work/ENGINE.line;
# exits non-zero when a case failed or the browser is missing.
run_engine() {
  local engine=$1 missing start rc=0 took line
  exec >"$work/$engine.log" 2>&1
  echo
  echo "==== tests/web: $engine"
  missing=$(missing_for "$engine")
  if [ -n "$missing" ]; then
    echo "tests/web: $engine cannot run, missing: $missing (scripts/install-deps.sh web installs it)"
    echo "$engine: FAILED, the browser is missing: $(echo $missing)" >"$work/$engine.line"
    return 1
  fi
  start=$SECONDS
  VELLATRO_WEB_ENGINE=$engine node --test --test-concurrency=1 \
    --test-reporter=spec --test-reporter-destination=stdout \
    --test-reporter="$here/summary-reporter.mjs" --test-reporter-destination="$work/$engine.json" \
    "${cases[@]}" || rc=$?
  took=$((SECONDS - start))
  if [ -s "$work/$engine.json" ]; then
    line=$(node -e '
      const [file, engine, took] = process.argv.slice(1);
      const s = JSON.parse(require("fs").readFileSync(file, "utf8"));
      const reasons = {};
      for (const skip of s.skips) reasons[skip.reason] = (reasons[skip.reason] ?? 0) + 1;
      const why = Object.entries(reasons).map(([r, n]) => `${n} × ${r.replace(`${engine}: `, "")}`).join("; ");
      console.log(`${engine}: ${s.passed} passed, ${s.failed} failed, ${s.skipped} skipped` +
        (why ? ` (${why})` : "") + ` in ${took} s` + (s.failures.length ? `; failed: ${s.failures.join(", ")}` : ""));
      process.exit(s.failed > 0 ? 1 : 0);' "$work/$engine.json" "$engine" "$took") || rc=1
  else
    line="$engine: FAILED, the test runner reported nothing (exit $rc) in $took s"
    rc=1
  fi
  echo "$line" >"$work/$engine.line"
  return "$rc"
}

failed=0
declare -A running=()
# finish_one: waits for whichever engine ends first, prints its output and notes a failure.
finish_one() {
  local done_pid engine rc=0
  wait -n -p done_pid "${!running[@]}" || rc=$?
  engine=${running[$done_pid]}
  unset "running[$done_pid]"
  cat "$work/$engine.log"
  [ "$rc" -eq 0 ] || failed=1
}
start_all=$SECONDS
for engine in "${engines[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do finish_one; done
  echo "tests/web: $engine starts ($((SECONDS - start_all)) s in)"
  run_engine "$engine" &
  running[$!]=$engine
done
while [ ${#running[@]} -gt 0 ]; do finish_one; done
summaries=()
for engine in "${engines[@]}"; do
  summaries+=("$(cat "$work/$engine.line" 2>/dev/null || echo "$engine: FAILED, it said nothing")")
done

echo
echo "==== tests/web: summary, $((SECONDS - start_all)) s in all, $jobs engines at a time"
printf '%s\n' "${summaries[@]}"
exit "$failed"
