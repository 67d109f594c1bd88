#!/usr/bin/env bash
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs what is missing, builds the game and starts it.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh build qt
cmake --preset release >/dev/null
cmake --build --preset release
exec ./build/release/vellatro "$@"
