#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes the zip of the browser page that a school puts on its web server or a USB stick: one folder,
# Vellatro, holding build/web's page (index.html and the files it loads, vellatro-single.html that opens
# from file://) and nothing the build leaves beside them.
# Usage: packaging/web-zip.sh [WEB_DIR [OUTPUT.zip]]
#   WEB_DIR is the built page (default build/web, built by scripts/build-web.sh when it has no index.html);
#   OUTPUT.zip is build/vellatro-web-<version>.zip unless given, the version being the project's.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
command -v zip >/dev/null || {
  echo "web-zip: zip is missing: run scripts/install-deps.sh packaging" >&2
  exit 1
}
version=$(sed -n 's/^project(Vellatro VERSION \([0-9.]*\).*/\1/p' "$top/CMakeLists.txt")
[ -n "$version" ] || {
  echo "web-zip: no project version in CMakeLists.txt" >&2
  exit 1
}
web=$(realpath -m "${1:-$top/build/web}")
if [ ! -f "$web/index.html" ]; then
  if [ -n "${1:-}" ]; then
    echo "web-zip: $web holds no index.html" >&2
    exit 1
  fi
  "$top/scripts/build-web.sh"
fi
output=$(realpath -m "${2:-$top/build/vellatro-web-$version.zip}")

# The page's own kinds of file; anything else in the folder (a map, a log, an object) stays out.
files=()
while IFS= read -r -d '' file; do
  files+=("${file#"$web"/}")
done < <(find "$web" -type f \( -name '*.html' -o -name '*.js' -o -name '*.wasm' -o -name '*.css' -o \
  -name '*.svg' -o -name '*.png' -o -name '*.ico' -o -name '*.wav' -o -name '*.webmanifest' -o \
  -name '*.json' -o -name '*.txt' \) ! -name '*.map' -print0 | sort -z)
[ ${#files[@]} -gt 0 ] || {
  echo "web-zip: $web holds none of the page's files" >&2
  exit 1
}

stage=$(mktemp -d)
trap 'rm -rf "$stage"' EXIT
mkdir "$stage/Vellatro"
for file in "${files[@]}"; do
  mkdir -p "$stage/Vellatro/$(dirname "$file")"
  cp "$web/$file" "$stage/Vellatro/$file"
done
mkdir -p "$(dirname "$output")"
rm -f "$output"
# Files only, without Unix extra fields: the listing is exactly the page's files.
(cd "$stage" && zip -q -X -D -r "$output" Vellatro)
echo "web-zip: $output"
unzip -l "$output" 2>/dev/null || true
