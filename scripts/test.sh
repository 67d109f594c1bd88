#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds everything and runs every test: the Windows executables, the Linux build,
# formatting and lint, the whole suite under the sanitizers, the fuzz targets for a while, the page in
# Chromium, Firefox and WebKit, then the whole suite (unit, window, end-to-end, Wine). Every stage runs even when one before it failed, so a red stage
# never hides the state of the others; a stage whose prerequisite failed is reported as skipped, never run
# against a stale build. The verdict comes at the end: one line per stage, and a non-zero exit if any failed.
# Usage: test.sh
set -uo pipefail
cd "$(dirname "$0")/.."

declare -a summary=()
declare -A result=()
failures=0

# run_stage NAME "NEEDED STAGES" FUNCTION: runs FUNCTION in a subshell that stops at its first error.
run_stage() {
  local name=$1 needs=$2 fn=$3 need
  for need in $needs; do
    if [ "${result[$need]:-}" != passed ]; then
      result[$name]=skipped
      summary+=("$(printf '%-22s skipped: needs %s' "$name" "$need")")
      printf '\n==== %s: skipped, needs %s\n' "$name" "$need"
      return 0
    fi
  done
  printf '\n==== %s\n' "$name"
  local start=$SECONDS rc
  (
    set -euo pipefail
    "$fn"
  )
  rc=$?
  local took=$((SECONDS - start))
  if [ "$rc" -eq 0 ]; then
    result[$name]=passed
    summary+=("$(printf '%-22s passed in %d s' "$name" "$took")")
  else
    result[$name]=failed
    failures=$((failures + 1))
    summary+=("$(printf '%-22s FAILED (exit %d) in %d s' "$name" "$rc" "$took")")
  fi
}

install() { scripts/install-deps.sh; }

windows_build() {
  # A script that lost its run bit must not quietly leave the Windows tests out.
  if [ ! -x scripts/test-windows.sh ]; then
    echo "scripts/test-windows.sh is not executable: the Windows stage cannot run (chmod +x it)" >&2
    return 1
  fi
  scripts/test-windows.sh
}

linux_build() {
  # The Wine tests are registered only over Windows executables built in this run.
  local windows_dir=""
  [ "${result[windows-build]:-}" = passed ] && windows_dir="$PWD/build"
  cmake --preset default -DVELLATRO_WINDOWS_BUILD_DIR="$windows_dir" >/dev/null
  cmake --build --preset default
}

lint() { scripts/lint.sh; }

sanitizers() {
  cmake --preset sanitize >/dev/null
  cmake --build --preset sanitize
  ctest --preset sanitize -j2 --label-exclude 'slow|long'
}

fuzzing() { scripts/fuzz.sh 20; }

web_build() { scripts/build-web.sh; }

# The page in three engines, two at a time (Chromium and Firefox ESR, then WebKitGTK), its zip included; then
# played by keys in Chromium with Orca listening.
web_tests() {
  tests/web/run.sh
  tests/web/orca_page.sh
}

# Every test: the Linux build's own tests, which the sanitizer stage has just run built with the sanitizers,
# run again here only when that stage did not pass; the Windows build's, the packages' and the long stress
# always run here.
every_test() {
  if [ "${result[sanitizers]:-}" = passed ]; then
    ctest --preset default -j2 -L 'wine|slow|long'
  else
    ctest --preset default -j2
  fi
}

run_stage install "" install
run_stage windows-build "install" windows_build
run_stage linux-build "install" linux_build
run_stage lint "linux-build" lint
run_stage sanitizers "install" sanitizers
run_stage fuzzing "install" fuzzing
run_stage web-build "install" web_build
run_stage web-tests "web-build" web_tests
run_stage every-test "linux-build" every_test
if [ "${result[windows-build]}" != passed ]; then
  summary+=("$(printf '%-22s skipped: needs windows-build' 'tests under Wine')")
fi

printf '\n==== Summary\n'
printf '%s\n' "${summary[@]}"
if [ "$failures" -ne 0 ]; then
  echo "test.sh: $failures stage(s) failed"
  exit 1
fi
echo "test.sh: every stage passed"
