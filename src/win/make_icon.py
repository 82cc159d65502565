#!/usr/bin/env python3
"""Draws the program icon and writes it as a Windows .ico file.

The mark: an orange queue ticket with punched notches and a perforation,
showing the number 01, on a dark rounded square. Every size is drawn from
the same shapes (signed distances, one sample per pixel, edges smoothed over
one pixel) and stored as a 32-bit BGRA bitmap with its AND mask, except the
256-pixel image, which is stored as a PNG (as Windows Vista and later read
it): uncompressed it would be a quarter of a megabyte of the exe.

With --failed it draws the notification area's failed state instead: the
same mark with a red badge holding "!" at its lower right, in the small
sizes the notification area uses.

Usage: make_icon.py [--failed] OUTPUT.ico
"""
import math
import os
import struct
import sys

sys.path.insert(0, os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "scripts", "lib"))
import pngfile  # noqa: E402

SIZES = (16, 24, 32, 48, 64, 128, 256)
FAILED_SIZES = (16, 20, 24, 32, 40, 48)

DARK = (24, 24, 27)
DEEP = (9, 9, 11)
ACCENT = (249, 115, 22)
ACCENT_DARK = (194, 65, 12)
WARN = (220, 38, 38)
WHITE = (255, 255, 255)

# The failed state's badge: centre and radius, and the dark ring around it
# that sets it off from the ticket.
BADGE = (180, 180, 72)
BADGE_RING = 86


def rounded_box(px, py, cx, cy, hw, hh, r):
    """Signed distance to a rounded rectangle centred at (cx, cy)."""
    qx = abs(px - cx) - hw + r
    qy = abs(py - cy) - hh + r
    outside = math.hypot(max(qx, 0.0), max(qy, 0.0))
    return outside + min(max(qx, qy), 0.0) - r


def circle(px, py, cx, cy, r):
    return math.hypot(px - cx, py - cy) - r


def capsule(px, py, ax, ay, bx, by, r):
    """Signed distance to a thick segment from (ax, ay) to (bx, by)."""
    dx, dy = bx - ax, by - ay
    t = ((px - ax) * dx + (py - ay) * dy) / (dx * dx + dy * dy)
    t = min(max(t, 0.0), 1.0)
    return math.hypot(px - ax - t * dx, py - ay - t * dy) - r


def ticket(px, py):
    """The ticket: a rounded card with two semicircular notches."""
    body = rounded_box(px, py, 128, 128, 104, 64, 14)
    notch = min(circle(px, py, 24, 128, 18), circle(px, py, 232, 128, 18))
    return max(body, -notch)


def perforation(px, py):
    """Short dashes across the stub at x = 80."""
    d = 1e9
    for y in range(80, 180, 20):
        d = min(d, capsule(px, py, 80, y, 80, y + 8, 3.5))
    return d


def digits(px, py):
    """The number 01 in thick strokes on the ticket's right part."""
    zero = abs(rounded_box(px, py, 128, 128, 22, 38, 22)) - 8
    one = min(capsule(px, py, 184, 92, 184, 166, 9), capsule(px, py, 184, 92, 166, 106, 9))
    return min(zero, one)


def cover(d, scale):
    """Coverage of a pixel whose centre lies at signed distance d (in the
    256-unit drawing space) from an edge."""
    return min(max(0.5 - d / scale, 0.0), 1.0)


def over(dst, colour, a):
    return tuple(dst[i] * (1 - a) + colour[i] * a for i in range(3))


def exclamation(px, py):
    """The "!" inside the badge."""
    cx, cy, _ = BADGE
    return min(capsule(px, py, cx, cy - 44, cx, cy + 8, 13), circle(px, py, cx, cy + 40, 13))


def badge(rgb, px, py, scale):
    """The failed state's badge drawn over a pixel of the mark."""
    cx, cy, r = BADGE
    rgb = over(rgb, DEEP, cover(circle(px, py, cx, cy, BADGE_RING), scale))
    rgb = over(rgb, WARN, cover(circle(px, py, cx, cy, r), scale))
    return over(rgb, WHITE, cover(exclamation(px, py), scale))


def render(size, failed=False):
    scale = 256.0 / size  # drawing units per pixel
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            px = (x + 0.5) * scale
            py = (y + 0.5) * scale
            bg = cover(rounded_box(px, py, 128, 128, 128, 128, 48), scale)
            rgb = over(DEEP, DARK, cover(rounded_box(px, py, 128, 128, 120, 120, 42), scale))
            shadow = cover(ticket(px - 4, py - 6) - 2, scale) * 0.6
            rgb = over(rgb, DEEP, shadow)
            t = cover(ticket(px, py), scale)
            rgb = over(rgb, ACCENT, t)
            if size >= 32:
                rgb = over(rgb, ACCENT_DARK, cover(perforation(px, py), scale) * t)
            rgb = over(rgb, DARK, cover(digits(px, py), scale) * t)
            alpha = bg
            if failed:
                rgb = badge(rgb, px, py, scale)
                alpha = max(bg, cover(circle(px, py, BADGE[0], BADGE[1], BADGE_RING), scale))
            row.append((round(rgb[0]), round(rgb[1]), round(rgb[2]), round(alpha * 255)))
        rows.append(row)
    return rows


def bitmap_entry(size, rows):
    """A BITMAPINFOHEADER, the BGRA rows bottom-up and the AND mask."""
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = bytearray()
    for row in reversed(rows):
        for r, g, b, a in row:
            pixels += bytes((b, g, r, a))
    stride = ((size + 31) // 32) * 4
    mask = bytearray()
    for row in reversed(rows):
        line = bytearray(stride)
        for x, (_, _, _, a) in enumerate(row):
            if a == 0:
                line[x // 8] |= 0x80 >> (x % 8)
        mask += line
    return header + bytes(pixels) + bytes(mask)


def rgba_png(width, height, rows):
    """An 8-bit RGBA PNG of rows of (r, g, b, a) pixels."""
    return pngfile.png(width, height, 8, 6, [b"".join(bytes(p) for p in row) for row in rows], level=9)


def main():
    args = sys.argv[1:]
    failed = args[:1] == ["--failed"]
    if failed:
        args = args[1:]
    if len(args) != 1:
        sys.exit(__doc__)
    sizes = FAILED_SIZES if failed else SIZES
    images = [(s, rgba_png(s, s, render(s)) if s == 256 else bitmap_entry(s, render(s, failed))) for s in sizes]
    out = bytearray(struct.pack("<HHH", 0, 1, len(images)))
    offset = 6 + 16 * len(images)
    for size, data in images:
        dim = 0 if size == 256 else size
        out += struct.pack("<BBBBHHII", dim, dim, 0, 0, 1, 32, len(data), offset)
        offset += len(data)
    for _, data in images:
        out += data
    with open(args[0], "wb") as f:
        f.write(out)


if __name__ == "__main__":
    main()
