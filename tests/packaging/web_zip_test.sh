#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# The web zip as a school gets it: named for the project's version, it holds one folder, Vellatro, with
# exactly the built page's files (index.html among them) and no stray build file; unpacked elsewhere, the
# folder served from 127.0.0.1 opens in Chromium to the name box, and so does vellatro-single.html from
# file://, where Chromium fetches nothing beside it.
# Usage: web_zip_test.sh [WEB_DIR]   (default build/web; the zip goes to build/vellatro-web-<version>.zip)
set -euo pipefail
src=$(cd "$(dirname "$0")/../.." && pwd)
web=$(realpath -m "${1:-$src/build/web}")
say() { echo "web zip: $*"; }
fail() {
  echo "web zip: FAIL: $*" >&2
  exit 1
}
for tool in zip unzip node; do
  command -v "$tool" >/dev/null || fail "$tool is missing: run scripts/install-deps.sh web"
done
[ -f "$web/index.html" ] || "$src/scripts/build-web.sh"
[ -d "$src/tests/web/node_modules/playwright-core" ] ||
  (cd "$src/tests/web" && PLAYWRIGHT_SKIP_BROWSER_DOWNLOAD=1 npm ci --no-audit --no-fund --loglevel=error)

work=$(mktemp -d /tmp/vellatro-web-zip.XXXXXX)
server_pid=""
cleanup() {
  if [ -n "$server_pid" ]; then kill "$server_pid" 2>/dev/null || true; fi
  rm -f "$web/stray.o"
  rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 130' INT TERM

version=$(sed -n 's/^project(Vellatro VERSION \([0-9.]*\).*/\1/p' "$src/CMakeLists.txt")
# A stray file of the kind a build leaves, put beside the page: the zip must leave it out.
touch "$web/stray.o"
bash "$src/packaging/web-zip.sh" "$web" >"$work/web-zip.log" 2>&1 ||
  fail "web-zip.sh: $(cat "$work/web-zip.log")"
rm -f "$web/stray.o"
zip_file="$src/build/vellatro-web-$version.zip"
[ -f "$zip_file" ] || fail "no $zip_file"
say "made $(basename "$zip_file")"

unzip -Z1 "$zip_file" | grep -v '/$' | sort >"$work/listing.txt"
(cd "$web" && find . -type f ! -name '*.o' ! -name '*.map' | sed 's|^\./|Vellatro/|' | sort) >"$work/expected.txt"
diff -u "$work/expected.txt" "$work/listing.txt" || fail "the zip holds other entries than the page's files"
grep -qx 'Vellatro/index.html' "$work/listing.txt" || fail "the zip holds no Vellatro/index.html"
grep -q '\.o$' "$work/listing.txt" && fail "a build file went into the zip"
say "the zip holds: $(tr '\n' ' ' <"$work/listing.txt")"

unpacked="$work/unpacked"
unzip -q "$zip_file" -d "$unpacked"
while IFS= read -r entry; do
  cmp -s "$web/${entry#Vellatro/}" "$unpacked/$entry" || fail "$entry differs from the built page's"
done <"$work/listing.txt"

node "$src/tests/web/server.mjs" "$unpacked/Vellatro" >"$work/url" 2>"$work/server.log" &
server_pid=$!
for _ in $(seq 100); do
  [ -s "$work/url" ] && break
  sleep 0.1
done
[ -s "$work/url" ] || fail "the server did not start: $(cat "$work/server.log")"
urls=("$(head -n 1 "$work/url")")
if [ -f "$unpacked/Vellatro/vellatro-single.html" ]; then
  urls+=("file://$unpacked/Vellatro/vellatro-single.html")
fi
node "$src/tests/web/name-box-shows.mjs" "${urls[@]}" || fail "the unpacked page did not start"
say "PASS"
