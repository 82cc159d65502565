#!/usr/bin/env python3
"""Writes the PNG files that png_decode_test.cpp reads.

Run from anywhere: python3 tests/data/render/png/make_png_files.py
Only the standard library is used, with the PNG pieces of
scripts/lib/pngfile.py; the output is the same on every run.

good/  valid files covering every colour type x bit depth, with and without
       tRNS, interlaced and not, odd sizes, several IDAT chunks and every
       filter type. The test decodes each with our decoder and with stb_image
       and wants the same pixels.
bad/   damaged or hostile files, one fault each (see BAD below); each must be
       refused with the decoder's message.
"""
import os
import struct
import sys
import zlib

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, os.path.join(HERE, "..", "..", "..", "..", "scripts", "lib"))
from pngfile import CHANNELS, SIGNATURE as SIG, chunk, header as ihdr, pack, predictor  # noqa: E402

ADAM7 = [(0, 0, 8, 8), (4, 0, 8, 8), (0, 4, 4, 8), (2, 0, 4, 4), (0, 2, 2, 4), (1, 0, 2, 2), (0, 1, 1, 2)]


class Rand:
    """A small deterministic generator (the same numbers on every run)."""

    def __init__(self, seed):
        self.s = seed & 0xFFFFFFFF

    def next(self, n):
        self.s = (self.s * 1103515245 + 12345) & 0x7FFFFFFF
        return (self.s >> 8) % n


def samples(w, h, depth, colour, seed, palette_size=None):
    """Rows of w * channels samples: smooth gradients with some noise, so that
    every filter has real work, and with repeated values for the keys."""
    rnd = Rand(seed)
    top = (1 << depth) - 1 if colour != 3 else palette_size - 1
    ch = CHANNELS[colour]
    rows = []
    for y in range(h):
        row = []
        for x in range(w):
            for c in range(ch):
                if colour == 3:
                    v = (x + 2 * y + rnd.next(2)) % (top + 1)
                elif c == ch - 1 and colour in (4, 6):
                    # alpha: opaque, transparent and in between
                    v = [top, 0, top // 2, top // 3, rnd.next(top + 1)][(x + y) % 5]
                else:
                    v = ((x * 37 + y * 91 + c * 53) * top // max(1, 37 * w + 91 * h)) % (top + 1)
                    if rnd.next(3) == 0:
                        v = rnd.next(top + 1)
                row.append(v)
        rows.append(row)
    return rows


def filter_row(kind, cur, prior, bpp):
    out = bytearray([kind])
    for i, x in enumerate(cur):
        a = cur[i - bpp] if i >= bpp else 0
        b = prior[i] if prior is not None else 0
        c = prior[i - bpp] if prior is not None and i >= bpp else 0
        out.append((x - predictor(kind, a, b, c)) & 255)
    return bytes(out)


def scanlines(rows, depth, colour, interlace, filter_of):
    """The filtered rows, pass by pass when interlaced; filter_of(n) picks the
    filter of the n-th row written."""
    ch = CHANNELS[colour]
    bpp = max(1, ch * depth // 8)
    h, w = len(rows), len(rows[0]) // ch
    passes = ADAM7 if interlace else [(0, 0, 1, 1)]
    out, n = bytearray(), 0
    for x0, y0, dx, dy in passes:
        prior = None
        for y in range(y0, h, dy):
            picked = []
            for x in range(x0, w, dx):
                picked += rows[y][x * ch:(x + 1) * ch]
            if not picked:
                continue
            cur = pack(picked, depth)
            out += filter_row(filter_of(n), cur, prior, bpp)
            prior = cur
            n += 1
    return bytes(out)


def idats(data, pieces):
    """The zlib stream cut into `pieces` IDAT chunks (the second one empty
    when there are more than two; not the first, which stb_image, the
    reference, copies from a null pointer)."""
    if pieces == 1:
        return chunk(b"IDAT", data)
    step = max(1, len(data) // (pieces - 1))
    cuts = [0, min(len(data), step)]
    if pieces > 2:
        cuts.append(cuts[-1])
    while len(cuts) < pieces:
        cuts.append(min(len(data), cuts[-1] + step))
    cuts.append(len(data))
    return b"".join(chunk(b"IDAT", data[cuts[i]:cuts[i + 1]]) for i in range(pieces))


def palette(n):
    rnd = Rand(n)
    return bytes(rnd.next(256) for _ in range(3 * n))


def make(w, h, depth, colour, seed, interlace=0, trns=False, pieces=1, filters=None, extra=b"", level=6):
    pal_size = min(1 << depth, 13) if colour == 3 else None
    rows = samples(w, h, depth, colour, seed, pal_size)
    pick = filters if filters is not None else (lambda n: (n + seed) % 5)
    raw = scanlines(rows, depth, colour, interlace, pick)
    out = SIG + ihdr(w, h, depth, colour, interlace) + extra
    if colour == 3:
        out += chunk(b"PLTE", palette(pal_size))
        if trns:
            # shorter than the palette: the other entries stay opaque
            out += chunk(b"tRNS", bytes([0, 255, 128, 7, 200][: max(1, pal_size - 2)]))
    elif trns:
        # the colour of a pixel that occurs, so that some pixels turn white
        # (1-bit grey: white itself, or the whole picture would be white)
        key = rows[h // 2][(w // 2) * CHANNELS[colour]:(w // 2 + 1) * CHANNELS[colour]]
        if depth == 1:
            key = [1]
        out += chunk(b"tRNS", b"".join(struct.pack(">H", v) for v in key))
    out += idats(zlib.compress(raw, level), pieces) + chunk(b"IEND", b"")
    return out


def good_files():
    files = {}
    combos = [(0, 1), (0, 2), (0, 4), (0, 8), (0, 16), (2, 8), (2, 16), (3, 1), (3, 2), (3, 4), (3, 8),
              (4, 8), (4, 16), (6, 8), (6, 16)]
    for i, (colour, depth) in enumerate(combos):
        for interlace in (0, 1):
            for trns in ((False, True) if colour in (0, 2, 3) else (False,)):
                # widths that are not multiples of 8 (nor of 4 or 2 for some)
                w, h = [(13, 7), (9, 11), (17, 5)][(i + interlace) % 3]
                name = f"c{colour}d{depth}{'_trns' if trns else ''}{'_adam7' if interlace else ''}_{w}x{h}.png"
                files[name] = make(w, h, depth, colour, seed=i * 7 + interlace + 3 * trns, interlace=interlace,
                                   trns=trns)
    # Tiny images: passes of Adam7 that are empty, rows shorter than a pixel.
    for colour, depth in ((0, 1), (3, 4), (2, 8), (6, 16)):
        for w, h in ((1, 1), (3, 5), (2, 1), (1, 9)):
            for interlace in (0, 1):
                name = f"tiny_c{colour}d{depth}{'_adam7' if interlace else ''}_{w}x{h}.png"
                files[name] = make(w, h, depth, colour, seed=w * 10 + h, interlace=interlace)
    # Every filter type on every row of a whole image, for each pixel width.
    for colour, depth in ((0, 8), (4, 8), (2, 8), (6, 8), (4, 16), (2, 16), (6, 16), (0, 2)):
        for f in range(5):
            name = f"filter{f}_c{colour}d{depth}_21x6.png"
            files[name] = make(21, 6, depth, colour, seed=f + depth, filters=lambda n, f=f: f)
    # Image data over several IDAT chunks (one of them empty), uncompressed
    # (stored deflate blocks) and at the highest level.
    files["idat_split7_c6d8_40x30.png"] = make(40, 30, 8, 6, seed=1, pieces=7)
    files["idat_split3_adam7_c2d16_23x19.png"] = make(23, 19, 16, 2, seed=2, pieces=3, interlace=1)
    files["idat_bytewise_c3d8_5x4.png"] = make(5, 4, 8, 3, seed=3, pieces=60)
    files["stored_c2d8_30x20.png"] = make(30, 20, 8, 2, seed=4, level=0)
    files["level9_c0d16_64x48.png"] = make(64, 48, 16, 0, seed=5, level=9)
    # Ancillary chunks are skipped: gamma, a colour profile, text, a
    # suggested palette in a truecolour image, an unknown private chunk.
    extra = (chunk(b"gAMA", struct.pack(">I", 45455)) + chunk(b"iCCP", b"x\0\0" + zlib.compress(b"profile")) +
             chunk(b"tEXt", b"Title\0logo") + chunk(b"PLTE", palette(4)) + chunk(b"prVt", b"\1\2\3"))
    files["ancillary_c2d8_12x10.png"] = make(12, 10, 8, 2, seed=6, extra=extra)
    # A key whose high byte is set below 16 bits: only the low byte counts.
    rows = samples(6, 4, 8, 0, 9)
    raw = scanlines(rows, 8, 0, 0, lambda n: 0)
    files["key_high_byte_c0d8_6x4.png"] = (SIG + ihdr(6, 4, 8, 0) + chunk(b"tRNS", struct.pack(">H", 0x100 | rows[1][2])) +
                                           chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))
    return files


def with_chunk_replaced(png, kind, data=None, length=None):
    """png with the first chunk of this kind given new data (or dropped when
    data is None and length is None) or a false length field."""
    pos = 8
    while pos < len(png):
        n = struct.unpack(">I", png[pos:pos + 4])[0]
        if png[pos + 4:pos + 8] == kind:
            if data is None and length is None:
                return png[:pos] + png[pos + 12 + n:]
            body = png[pos + 8:pos + 8 + n] if data is None else data
            return png[:pos] + chunk(kind, body, length) + png[pos + 12 + n:]
        pos += 12 + n
    raise ValueError(kind)


def insert_before(png, kind, new):
    pos = png.index(kind) - 4
    return png[:pos] + new + png[pos:]


def bad_files():
    base = make(13, 7, 8, 2, seed=11)
    pal = make(13, 7, 4, 3, seed=12)
    rows = samples(13, 7, 8, 2, 11)
    raw = scanlines(rows, 8, 2, 0, lambda n: n % 5)
    ihdr_end = 8 + 25
    idat_of = lambda stream: with_chunk_replaced(base, b"IDAT", stream)
    bad = {
        # Structure
        "signature": b"\x89PNG\r\n\x1a\x0a"[:7] + b"\x00" + base[8:],
        "no_ihdr": with_chunk_replaced(base, b"IHDR"),
        "ihdr_not_first": base[:8] + chunk(b"gAMA", struct.pack(">I", 45455)) + base[8:],
        "ihdr_twice": base[:ihdr_end] + base[8:ihdr_end] + base[ihdr_end:],
        "ihdr_short": with_chunk_replaced(base, b"IHDR", struct.pack(">IIBBBB", 13, 7, 8, 2, 0, 0)),
        "no_idat": with_chunk_replaced(base, b"IDAT"),
        "no_iend": base[:-12],
        "iend_cut": base[:-6],
        "chunk_past_end": with_chunk_replaced(base, b"IDAT", length=100000),
        "length_over_2g": with_chunk_replaced(base, b"IDAT", length=0xFFFFFFF0),
        "unknown_critical_chunk": insert_before(base, b"IDAT", chunk(b"ZZZZ", b"\0")),
        "truncated_in_idat": base[:len(base) // 2],
        # Header values
        "width_0": base[:16] + struct.pack(">I", 0) + base[20:],
        "height_0": base[:20] + struct.pack(">I", 0) + base[24:],
        "width_over_2p24": SIG + ihdr(1 << 24 | 1, 1, 8, 0) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) +
                           chunk(b"IEND", b""),
        "width_2p31": SIG + ihdr(1 << 31, 1, 8, 0) + chunk(b"IDAT", zlib.compress(b"\0" * 64)) + chunk(b"IEND", b""),
        "over_64_megapixels": SIG + ihdr(8193, 8192, 1, 0) + chunk(b"IDAT", zlib.compress(b"\0" * 4096)) +
                              chunk(b"IEND", b""),
        # 8000 x 8000 16-bit RGBA (512 MB of rows) from 1 KB: refused before
        # the rows are allocated.
        "promises_too_much": SIG + ihdr(8000, 8000, 16, 6) + chunk(b"IDAT", zlib.compress(b"\0" * 300000, 9)) +
                             chunk(b"IEND", b""),
        "depth_3": base[:24] + bytes([3]) + base[25:],
        "depth_16_palette": SIG + ihdr(13, 7, 16, 3) + pal[ihdr_end:],
        "rgb_depth_4": SIG + ihdr(13, 7, 4, 2) + base[ihdr_end:],
        "grey_alpha_depth_2": SIG + ihdr(13, 7, 2, 4) + base[ihdr_end:],
        "colour_type_1": SIG + ihdr(13, 7, 8, 1) + base[ihdr_end:],
        "colour_type_7": SIG + ihdr(13, 7, 8, 7) + base[ihdr_end:],
        "compression_method_1": SIG + ihdr(13, 7, 8, 2, compression=1) + base[ihdr_end:],
        "filter_method_1": SIG + ihdr(13, 7, 8, 2, filter_method=1) + base[ihdr_end:],
        "interlace_method_2": SIG + ihdr(13, 7, 8, 2, interlace=2) + base[ihdr_end:],
        # Palette and transparency
        "palette_missing": with_chunk_replaced(pal, b"PLTE"),
        "palette_empty": with_chunk_replaced(pal, b"PLTE", b""),
        "palette_not_triples": with_chunk_replaced(pal, b"PLTE", palette(13)[:38]),
        "palette_over_256": with_chunk_replaced(pal, b"PLTE", palette(257)),
        "palette_twice": insert_before(pal, b"IDAT", chunk(b"PLTE", palette(13))),
        "palette_after_idat": insert_before(with_chunk_replaced(pal, b"PLTE"), b"IEND", chunk(b"PLTE", palette(13))),
        # 4-bit indices up to 12 with a palette of 12 entries: index 12 is past it
        "palette_index_out_of_range": with_chunk_replaced(pal, b"PLTE", palette(12)),
        "trns_longer_than_palette": insert_before(pal, b"IDAT", chunk(b"tRNS", bytes(14))),
        "trns_before_palette": insert_before(pal, b"PLTE", chunk(b"tRNS", bytes(3))),
        "trns_after_idat": insert_before(base, b"IEND", chunk(b"tRNS", bytes(6))),
        "trns_twice": insert_before(base, b"IDAT", chunk(b"tRNS", bytes(6)) + chunk(b"tRNS", bytes(6))),
        "trns_wrong_length": insert_before(base, b"IDAT", chunk(b"tRNS", bytes(2))),
        "trns_with_alpha": insert_before(make(13, 7, 8, 6, seed=13), b"IDAT", chunk(b"tRNS", bytes(8))),
        # Compressed data
        "zlib_bad_header": idat_of(b"\x78\x9d" + zlib.compress(raw)[2:]),
        "zlib_preset_dictionary": idat_of(b"\x78\xbb" + zlib.compress(raw)[2:]),
        "zlib_bad_block_type": idat_of(b"\x78\x9c\x07" + zlib.compress(raw)[3:]),
        "zlib_stream_cut": idat_of(zlib.compress(raw)[:-9]),
        "zlib_too_few_rows": idat_of(zlib.compress(raw[:-1])),
        "zlib_one_byte_too_many": idat_of(zlib.compress(raw + b"\0")),
        "zlib_inflates_to_32mb": idat_of(zlib.compress(raw + b"\0" * (32 << 20), 9)),
        "filter_type_5": idat_of(zlib.compress(raw[:40 * 3] + b"\5" + raw[40 * 3 + 1:])),
        "filter_type_255": idat_of(zlib.compress(b"\xff" + raw[1:])),
        "adam7_too_few_rows": with_chunk_replaced(make(13, 7, 8, 2, seed=14, interlace=1), b"IDAT",
                                                  zlib.compress(raw)),
    }
    assert len(raw) == 7 * (13 * 3 + 1)
    return bad


def main():
    for folder, files in (("good", good_files()), ("bad", bad_files())):
        path = os.path.join(HERE, folder)
        os.makedirs(path, exist_ok=True)
        for old in os.listdir(path):
            if old.endswith(".png"):
                os.remove(os.path.join(path, old))
        for name, data in sorted(files.items()):
            if not name.endswith(".png"):
                name += ".png"
            with open(os.path.join(path, name), "wb") as f:
                f.write(data)


if __name__ == "__main__":
    main()
