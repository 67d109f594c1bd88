#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The page's benchmark in Debian's Chromium, beside two bare pages in the same run: load to the name box
# (against bare-dialog/), the size of the page's files raw and gzipped, and the renderer's CPU without input
# (against bare-tick/). Prints a table with ratios and the targets; not a test.
# Usage: bench/web/run.sh [--runs N] [--idle-seconds S]   (defaults 10 and 60; about two minutes)
# The page is build/web (VELLATRO_WEB_DIR for another), built by scripts/build-web.sh when missing.
set -euo pipefail
here=$(cd "$(dirname "$0")" && pwd)
top=$(cd "$here/../.." && pwd)
case "${1:-}" in
  -h | --help) sed -n '3,6p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
esac
export PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1
export VELLATRO_WEB_DIR=${VELLATRO_WEB_DIR:-$top/build/web}
[ -x /usr/bin/chromium ] || { echo "bench/web: /usr/bin/chromium is missing: run scripts/install-deps.sh web" >&2; exit 1; }
if ! cmp -s "$top/tests/web/package-lock.json" "$top/tests/web/node_modules/.vellatro-lock" 2>/dev/null; then
  (cd "$top/tests/web" && npm ci --no-audit --no-fund --loglevel=error)
  cp "$top/tests/web/package-lock.json" "$top/tests/web/node_modules/.vellatro-lock"
fi
[ -f "$VELLATRO_WEB_DIR/index.html" ] || "$top/scripts/build-web.sh"
exec node "$here/bench.mjs" "$@"
