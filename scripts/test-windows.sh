#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows executables with mingw-w64: build/mingw64/vellatro.exe (x86_64, with the core's and the
# Windows front end's tests) and build/mingw32/vellatro.exe (i686). A Linux build configured with
# -DVELLATRO_WINDOWS_BUILD_DIR=$PWD/build then runs them under Wine through ctest (tests win32.*).
# Usage: test-windows.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build windows desktop-tests
for preset in mingw64 mingw32; do
  cmake --preset "$preset" >/dev/null
  cmake --build --preset "$preset"
done
echo "Windows builds ready: build/mingw64/vellatro.exe, build/mingw32/vellatro.exe"
