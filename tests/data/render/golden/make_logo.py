#!/usr/bin/env python3
"""Writes the logo pictures of the golden tickets and the image programmes'
tests, with the standard library only. Run: python3 make_logo.py

logo.png          240 x 160 photograph-like picture: a sky gradient, a dark
                  disc with a soft edge and grey stripes, so that the dither
                  of the logo area shows beside thresholded text.
../../ticket/black16.png  16 x 16 solid black: stays black through any
                  scaling and dithering, so its raster is the same on every
                  text backend.
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "scripts", "lib"))
import pngfile  # noqa: E402


def png(path, w, h, pixel):
    """An 8-bit RGB PNG of pixel(x, y), three bytes each."""
    rows = [b"".join(bytes(pixel(x, y)) for x in range(w)) for y in range(h)]
    with open(path, "wb") as f:
        f.write(pngfile.png(w, h, 8, 2, rows, level=9))


def photo(x, y):
    sky = 255 - y  # light at the top
    r, g, b = sky - 40 + x // 8, sky - 10, sky
    d = math.hypot(x - 120, y - 90) - 55
    if d < 8:
        t = max(0.0, min(1.0, (d + 8) / 16))  # soft edge
        r, g, b = (int(30 + (r - 30) * t), int(40 + (g - 40) * t), int(60 + (b - 60) * t))
    if (x // 12) % 4 == 0 and y > 130:
        r, g, b = 128, 128, 128
    return bytes(max(0, min(255, v)) for v in (r, g, b))


png(os.path.join(HERE, "logo.png"), 240, 160, photo)
png(os.path.join(HERE, "..", "..", "ticket", "black16.png"), 16, 16, lambda x, y: b"\0\0\0")
