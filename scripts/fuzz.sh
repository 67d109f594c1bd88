#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the libFuzzer targets with clang (AddressSanitizer and UndefinedBehaviorSanitizer) and runs each for
# a bounded time, starting from the seeds in fuzz/corpus/. Exits non-zero when a target crashes; the input
# that did it is kept in build/fuzz/crashes/.
# Usage: fuzz.sh [seconds per target, default 20]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds=${1:-20}
CXX=clang++ cmake -S . -B build/fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELLATRO_QT=OFF \
  -DVELLATRO_TESTS=OFF -DVELLATRO_FUZZ=ON >/dev/null
cmake --build build/fuzz
mkdir -p build/fuzz/crashes
failed=()
for target in record_file clean_name game; do
  # New inputs go to a working corpus in the build folder; the committed seeds stay as they are.
  corpus=build/fuzz/corpus/$target
  mkdir -p "$corpus"
  echo "fuzz: $target for $seconds s"
  if ! UBSAN_OPTIONS=print_stacktrace=1 "build/fuzz/fuzz/${target}_fuzzer" -max_total_time="$seconds" \
    -print_final_stats=1 -artifact_prefix="build/fuzz/crashes/$target-" "$corpus" "fuzz/corpus/$target" \
    2>"build/fuzz/$target.log"; then
    failed+=("$target")
    tail -n 40 "build/fuzz/$target.log" >&2
  fi
  grep -E '^(Done|stat::number_of_executed_units|stat::peak_rss_mb)' "build/fuzz/$target.log" || true
done
if [ ${#failed[@]} -ne 0 ]; then
  echo "fuzz: crashed: ${failed[*]} (inputs in build/fuzz/crashes/)" >&2
  exit 1
fi
echo "fuzz: no crash"
