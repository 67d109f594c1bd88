#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and starts it.
# Usage: scripts/play.sh [--web] [GAME ARGUMENTS]
#   --web: builds the page (scripts/build-web.sh) and serves it on 127.0.0.1 until Ctrl+C, opening it in the
#   desktop's browser when there is one. VELLATRO_WEB_DIR serves an already built folder instead.
set -euo pipefail
cd "$(dirname "$0")/.."

if [ "${1:-}" != "--web" ]; then
  scripts/install-deps.sh build qt
  cmake --preset release >/dev/null
  cmake --build --preset release
  exec ./build/release/vellatro "$@"
fi

folder=${VELLATRO_WEB_DIR:-}
if [ -z "$folder" ]; then
  scripts/build-web.sh
  folder=build/web
fi
[ -f "$folder/index.html" ] || { echo "play.sh: no page in $folder" >&2; exit 1; }

work=$(mktemp -d /tmp/vellatro-play.XXXXXX)
server=""
stop() {
  if [ -n "$server" ]; then kill "$server" 2>/dev/null || true; wait "$server" 2>/dev/null || true; fi
  rm -rf "$work"
}
trap stop EXIT
trap 'exit 130' INT TERM
# On 127.0.0.1 only, at a port the system gives: a service worker runs there as on https.
python3 - "$folder" "$work/url" <<'PY' &
import functools, http.server, sys
folder, url_file = sys.argv[1:3]
class Handler(http.server.SimpleHTTPRequestHandler):
    extensions_map = {**http.server.SimpleHTTPRequestHandler.extensions_map,
                      ".wasm": "application/wasm", ".webmanifest": "application/manifest+json",
                      ".js": "text/javascript", ".svg": "image/svg+xml", ".wav": "audio/wav"}
    def log_message(self, *args):
        pass
server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), functools.partial(Handler, directory=folder))
with open(url_file + ".part", "w") as f:
    f.write("http://127.0.0.1:%d/\n" % server.server_address[1])
import os
os.rename(url_file + ".part", url_file)
try:
    server.serve_forever()
except KeyboardInterrupt:
    pass
PY
server=$!
for _ in $(seq 100); do
  [ -s "$work/url" ] && break
  kill -0 "$server" 2>/dev/null || { echo "play.sh: the server did not start" >&2; exit 1; }
  sleep 0.1
done
url=$(cat "$work/url")
echo "Vellatro: $url (Ctrl+C per fermare)"
if { [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; } && command -v xdg-open >/dev/null; then
  xdg-open "$url" >/dev/null 2>&1 || true
fi
wait "$server"
