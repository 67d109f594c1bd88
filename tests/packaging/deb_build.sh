#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package as a release would: a release configure of its own, the build, then cpack.
# A package left by an earlier run is removed first, so the test after this one never checks a stale one.
# Usage: deb_build.sh SOURCE_DIR BUILD_DIR [CMAKE [CPACK]]
set -euo pipefail
src=$(realpath "$1")
build=$2
cmake=${3:-cmake}
cpack=${4:-cpack}

"$cmake" -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=Release -DVELLATRO_TESTS=OFF
"$cmake" --build "$build"
rm -f "$build"/*.deb
(cd "$build" && "$cpack" -G DEB)
ls -l "$build"/*.deb
