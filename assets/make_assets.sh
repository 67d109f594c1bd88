#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Remakes every generated file in assets/ from the SVGs and make_sounds.py.
# The outputs are committed, so building the game needs none of these tools.
# Needs: rsvg-convert (librsvg2-bin) and python3.
set -eu

cd "$(dirname "$0")"
mkdir -p png win32

render() { # svg width height output
    rsvg-convert --width "$2" --height "$3" --output "$4" "$1"
}

for name in cubes divieto italia farfalla mano; do
    render "$name.svg" 32 32 "png/$name-32.png"
    render "$name.svg" 64 64 "png/$name-64.png"   # high-resolution screens
done

# Sizes for a desktop icon theme and for cubes.ico.
for size in 16 22 24 48 128 256; do
    render cubes.svg "$size" "$size" "png/cubes-$size.png"
done

render nuovi.svg 230 40 png/nuovi-230x40.png
render nuovi.svg 460 80 png/nuovi-460x80.png

python3 make_win32.py
python3 make_sounds.py
