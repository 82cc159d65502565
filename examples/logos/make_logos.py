#!/usr/bin/env python3
"""Draws the logos of the ready-made designs in examples/ as 8-bit grey PNG
files beside this script: plain black pictograms on white, as a thermal
printer shows them best (the ticket dithers a logo; flat shapes stay crisp).

  phong-kham.png  a cross in a ring (the clinic)
  nha-thuoc.png   a capsule in a ring (the pharmacy)
  mot-cua.png     a building with columns (the one-stop public-service office)

The shapes are signed distances in a 256-unit square, one sample per pixel,
edges smoothed over one pixel, with the helpers of the program icon's
generator. The output is the same bytes on every run, so a regenerated file
compares equal to the committed one.

Usage: make_logos.py [FOLDER]   (default: the folder of this script)
"""
import math
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.join(HERE, "..", "..")
sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
sys.path.insert(0, os.path.join(ROOT, "src", "win"))
import pngfile  # noqa: E402
from make_icon import capsule, circle, cover, rounded_box  # noqa: E402

SIZE = 256


def ring(px, py, r, width):
    """A circular band of the given width around the centre."""
    return abs(circle(px, py, 128, 128, r)) - width / 2


def clinic(px, py):
    cross = min(rounded_box(px, py, 128, 128, 22, 66, 6), rounded_box(px, py, 128, 128, 66, 22, 6))
    return min(ring(px, py, 112, 16), cross)


def pharmacy(px, py):
    # A capsule across the ring from lower left to upper right: its upper
    # half filled, its lower half an outline, split across its axis.
    body = capsule(px, py, 84, 172, 172, 84, 34)
    outline = abs(body) - 6
    upper = max(body, (py - 128) - (px - 128))
    return min(ring(px, py, 112, 16), outline, upper)


def half_plane(px, py, ax, ay, bx, by):
    """Distance to the line through a and b, negative on its left."""
    dx, dy = bx - ax, by - ay
    return ((px - ax) * dy - (py - ay) * dx) / math.hypot(dx, dy)


def office(px, py):
    roof = max(half_plane(px, py, 28, 84, 128, 24), half_plane(px, py, 128, 24, 228, 84), py - 84)
    lintel = rounded_box(px, py, 128, 96, 96, 8, 2)
    columns = min(rounded_box(px, py, x, 152, 11, 44, 3) for x in (58, 104, 152, 198))
    steps = min(rounded_box(px, py, 128, 206, 100, 7, 2), rounded_box(px, py, 128, 224, 116, 7, 2))
    return min(roof, lintel, columns, steps)


LOGOS = {"phong-kham.png": clinic, "nha-thuoc.png": pharmacy, "mot-cua.png": office}


def grey_png(shape):
    rows = []
    for y in range(SIZE):
        rows.append(bytes(round(255 * (1 - cover(shape(x + 0.5, y + 0.5), 1.0))) for x in range(SIZE)))
    return pngfile.png(SIZE, SIZE, 8, 0, rows, level=9)


def main():
    folder = sys.argv[1] if len(sys.argv) > 1 else HERE
    for name, shape in LOGOS.items():
        with open(os.path.join(folder, name), "wb") as f:
            f.write(grey_png(shape))


if __name__ == "__main__":
    main()
