#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test: formatting and lint, the Windows
# executables, the whole suite under the sanitizers, the fuzz targets for a while, then the whole suite (unit,
# window, end-to-end, Wine).
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

stage() { printf '\n==== %s\n' "$*"; }

stage "Windows executables"
# A script that lost its run bit must not quietly leave the Windows tests out.
if [ ! -x scripts/test-windows.sh ]; then
  echo "scripts/test-windows.sh is not executable: the Windows stage cannot run (chmod +x it)" >&2
  exit 1
fi
scripts/test-windows.sh
windows_dir="$PWD/build"

stage "Configure and build (Linux)"
cmake --preset default -DVELLATRO_WINDOWS_BUILD_DIR="$windows_dir" >/dev/null
cmake --build --preset default

stage "Format and lint"
scripts/lint.sh

stage "Sanitizers"
cmake --preset sanitize >/dev/null
cmake --build --preset sanitize
ASAN_OPTIONS=detect_leaks=1 UBSAN_OPTIONS=print_stacktrace=1 \
  ctest --preset sanitize -j2 --label-exclude slow

stage "Fuzzing"
scripts/fuzz.sh 20

stage "Every test"
ctest --preset default -j2
