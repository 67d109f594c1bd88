#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser page with Debian's emscripten (installed when missing) through CMake's web preset:
# build/web/ (index.html is the game; the folder is served as it is, or zipped) holding also
# vellatro-single.html, the whole game in one file that opens from file://. Same as
# `cmake --preset web && cmake --build --preset web`.
# Usage: scripts/build-web.sh [--debug] [--out DIR]
#   --debug: Emscripten's assertions and no optimisation; --out: build there instead of build/web (the build's
#   own files go to DIR.work)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

debug=OFF
out=""
while [ $# -gt 0 ]; do
  case "$1" in
    --debug) debug=ON ;;
    --out) [ $# -ge 2 ] || { echo "--out needs a folder" >&2; exit 2; }; out=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    *) echo "usage: $0 [--debug] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/install-deps.sh" web

if [ -z "$out" ]; then
  cmake --preset web -DVELLATRO_WEB_DEBUG="$debug" >/dev/null
  cmake --build --preset web
  out=$root/build/web
else
  cmake --preset web -B "$out.work" -DVELLATRO_WEB_DEBUG="$debug" -DVELLATRO_WEB_DIR="$out" >/dev/null
  cmake --build "$out.work" -j2
fi
echo "Built $out (index.html, vellatro-single.html)"
