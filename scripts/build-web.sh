#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the browser page with Debian's emscripten: build/web/ (index.html is the game; the folder is served
# as it is, or zipped) holding also vellatro-single.html, the whole game in one file that opens from file://.
# Usage: scripts/build-web.sh [--debug] [--out DIR]
#   --debug: Emscripten's assertions and no optimisation; --out: build there instead of build/web
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
cd "$root"

debug=0
out="$root/build/web"
while [ $# -gt 0 ]; do
  case "$1" in
    --debug) debug=1 ;;
    --out) out=$(mkdir -p "$2" && cd "$2" && pwd); shift ;;
    *) echo "usage: $0 [--debug] [--out DIR]" >&2; exit 2 ;;
  esac
  shift
done

"$root/scripts/install-deps.sh" web

version=$(sed -n 's/^project(Vellatro VERSION \([0-9.]*\).*/\1/p' CMakeLists.txt)
work="$out.work"
rm -rf "$out"/*
mkdir -p "$out" "$work/obj" "$work/single" "$root/build/web-test"

# The window's layout table and the key table, written by the C++ that holds them.
c++ -std=c++20 -O1 -Wall -Wextra -I"$root" window/web/gen_tables.cpp -o "$work/gen_tables"
"$work/gen_tables" "$work/tables.js" "$root/build/web-test/key_cases.json"

sources=(
  core/game.cpp core/game_view.cpp core/numbers.cpp
  platform/standard/standard_random.cpp records/file_store.cpp records/record_store.cpp
  window/held_announcements.cpp
  platform/posix/file_store_posix.cpp
  platform/web/event_loop.cpp platform/web/web_services.cpp platform/web/local_storage_store.cpp
  window/web/web_window.cpp window/web/main.cpp
)
source "$root/scripts/web-flags.sh"
optimise=("${web_optimise[@]}")
checks=("${web_checks[@]}")
objects=()
for source in "${sources[@]}"; do objects+=("$work/obj/$(echo "$source" | tr / _).o"); done
# Two at a time: the machines that build this have two cores.
running=0
for source in "${sources[@]}"; do
  object="$work/obj/$(echo "$source" | tr / _).o"
  # Compiled again only when a source or header changed since, or the flags did.
  if [ -f "$object" ] && [ "$(cat "$work/obj/flags" 2>/dev/null)" = "${optimise[*]}" ] &&
    [ -z "$(find core records platform window -newer "$object" \( -name '*.cpp' -o -name '*.h' \) -print -quit)" ]; then
    continue
  fi
  em++ -std=c++20 "${optimise[@]}" -Wall -Wextra -I"$root" -c "$source" -o "$work/obj/$(echo "$source" | tr / _).o" &
  running=$((running + 1))
  if [ "$running" -ge 2 ]; then
    wait -n
    running=$((running - 1))
  fi
done
while [ "$running" -gt 0 ]; do
  wait -n
  running=$((running - 1))
done
echo "${optimise[*]}" >"$work/obj/flags"

# The page's own script, one part a concern, joined in this order: each takes what the ones before it share.
page_parts=(window boxes input sound storage program)
for part in "${page_parts[@]}"; do cat "window/web/page/$part.js"; done >"$work/page.js"

link=(
  "${optimise[@]}" "${checks[@]}" "${web_link[@]}"
  --pre-js "$work/tables.js" --pre-js "$work/page.js"
)
# Asyncify instruments only the functions that can wait (window/web/waiting.txt): most of the program, the
# library's streams and locales above all, never does. What can wait is found by a link that instruments
# everything and says why; the build stops when the list lacks one of ours.
mkdir -p "$work/advice"
# One thread, so that its lines of advice come out whole.
said="$work/advice/said.txt"
BINARYEN_CORES=1 em++ "${objects[@]}" "${link[@]}" -sASYNCIFY_ADVISE=1 -o "$work/advice/vellatro.js" >"$said" 2>&1 ||
  { cat "$said" >&2; exit 1; }
python3 window/web/check_waiting.py "$said" window/web/waiting.txt "$work/waiting.txt" >&2
link+=(-sASYNCIFY_ONLY=@"$work/waiting.txt")
# The folder's program and the single file's, one a core.
em++ "${objects[@]}" "${link[@]}" -o "$out/vellatro.js" &
folder_link=$!
em++ "${objects[@]}" "${link[@]}" -sSINGLE_FILE=1 -o "$work/single/vellatro.js"
wait "$folder_link"

# Pictures, sounds, the app's manifest and icons, beside the page.
cp assets/divieto.svg assets/nuovi.svg assets/farfalla.svg assets/mano.svg assets/italia.svg assets/cubes.svg \
  assets/laser.wav assets/esplosi.wav "$out/"
cp assets/png/cubes-128.png assets/png/cubes-256.png "$out/"
sed "s/@VERSION@/$version/" window/web/manifest.webmanifest >"$out/manifest.webmanifest"

head='<link rel="manifest" href="manifest.webmanifest">
<link rel="icon" href="cubes.svg" type="image/svg+xml">'
python3 - "$out" "$work" "$version" "$head" <<'PY'
import base64, os, sys
out, work, version, head = sys.argv[1:5]
template = open("window/web/index.html", encoding="utf-8").read()

def page(head_html, scripts_html):
    return template.replace("<!--HEAD-->", head_html).replace("<!--SCRIPTS-->", scripts_html)

# start.js runs the program (vellatro.js, or the single file's text) where the browser can play.
start = open("window/web/start.js", encoding="utf-8").read()
if "</script" in start.lower():
    sys.exit("start.js holds </script: it cannot be inlined")
# The style inside the page: a style sheet fetched on its own would hold start.js, and so the program's
# fetch, until it came.
css = open("window/web/page.css", encoding="utf-8").read()
with open(os.path.join(out, "index.html"), "w", encoding="utf-8") as f:
    f.write(page(head + "\n<style>\n" + css + "</style>", "<script>\n%s</script>" % start))

# One file for file://, where the browser fetches nothing: the program, its .wasm, pictures and sounds
# inside, classic scripts only.
def b64(path):
    return base64.b64encode(open(path, "rb").read()).decode("ascii")
pictures = ",".join('"%s": "data:image/svg+xml;base64,%s"' % (name, b64("assets/%s.svg" % name))
                    for name in ("divieto", "nuovi", "farfalla", "mano", "italia", "cubes"))
sounds = ",".join('"%s": "%s"' % (name, b64("assets/" + name)) for name in ("laser.wav", "esplosi.wav"))
program = open(os.path.join(work, "single", "vellatro.js"), encoding="utf-8").read()
if "</script" in program.lower():
    sys.exit("vellatro.js holds </script: it cannot be inlined")
icon = '<link rel="icon" href="data:image/svg+xml;base64,%s" type="image/svg+xml">' % b64("assets/cubes.svg")
single = page(icon + "\n<style>\n" + css + "</style>",
              "<script>var VellatroEmbedded = {pictures: {%s}, sounds: {%s}};</script>\n"
              '<script type="text/plain" id="vellatro-program">\n%s\n</script>\n<script>\n%s</script>'
              % (pictures, sounds, program, start))
with open(os.path.join(out, "vellatro-single.html"), "w", encoding="utf-8") as f:
    f.write(single)

PY
# The service worker, last: its cache is named by the hash of every other file.
python3 window/web/write_sw.py window/web/sw.js "$out"
echo "Built $out (index.html, vellatro-single.html)"
