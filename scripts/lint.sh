#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks formatting and runs clang-tidy over the project's own C++ sources.
# Usage: lint.sh [--fix]   (--fix rewrites the files' formatting instead of checking it)
set -euo pipefail
cd "$(dirname "$0")/.."
mapfile -t files < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' | grep -v '^build/')
if [ "${1:-}" = "--fix" ]; then
  clang-format -i "${files[@]}"
else
  clang-format --dry-run -Werror "${files[@]}"
fi
# Every file that takes comments names its licence in its first lines (after a shebang or a shellcheck line).
mapfile -t commented < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.rc' '*.sh' '*.py' \
  '*.cmake' '*CMakeLists.txt' | grep -v '^build/')
unlicensed=$(for f in "${commented[@]}"; do head -n 2 "$f" | grep -q 'SPDX-License-Identifier: GPL-3.0-or-later' || echo "$f"; done)
if [ -n "$unlicensed" ]; then
  echo "lint: no SPDX-License-Identifier line at the top of:" >&2
  echo "$unlicensed" >&2
  exit 1
fi
# The three front ends keep to their own folders. window/'s own files are built into every one of them, so they
# include no toolkit (Qt, Win32, Emscripten; any <*.h> is a C or system header) and nothing of one front end;
# and no front end includes another's files.
includes() { # FILE...: FILE:LINE:PATH for each #include
  grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/' || true
}
front_ends=(qt win32 web)
mapfile -t window_files < <(git ls-files --cached --others --exclude-standard -- 'window/*.cpp' 'window/*.h' \
  'window/*.rc' | grep -v '^build/')
shared=() && for f in "${window_files[@]}"; do [[ $f == window/*/* ]] || shared+=("$f"); done
crossings=$(
  [ ${#shared[@]} -eq 0 ] || includes "${shared[@]}" | while IFS=: read -r f line path; do
    case "$path" in
      \<Q* | \<*.h\> | \<emscripten*)
        echo "$f:$line: includes $path: a file shared by the front ends includes no toolkit's or system header" ;;
      \"window/*/* | \"platform/*/*)
        echo "$f:$line: includes $path: a file shared by the front ends includes none of one front end or system" ;;
    esac
  done
  for fe in "${front_ends[@]}"; do
    mine=() && for f in "${window_files[@]}"; do [[ $f == window/$fe/* ]] && mine+=("$f"); done
    [ ${#mine[@]} -eq 0 ] && continue
    includes "${mine[@]}" | while IFS=: read -r f line path; do
      for other in "${front_ends[@]}"; do
        [ "$other" = "$fe" ] && continue
        if [[ $path == *window/$other/* || $path == *../$other/* ]]; then
          echo "$f:$line: includes $path: window/$fe/ includes nothing of window/$other/"
        fi
      done
    done
  done
  true
)
if [ -n "$crossings" ]; then
  echo "lint: an include across the front ends' folders:" >&2
  echo "$crossings" >&2
  exit 1
fi
db=build/default/compile_commands.json
if [ ! -f "$db" ]; then
  echo "lint: configure the default preset first (cmake --preset default)" >&2
  exit 1
fi
# clang-tidy reads only what the Linux build compiles; the Windows sources are checked by the cross build's warnings.
mapfile -t units < <(printf '%s\n' "${files[@]}" | grep '\.cpp$' | grep -v -e '/win32/' -e '^fuzz/' |
  while read -r f; do grep -q "\"file\": \".*/$f\"" "$db" && echo "$f"; done)
# Two at a time, one per core; clang-tidy's count of the system headers' silenced warnings is only noise.
printf '%s\n' "${units[@]}" | xargs -P2 -n4 clang-tidy -p build/default --quiet 2> >(grep -v 'warnings generated' >&2)
echo "lint: clean (${#files[@]} files formatted, ${#units[@]} units tidy, ${#commented[@]} files licensed)"
