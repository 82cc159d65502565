#!/usr/bin/env python3
"""Writes the BMP files that logo_decode_test.cpp reads besides the small
ones of ../make_fixtures.py: the layouts of 16- and 32-bit pixels with bit
fields, the longer info headers, the OS/2 header, a gap before the pixels.

Run from anywhere: python3 tests/data/render/bmp/make_bmp_files.py
Standard library only; the same bytes on every run. The test decodes each
file with our decoder and with stb_image and wants the same pixels (the one
stb_image refuses, with_gap, is checked against its 24-bit twin).
"""
import os
import struct

HERE = os.path.dirname(os.path.abspath(__file__))
W, H = 13, 7  # odd: rows carry padding


def colour(x, y):
    return ((x * 37 + y * 11) * 5 % 256, (x * 13 + y * 53) * 3 % 256, (x * 7 + y * 29) * 11 % 256)  # r, g, b


def rows(pack, bytes_per_pixel):
    out = []
    for y in range(H - 1, -1, -1):  # bottom-up
        row = b"".join(pack(*colour(x, y)) for x in range(W))
        out.append(row + bytes(-len(row) % 4))
    return b"".join(out)


def info(size, bpp, compression, extra=b""):
    head = struct.pack("<IiiHHIIiiII", size, W, H, 1, bpp, compression, 0, 2835, 2835, 0, 0)
    return (head + extra).ljust(size, b"\0")


def bmp(info_header, pixels, masks=b"", gap=0):
    offset = 14 + len(info_header) + len(masks) + gap
    return b"BM" + struct.pack("<IHHI", offset + len(pixels), 0, 0, offset) + info_header + masks + bytes(gap) + pixels


def p555(r, g, b):
    return struct.pack("<H", (r >> 3) << 10 | (g >> 3) << 5 | b >> 3)


def p565(r, g, b):
    return struct.pack("<H", (r >> 3) << 11 | (g >> 2) << 5 | b >> 3)


def p24(r, g, b):
    return bytes([b, g, r])


def pxbgr(r, g, b):
    return bytes([r, g, b, 0])  # a 32-bit layout with red in the low byte


MASKS_565 = struct.pack("<III", 0xF800, 0x07E0, 0x001F)
MASKS_RGBX = struct.pack("<III", 0x000000FF, 0x0000FF00, 0x00FF0000)

FILES = {
    "rgb555_13x7": bmp(info(40, 16, 0), rows(p555, 2)),
    "bitfields565_13x7": bmp(info(40, 16, 3), rows(p565, 2), MASKS_565),
    "bitfields32_red_low_13x7": bmp(info(40, 32, 3), rows(pxbgr, 4), MASKS_RGBX),
    # A version 4 header holds its masks itself.
    "v4_bitfields565_13x7": bmp(info(108, 16, 3, MASKS_565 + bytes(4) + b"BGRs"), rows(p565, 2)),
    "v4_rgb24_13x7": bmp(info(108, 24, 0, bytes(16) + b"BGRs"), rows(p24, 3)),
    "os2_rgb24_13x7": b"BM" + struct.pack("<IHHI", 26 + len(rows(p24, 3)), 0, 0, 26) +
                      struct.pack("<IHHHH", 12, W, H, 1, 24) + rows(p24, 3),
    "with_gap_rgb24_13x7": bmp(info(40, 24, 0), rows(p24, 3), gap=6),
}


def main():
    os.makedirs(os.path.join(HERE, "good"), exist_ok=True)
    for name, data in FILES.items():
        with open(os.path.join(HERE, "good", name + ".bmp"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
