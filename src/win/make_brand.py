#!/usr/bin/env python3
"""Draws the brand picture of the window's header band as an opaque PNG.

The picture is 682 x 236 pixels: the queue ticket of the program icon on the
left and the wordmark QUORVAN beside it, dark on white. The window keeps only
each pixel's darkness (it redraws the picture from the band colour to the
accent colour), so the picture has no colours of its own.

The result is committed as brand.png next to this script; the build embeds
that file. Run this script again only to change the picture.

Usage: make_brand.py OUTPUT.png
"""
import sys

from make_icon import capsule, cover, digits, perforation, rgba_png, rounded_box, ticket

WIDTH, HEIGHT = 682, 236
INK = (0, 0, 0)
PAPER = (255, 255, 255)

# The ticket mark, drawn in the icon's 256-unit space at MARK_SCALE pixels
# per unit with its centre at (MARK_X, MARK_Y).
MARK_SCALE = 0.75
MARK_X, MARK_Y = 100.0, 118.0

# Letters: cells of CELL_W x CELL_H pixels, GAP apart, strokes STROKE wide.
CELL_W, CELL_H, GAP = 56, 120, 10
STROKE = 13.0  # half the stroke width
TOP = (HEIGHT - CELL_H) // 2
LEFT = 212


def stadium_ring(px, py, cx, cy, hw, hh):
    """A closed stroke around a stadium (a box with round ends)."""
    return abs(rounded_box(px, py, cx, cy, hw, hh, hw)) - STROKE


def letter_o(x, y):
    return stadium_ring(x, y, 28, 60, 15, 47)


def letter_q(x, y):
    return min(letter_o(x, y), capsule(x, y, 34, 88, 52, 116, 11))


def letter_u(x, y):
    bowl = max(stadium_ring(x, y, 28, 60, 15, 47), 60 - y)
    return min(bowl, capsule(x, y, 13, 13, 13, 60, STROKE), capsule(x, y, 43, 13, 43, 60, STROKE))


def letter_r(x, y):
    stem = capsule(x, y, 13, 13, 13, 107, STROKE)
    bowl = max(stadium_ring(x, y, 28, 37, 15, 24), 13 - x)
    leg = capsule(x, y, 28, 61, 45, 107, STROKE)
    return min(stem, bowl, leg)


def letter_v(x, y):
    return min(capsule(x, y, 9, 13, 28, 107, STROKE), capsule(x, y, 47, 13, 28, 107, STROKE))


def letter_a(x, y):
    legs = min(capsule(x, y, 28, 13, 9, 107, STROKE), capsule(x, y, 28, 13, 47, 107, STROKE))
    return min(legs, capsule(x, y, 16, 78, 40, 78, 10))


def letter_n(x, y):
    return min(capsule(x, y, 13, 13, 13, 107, STROKE), capsule(x, y, 43, 13, 43, 107, STROKE),
               capsule(x, y, 13, 13, 43, 107, STROKE))


WORD = (letter_q, letter_u, letter_o, letter_r, letter_v, letter_a, letter_n)


def shade(x, y):
    """The colour of pixel (x, y)."""
    px, py = x + 0.5, y + 0.5
    rgb = PAPER
    # The ticket: dark card, light perforation and number.
    mx = (px - MARK_X) / MARK_SCALE + 128
    my = (py - MARK_Y) / MARK_SCALE + 128
    t = cover(ticket(mx, my), 1 / MARK_SCALE)
    if t > 0:
        inner = max(cover(perforation(mx, my), 1 / MARK_SCALE), cover(digits(mx, my), 1 / MARK_SCALE))
        a = t * (1 - inner)
        rgb = tuple(PAPER[i] * (1 - a) + INK[i] * a for i in range(3))
    # The wordmark.
    i, lx = divmod(px - LEFT, CELL_W + GAP)
    i = int(i)
    if 0 <= i < len(WORD) and TOP - 2 <= py <= TOP + CELL_H + 2:
        a = cover(WORD[i](lx, py - TOP), 1.0)
        rgb = tuple(rgb[k] * (1 - a) + INK[k] * a for k in range(3))
    return tuple(round(c) for c in rgb)


def main():
    if len(sys.argv) != 2:
        sys.exit(__doc__)
    rows = [[shade(x, y) for x in range(WIDTH)] for y in range(HEIGHT)]
    with open(sys.argv[1], "wb") as f:
        f.write(rgba_png(WIDTH, HEIGHT, [[(*rgb, 255) for rgb in row] for row in rows]))


if __name__ == "__main__":
    main()
