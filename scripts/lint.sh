#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Checks formatting, the licence lines and the folders' include rules, and runs clang-tidy over the project's own
# C++ sources.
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
# Who may include whom, one rule a row: the files it covers (a pattern on the path), the includes it forbids (a
# pattern on the include as written, <...> or "..."), and the rule a crossing breaks. A toolkit is Qt, Win32 or
# Emscripten; any <*.h> is a C or system header.
include_rules=$(
  cat <<'RULES'
^core/               ^<(Q|emscripten)|\.h>$            core/ includes no toolkit and no system header: standard C++ only
^core/               ^"(platform|window)/              core/ includes no platform room and no front end: it owns the interfaces they implement
^records/            ^<(Q|emscripten)|\.h>$            records/ includes no toolkit and no system header: standard C++ only
^records/            ^"(core|platform|window)/         records/ includes nothing of the project above it
^platform/           ^"window/                         platform/ includes no front end: a room only implements the core's interfaces
^window/[^/]+$       ^<(Q|emscripten)|\.h>$            window/'s shared files include no toolkit and no system header
^window/[^/]+$       ^"(window|platform)/[^/]+/        window/'s shared files include nothing of one front end or platform room
^window/qt/          (window|\.\.)/(win32|web)/        window/qt/ includes nothing of another front end
^window/win32/       (window|\.\.)/(qt|web)/           window/win32/ includes nothing of another front end
^window/web/         (window|\.\.)/(qt|win32)/         window/web/ includes nothing of another front end
^(core|records|platform|window)/  ^"tests/             no product file includes tests/: fakes and test tables live only there
RULES
)
includes() { # FILE...: FILE:LINE:PATH for each #include
  grep -H -n -E '^[[:space:]]*#[[:space:]]*include[[:space:]]*[<"]' "$@" |
    sed -E 's/^([^:]*:[0-9]+):[[:space:]]*#[[:space:]]*include[[:space:]]*([<"][^>"]*[>"]).*/\1:\2/' || true
}
scopes=() forbids=() rules=()
while read -r scope forbidden rule; do scopes+=("$scope") forbids+=("$forbidden") rules+=("$rule"); done <<<"$include_rules"
# The rules cover the product's folders; tests/, fuzz/ and bench/ may include anything.
mapfile -t sources < <(git ls-files --cached --others --exclude-standard -- '*.cpp' '*.h' '*.rc' |
  grep -E '^(core|records|platform|window)/')
crossings=$(
  includes "${sources[@]}" | while IFS=: read -r f line path; do
    for i in "${!rules[@]}"; do
      if [[ $f =~ ${scopes[i]} && $path =~ ${forbids[i]} ]]; then echo "$f:$line: includes $path: ${rules[i]}"; fi
    done
  done
)
if [ -n "$crossings" ]; then
  echo "lint: an include that breaks the folders' rules:" >&2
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
