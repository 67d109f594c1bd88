#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's tests in a real browser: Debian's Chromium driven by playwright-core (pinned by the lockfile
# here, installed with npm ci when missing; it never downloads a browser), the page served from 127.0.0.1 by
# server.mjs, the cases in cases/ run by node's own test runner. Builds the page first when build/web has none.
# Usage: tests/web/run.sh [CASE_FILE ...]   (all of cases/ when none given)
# Environment: VELLATRO_WEB_DIR, the page's folder (default build/web); VELLATRO_WEB_OUT, where pictures and
# failures go (default build/web-tests).
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
export VELLATRO_WEB_DIR=${VELLATRO_WEB_DIR:-$top/build/web}
export VELLATRO_WEB_OUT=${VELLATRO_WEB_OUT:-$top/build/web-tests}

fail() {
  echo "tests/web: $*" >&2
  exit 1
}
[ -x /usr/bin/chromium ] || fail "/usr/bin/chromium is missing: run scripts/install-deps.sh web"
command -v node >/dev/null || fail "node is missing: run scripts/install-deps.sh web"
# Debian's Node.js comes without npm, and its npm package conflicts with a newer Node.js that brings its own:
# so npm is installed only where it is missing.
if ! command -v npm >/dev/null; then
  sudo=()
  [ "$(id -u)" -eq 0 ] || sudo=(sudo)
  "${sudo[@]}" apt-get update -qq
  DEBIAN_FRONTEND=noninteractive "${sudo[@]}" apt-get install -y -qq --no-install-recommends npm
fi
# The pinned playwright-core runs on Debian's Node.js 18 and on newer ones.
node -e 'process.exit(Number(process.versions.node.split(".")[0]) >= 18 ? 0 : 1)' ||
  fail "node $(node --version) is too old for playwright-core: Node 18 or later is needed"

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
# One browser at a time: these machines have two cores, and timing-sensitive pages dislike sharing them.
cd "$here"
node --test --test-concurrency=1 "${cases[@]}"
