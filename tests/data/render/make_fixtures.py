#!/usr/bin/env python3
"""Writes the small logo files the render tests read.

Run from anywhere: python3 tests/data/render/make_fixtures.py
BMP and PNG files are written byte by byte with the standard library (the
PNG files through scripts/lib/pngfile.py); the JPEG comes from ImageMagick's
convert (only needed when regenerating).

Every BMP holds the same 5 x 3 picture (odd width, so rows carry padding):
pixel (x, y) has colour PALETTE[(x + 2 * y) % n], n = 2 for 1-bit files and
4 otherwise. logo_test.cpp checks the pixels against the same rule.
"""
import os
import struct
import subprocess
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "scripts", "lib"))
from pngfile import pack, png  # noqa: E402
PALETTE = [(0, 0, 0), (255, 255, 255), (200, 30, 40), (10, 120, 250)]  # (r, g, b)
W, H = 5, 3


def write(name, data):
    with open(os.path.join(HERE, name), "wb") as f:
        f.write(data)


def index(x, y, n):
    return (x + 2 * y) % n


# ---- BMP ----------------------------------------------------------------

def bmp(bpp, top_down, header=40, alpha=None):
    n = 2 if bpp == 1 else 4
    rows = []
    for y in range(H):
        if bpp <= 8:
            # Palette indices are packed as PNG packs its samples.
            out = bytearray(pack([index(x, y, n) for x in range(W)], bpp))
        else:
            out = bytearray()
            for x in range(W):
                r, g, b = PALETTE[index(x, y, n)]
                out += bytes([b, g, r])
                if bpp == 32:
                    # The fourth byte varies (0 = "transparent"); loaders ignore it.
                    out.append(alpha(x, y) if alpha else 0)
        while len(out) % 4:
            out.append(0)
        rows.append(bytes(out))
    order = rows if top_down else rows[::-1]
    pixels = b"".join(order)
    palette = b""
    if bpp <= 8:
        colours = PALETTE[:2] if bpp == 1 else PALETTE + [(0, 0, 0)] * ((1 << bpp) - 4)
        palette = b"".join(bytes([b, g, r, 0]) for r, g, b in colours)
    height = -H if top_down else H
    if header == 40:
        info = struct.pack("<IiiHHIIiiII", 40, W, height, 1, bpp, 0, len(pixels), 2835, 2835,
                           len(palette) // 4, 0)
    else:  # BITMAPV5HEADER with explicit bit fields, alpha mask included
        info = struct.pack("<IiiHHIIiiII", 124, W, height, 1, bpp, 3, len(pixels), 2835, 2835, 0, 0)
        info += struct.pack("<IIII", 0x00FF0000, 0x0000FF00, 0x000000FF, 0xFF000000)
        info += b"sRGB" + bytes(36) + struct.pack("<III", 0, 0, 0) + struct.pack("<IIII", 4, 0, 0, 0)
        assert len(info) == 124
    offset = 14 + len(info) + len(palette)
    head = b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset)
    return head + info + palette + pixels


def one_by_one_bmp():
    info = struct.pack("<IiiHHIIiiII", 40, 1, 1, 1, 24, 0, 4, 2835, 2835, 0, 0)
    pixels = bytes([30, 20, 10, 0])  # b, g, r + padding
    head = b"BM" + struct.pack("<IHHI", 14 + 40 + 4, 0, 0, 14 + 40)
    return head + info + pixels


def zero_width_bmp():
    info = struct.pack("<IiiHHIIiiII", 40, 0, 3, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + info


def huge_bmp():
    """Declares 100000 x 100000 24-bit pixels and holds none of them."""
    info = struct.pack("<IiiHHIIiiII", 40, 100000, 100000, 1, 24, 0, 0, 2835, 2835, 0, 0)
    return b"BM" + struct.pack("<IHHI", 54, 0, 0, 54) + info


# ---- PNG ----------------------------------------------------------------

def png16_alpha():
    """2 x 1, 16-bit RGBA: black at alpha 32768, then red at alpha 0."""
    row = struct.pack(">HHHH", 0, 0, 0, 32768) + struct.pack(">HHHH", 65535, 0, 0, 0)
    return png(2, 1, 16, 6, [row])


def png8_alpha():
    """2 x 1, 8-bit RGBA: red at alpha 128, then opaque (10, 20, 30)."""
    return png(2, 1, 8, 6, [bytes([255, 0, 0, 128, 10, 20, 30, 255])])


def png_1x1():
    return png(1, 1, 8, 2, [bytes([10, 20, 30])])


def png_huge_dims():
    """Declares 100000 x 100000 RGB pixels with a few bytes of data."""
    return png(100000, 100000, 8, 2, [], idat=zlib.compress(b"\0" * 64))


def png_bomb():
    """A 1 x 1 image whose data inflates to 32 MB."""
    return png(1, 1, 8, 2, [], idat=zlib.compress(b"\0" * (32 << 20), 9))


def png_truncated():
    good = png(64, 64, 8, 2, [bytes((x * 7 + y * 3) & 255 for x in range(64 * 3)) for y in range(64)])
    return good[: len(good) // 2]


# ---- JPEG ---------------------------------------------------------------

def jpeg_files():
    path = os.path.join(HERE, "photo_jpeg.png")  # a JPEG, named .png on purpose
    subprocess.run(["convert", "-size", "16x8", "xc:#3366cc", "-quality", "95", "jpg:" + path], check=True)
    with open(path, "rb") as f:
        data = f.read()
    write("truncated.jpg", data[: len(data) * 2 // 3])
    # Huge declared size: patch the SOF0 frame's height and width to 65000.
    at = data.index(b"\xff\xc0")
    huge = bytearray(data)
    huge[at + 5 : at + 9] = struct.pack(">HH", 65000, 65000)
    write("huge.jpg", bytes(huge))


def main():
    for bpp in (1, 4, 8, 24, 32):
        write(f"bmp{bpp}_bottomup.bmp", bmp(bpp, False))
        write(f"bmp{bpp}_topdown.bmp", bmp(bpp, True))
    write("bmp32_v5_alpha.bmp", bmp(32, False, header=124, alpha=lambda x, y: 0 if (x + y) % 2 else 255))
    write("one.bmp", one_by_one_bmp())
    write("huge.bmp", huge_bmp())
    write("zero_width.bmp", zero_width_bmp())
    full = bmp(24, False)
    write("truncated.bmp", full[: len(full) - 20])
    write("alpha16.png", png16_alpha())
    write("alpha8.png", png8_alpha())
    write("one.png", png_1x1())
    write("png_named.bmp", png_1x1())
    write("bmp_named.png", bmp(24, False))
    write("huge.png", png_huge_dims())
    write("bomb.png", png_bomb())
    write("truncated.png", png_truncated())
    write("garbage.png", b"\x89PNG\r\n\x1a\n" + bytes(range(256)) * 4)
    write("notes.txt", "not an image\n".encode())
    jpeg_files()


if __name__ == "__main__":
    main()
