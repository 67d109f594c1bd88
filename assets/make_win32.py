#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Builds the Windows resources in win32/ from the PNG renders in png/.

cubes.ico and mano.cur are written by hand here because ImageMagick cannot
set a cursor's hot spot; the BMPs are 24-bit with the picture flattened onto
the background of the window it sits in. Standard library only.
Usage: python3 make_win32.py   (run from anywhere; paths are relative to here)
"""

import os
import struct
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
PNG_DIR = os.path.join(HERE, "png")
OUT_DIR = os.path.join(HERE, "win32")

# Hot spot of the hand at 32x32: the tip of the index finger (see mano.svg).
MANO_HOTSPOT = (12, 1)

# Background each picture control is painted on; the -64 and -2x ones, twice the size, are drawn on
# screens denser than 96 dpi, so that no picture is a small one stretched.
BMP_BACKGROUNDS = {
    "divieto": ("divieto-32.png", 0xFFC080),
    "farfalla": ("farfalla-32.png", 0xFFC0FF),
    "italia": ("italia-32.png", 0xF0F0F0),
    "mano": ("mano-32.png", 0xFFC0FF),
    "nuovi": ("nuovi-230x40.png", 0xC0C0C0),
    "divieto-64": ("divieto-64.png", 0xFFC080),
    "farfalla-64": ("farfalla-64.png", 0xFFC0FF),
    "italia-64": ("italia-64.png", 0xF0F0F0),
    "mano-64": ("mano-64.png", 0xFFC0FF),
    "nuovi-2x": ("nuovi-460x80.png", 0xC0C0C0),
}


def read_png(path):
    """Decodes an 8-bit RGB/RGBA non-interlaced PNG into rows of RGBA tuples."""
    with open(path, "rb") as f:
        data = f.read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        raise ValueError(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        pos += 12 + length
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        elif kind == b"IEND":
            break
    width, height, depth, ctype, _, _, interlace = header
    if depth != 8 or ctype not in (2, 6) or interlace:
        raise ValueError(f"{path}: only 8-bit RGB/RGBA, non-interlaced")
    bpp = 4 if ctype == 6 else 3
    raw = zlib.decompress(idat)
    stride = width * bpp
    prev = bytearray(stride)
    rows = []
    for y in range(height):
        start = y * (stride + 1)
        ftype = raw[start]
        line = bytearray(raw[start + 1:start + 1 + stride])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            c = prev[i - bpp] if i >= bpp else 0
            if ftype == 1:
                line[i] = (line[i] + a) & 0xFF
            elif ftype == 2:
                line[i] = (line[i] + b) & 0xFF
            elif ftype == 3:
                line[i] = (line[i] + (a + b) // 2) & 0xFF
            elif ftype == 4:
                p = a + b - c
                pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
                pred = a if pa <= pb and pa <= pc else (b if pb <= pc else c)
                line[i] = (line[i] + pred) & 0xFF
        prev = line
        rows.append([tuple(line[x * bpp:x * bpp + bpp]) + ((255,) if bpp == 3 else ())
                     for x in range(width)])
    return width, height, rows


def dib_32(width, height, rows):
    """Icon/cursor image: BITMAPINFOHEADER, BGRA bottom-up, then the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, width, height * 2, 1, 32, 0,
                         0, 0, 0, 0, 0)
    xor = b"".join(bytes((b, g, r, a)) for row in reversed(rows)
                   for (r, g, b, a) in row)
    mask_stride = ((width + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(mask_stride)
        for x, (_, _, _, a) in enumerate(row):
            if a < 128:  # transparent pixel: bit set in the AND mask
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + xor + bytes(mask)


def write_icon_file(path, kind, entries):
    """kind 1 = .ico, 2 = .cur. entries: (width, height, x_field, y_field, blob)."""
    head = struct.pack("<HHH", 0, kind, len(entries))
    offset = 6 + 16 * len(entries)
    directory, blobs = b"", b""
    for width, height, f1, f2, blob in entries:
        directory += struct.pack("<BBBBHHII", width % 256, height % 256, 0, 0,
                                 f1, f2, len(blob), offset)
        offset += len(blob)
        blobs += blob
    with open(path, "wb") as f:
        f.write(head + directory + blobs)


def write_ico():
    entries = []
    for size in (16, 32, 48, 256):
        path = os.path.join(PNG_DIR, f"cubes-{size}.png")
        if size == 256:
            # Large icons are stored as PNG, as Windows expects at 256 px.
            with open(path, "rb") as f:
                blob = f.read()
        else:
            w, h, rows = read_png(path)
            blob = dib_32(w, h, rows)
        # For icons the two fields are colour planes (1) and bits per pixel.
        entries.append((size, size, 1, 32, blob))
    write_icon_file(os.path.join(OUT_DIR, "cubes.ico"), 1, entries)


def write_cur():
    entries = []
    # Windows picks the entry of the system's cursor size: 64 on dense screens.
    for size in (32, 64):
        w, h, rows = read_png(os.path.join(PNG_DIR, f"mano-{size}.png"))
        scale = size // 32
        # For cursors the two fields are the hot spot's x and y.
        entries.append((w, h, MANO_HOTSPOT[0] * scale, MANO_HOTSPOT[1] * scale,
                        dib_32(w, h, rows)))
    write_icon_file(os.path.join(OUT_DIR, "mano.cur"), 2, entries)


def write_bmp(path, width, height, rows, background):
    """24-bit BMP, alpha flattened onto the given 0xRRGGBB background."""
    br, bg, bb = (background >> 16) & 255, (background >> 8) & 255, background & 255
    stride = (width * 3 + 3) & ~3
    pixels = bytearray()
    for row in reversed(rows):
        line = bytearray()
        for (r, g, b, a) in row:
            mix = lambda fg, back: (fg * a + back * (255 - a) + 127) // 255
            line += bytes((mix(b, bb), mix(g, bg), mix(r, br)))
        line += bytes(stride - len(line))
        pixels += line
    info = struct.pack("<IiiHHIIiiII", 40, width, height, 1, 24, 0,
                       len(pixels), 2835, 2835, 0, 0)
    file_header = struct.pack("<2sIHHI", b"BM", 14 + len(info) + len(pixels),
                              0, 0, 14 + len(info))
    with open(path, "wb") as f:
        f.write(file_header + info + pixels)


def main():
    os.makedirs(OUT_DIR, exist_ok=True)
    write_ico()
    write_cur()
    for name, (png, background) in BMP_BACKGROUNDS.items():
        w, h, rows = read_png(os.path.join(PNG_DIR, png))
        write_bmp(os.path.join(OUT_DIR, f"{name}.bmp"), w, h, rows, background)


if __name__ == "__main__":
    main()
