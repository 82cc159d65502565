#!/usr/bin/env python3
"""Writes the JPEG files that logo_decode_test.cpp reads.

Run from anywhere: python3 tests/data/render/jpeg/make_jpeg_files.py
Two sources, so that every way a file can be laid out is there:
- ImageMagick's convert (libjpeg inside): baseline at the usual samplings,
  progressive, grey, CMYK; only needed when regenerating, and its files are
  kept as they came.
- the small baseline encoder below (standard library only, the same bytes on
  every run): what convert does not write: restart intervals, one scan per
  component, unusual samplings, RGB without colour transform, YCCK.

good/  valid files; the test decodes each with our decoder and with
       stb_image and wants the same pixels.
bad/   files our decoder must refuse with its message (see BAD below).
"""
import math
import os
import struct
import subprocess

HERE = os.path.dirname(os.path.abspath(__file__))

# --- a baseline encoder ------------------------------------------------------

ZIGZAG = [0, 1, 8, 16, 9, 2, 3, 10, 17, 24, 32, 25, 18, 11, 4, 5, 12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13, 6, 7,
          14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31, 39, 46,
          53, 60, 61, 54, 47, 55, 62, 63]
# Annex K tables: luminance quantisation, then the four Huffman tables as
# (counts per length, values).
QUANT = [16, 11, 10, 16, 24, 40, 51, 61, 12, 12, 14, 19, 26, 58, 60, 55, 14, 13, 16, 24, 40, 57, 69, 56, 14, 17, 22, 29,
         51, 87, 80, 62, 18, 22, 37, 56, 68, 109, 103, 77, 24, 35, 55, 64, 81, 104, 113, 92, 49, 64, 78, 87, 103, 121,
         120, 101, 72, 92, 95, 98, 112, 100, 103, 99]
DC_COUNTS = [0, 1, 5, 1, 1, 1, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0]
DC_VALUES = list(range(12))
AC_COUNTS = [0, 2, 1, 3, 3, 2, 4, 3, 5, 5, 4, 4, 0, 0, 1, 0x7d]
AC_VALUES = bytes.fromhex(
    "01020300041105122131410613516107227114328191a1082342b1c11552d1f02433627282090a161718191a25262728292a343536"
    "3738393a434445464748494a535455565758595a636465666768696a737475767778797a838485868788898a92939495969798999a"
    "a2a3a4a5a6a7a8a9aab2b3b4b5b6b7b8b9bac2c3c4c5c6c7c8c9cad2d3d4d5d6d7d8d9dae1e2e3e4e5e6e7e8e9eaf1f2f3f4f5f6f7"
    "f8f9fa")


def codes(counts, values):
    table, code, k = {}, 0, 0
    for length, n in enumerate(counts, 1):
        for _ in range(n):
            table[values[k]] = (code, length)
            code += 1
            k += 1
        code <<= 1
    return table


DC_CODES, AC_CODES = codes(DC_COUNTS, DC_VALUES), codes(AC_COUNTS, AC_VALUES)


class BitWriter:
    def __init__(self):
        self.out, self.acc, self.n = bytearray(), 0, 0

    def put(self, value, length):
        for i in range(length - 1, -1, -1):
            self.acc = (self.acc << 1) | ((value >> i) & 1)
            self.n += 1
            if self.n == 8:
                self.out.append(self.acc)
                if self.acc == 0xFF:
                    self.out.append(0)
                self.acc, self.n = 0, 0

    def align(self):
        while self.n:
            self.put(1, 1)


def magnitude(v):
    size = abs(v).bit_length()
    return size, (v if v >= 0 else v + (1 << size) - 1)


def fdct(block):
    out = []
    for v in range(8):
        for u in range(8):
            s = sum(block[y * 8 + x] * math.cos((2 * x + 1) * u * math.pi / 16) *
                    math.cos((2 * y + 1) * v * math.pi / 16) for y in range(8) for x in range(8))
            cu, cv = (math.sqrt(0.5) if u == 0 else 1), (math.sqrt(0.5) if v == 0 else 1)
            out.append(s * cu * cv / 4)
    return out


def encode_block(bits, block, pred, quant):
    coef = fdct([p - 128 for p in block])
    q = [int(round(coef[i] / quant[i])) for i in range(64)]
    size, bitsv = magnitude(q[0] - pred)
    bits.put(*DC_CODES[size])
    bits.put(bitsv, size)
    run = 0
    for k in range(1, 64):
        v = q[ZIGZAG[k]]
        if v == 0:
            run += 1
            continue
        while run > 15:
            bits.put(*AC_CODES[0xF0])
            run -= 16
        size, bitsv = magnitude(v)
        bits.put(*AC_CODES[run << 4 | size])
        bits.put(bitsv, size)
        run = 0
    if run:
        bits.put(*AC_CODES[0x00])
    return q[0]


def segment(marker, payload):
    return bytes([0xFF, marker]) + struct.pack(">H", len(payload) + 2) + payload


def encode(w, h, planes, sampling, ids, scans, restart=0, app=b""):
    """planes: one function (x, y) -> 0..255 per component, in the
    component's own (subsampled) coordinates; sampling: (h, v) per
    component; scans: lists of component indices."""
    hmax, vmax = max(s[0] for s in sampling), max(s[1] for s in sampling)
    mcux, mcuy = -(-w // (8 * hmax)), -(-h // (8 * vmax))
    quant = [max(1, q // 2) for q in QUANT]
    out = bytearray(b"\xFF\xD8") + app
    out += segment(0xDB, bytes([0]) + bytes(quant[ZIGZAG[i]] for i in range(64)))
    sof = struct.pack(">BHHB", 8, h, w, len(planes))
    for i, (sh, sv) in enumerate(sampling):
        sof += bytes([ids[i], sh << 4 | sv, 0])
    out += segment(0xC0, sof)
    out += segment(0xC4, bytes([0x00] + DC_COUNTS + DC_VALUES))
    out += segment(0xC4, bytes([0x10] + AC_COUNTS) + AC_VALUES)
    if restart:
        out += segment(0xDD, struct.pack(">H", restart))
    for scan in scans:
        out += segment(0xDA, bytes([len(scan)]) + b"".join(bytes([ids[c], 0]) for c in scan) + bytes([0, 63, 0]))
        bits, preds, count, rst = BitWriter(), [0] * len(planes), 0, 0

        def block_at(c, bx, by):
            f = planes[c]
            cw, ch = -(-w * sampling[c][0] // hmax), -(-h * sampling[c][1] // vmax)
            return [f(min(bx * 8 + x, cw - 1), min(by * 8 + y, ch - 1)) for y in range(8) for x in range(8)]

        if len(scan) == 1:
            c = scan[0]
            cw, ch = -(-w * sampling[c][0] // hmax), -(-h * sampling[c][1] // vmax)
            units = [[(c, bx, by)] for by in range(-(-ch // 8)) for bx in range(-(-cw // 8))]
        else:
            units = [[(c, mx * sampling[c][0] + x, my * sampling[c][1] + y) for c in scan
                      for y in range(sampling[c][1]) for x in range(sampling[c][0])]
                     for my in range(mcuy) for mx in range(mcux)]
        for n, unit in enumerate(units):
            if restart and n and n % restart == 0:
                bits.align()
                bits.out += bytes([0xFF, 0xD0 + rst])
                rst, preds = (rst + 1) % 8, [0] * len(planes)
            for c, bx, by in unit:
                preds[c] = encode_block(bits, block_at(c, bx, by), preds[c], quant)
            count += 1
        bits.align()
        out += bits.out
    return bytes(out + b"\xFF\xD9")


# Smooth colour with some detail, in each component's own coordinates.
def wave(k, scale=1.0):
    return lambda x, y: int(128 + 100 * math.sin((x * (3 + k) + y * (5 - k)) * 0.09 * scale + k))


JFIF = segment(0xE0, b"JFIF\x00\x01\x01\x00\x00\x01\x00\x01\x00\x00")
ADOBE = lambda transform: segment(0xEE, b"Adobe\x00\x64\x00\x00\x00\x00" + bytes([transform]))  # noqa: E731

OWN = {
    "restart_420_45x37": dict(w=45, h=37, planes=[wave(0), wave(1, .5), wave(2, .5)],
                              sampling=[(2, 2), (1, 1), (1, 1)], ids=[1, 2, 3], scans=[[0, 1, 2]], restart=2, app=JFIF),
    "restart_grey_45x37": dict(w=45, h=37, planes=[wave(0)], sampling=[(1, 1)], ids=[1], scans=[[0]], restart=5),
    "scan_per_component_420_45x37": dict(w=45, h=37, planes=[wave(0), wave(1, .5), wave(2, .5)],
                                         sampling=[(2, 2), (1, 1), (1, 1)], ids=[1, 2, 3], scans=[[0], [1], [2]],
                                         app=JFIF),
    "h1v2_33x41": dict(w=33, h=41, planes=[wave(0), wave(1), wave(2)], sampling=[(1, 2), (1, 1), (1, 1)],
                       ids=[1, 2, 3], scans=[[0, 1, 2]], app=JFIF),
    "h4v1_generic_67x19": dict(w=67, h=19, planes=[wave(0), wave(1, .25), wave(2, .25)],
                               sampling=[(4, 1), (1, 1), (1, 1)], ids=[1, 2, 3], scans=[[0, 1, 2]], app=JFIF),
    "rgb_ids_29x23": dict(w=29, h=23, planes=[wave(0), wave(1), wave(2)], sampling=[(1, 1)] * 3,
                          ids=[ord("R"), ord("G"), ord("B")], scans=[[0, 1, 2]]),
    "rgb_adobe_29x23": dict(w=29, h=23, planes=[wave(0), wave(1), wave(2)], sampling=[(1, 1)] * 3, ids=[1, 2, 3],
                            scans=[[0, 1, 2]], app=ADOBE(0)),
    "cmyk_adobe_29x23": dict(w=29, h=23, planes=[wave(0), wave(1), wave(2), wave(3)], sampling=[(1, 1)] * 4,
                             ids=[1, 2, 3, 4], scans=[[0, 1, 2, 3]], app=ADOBE(0)),
    "ycck_adobe_29x23": dict(w=29, h=23, planes=[wave(0), wave(1), wave(2), wave(3)], sampling=[(1, 1)] * 4,
                             ids=[1, 2, 3, 4], scans=[[0, 1, 2, 3]], app=ADOBE(2)),
    "one_pixel": dict(w=1, h=1, planes=[wave(0), wave(1), wave(2)], sampling=[(2, 2), (1, 1), (1, 1)], ids=[1, 2, 3],
                      scans=[[0, 1, 2]], app=JFIF),
}

# convert options per file (the picture: a plasma of a fixed seed).
MAGICK = {
    "magick_420_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-sampling-factor", "2x2"],
    "magick_422_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-sampling-factor", "2x1"],
    "magick_444_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-sampling-factor", "1x1"],
    "magick_grey_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-colorspace", "Gray"],
    "magick_420_130x70": ["-size", "130x70", "-seed", "5", "plasma:", "-sampling-factor", "2x2"],
    "magick_progressive_420_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-sampling-factor", "2x2",
                                     "-interlace", "JPEG"],
    "magick_progressive_444_130x70": ["-size", "130x70", "-seed", "5", "plasma:", "-sampling-factor", "1x1",
                                      "-interlace", "JPEG"],
    "magick_progressive_grey_130x70": ["-size", "130x70", "-seed", "5", "plasma:", "-colorspace", "Gray",
                                       "-interlace", "JPEG"],
    "magick_ycck_37x29": ["-size", "37x29", "-seed", "3", "plasma:", "-colorspace", "CMYK"],
}


def bad_files(good):
    """One fault each: the decoder's message, never a picture."""
    base = good["restart_420_45x37"]
    sof = base.index(b"\xFF\xC0")
    eoi = len(base) - 2
    return {
        "cut_in_scan": base[: eoi - 20],
        "no_end_marker": base[:eoi],
        "arithmetic_coding": base[:sof + 1] + b"\xC9" + base[sof + 2:],
        "twelve_bit": base[:sof + 4] + b"\x0C" + base[sof + 5:],
        "zero_height": base[:sof + 5] + b"\x00\x00" + base[sof + 7:],
        "over_64_megapixels": base[:sof + 5] + struct.pack(">HH", 9000, 9000) + base[sof + 9:],
        "no_huffman_tables": bytes(base[:base.index(b"\xFF\xC4")] + base[base.index(b"\xFF\xDA"):]),
        "huffman_table_over_256_codes": base.replace(bytes([0x10] + AC_COUNTS), bytes([0x10] + [0] * 7 + [255] * 9)),
        # Luma 3 x 3, chroma 2 x 2: 3 is not a multiple of 2.
        "sampling_not_dividing": base[:sof + 11] + b"\x33" + base[sof + 12:sof + 14] + b"\x22" + base[sof + 15:],
        "only_markers": b"\xFF\xD8\xFF\xD9",
    }


def main():
    good_dir, bad_dir = os.path.join(HERE, "good"), os.path.join(HERE, "bad")
    os.makedirs(good_dir, exist_ok=True)
    os.makedirs(bad_dir, exist_ok=True)
    good = {}
    for name, params in OWN.items():
        good[name] = encode(**params)
    for name, data in good.items():
        with open(os.path.join(good_dir, name + ".jpg"), "wb") as f:
            f.write(data)
    for name, options in MAGICK.items():
        path = os.path.join(good_dir, name + ".jpg")
        if not os.path.exists(path):
            subprocess.run(["/usr/bin/convert"] + options + ["-quality", "85", "-strip", path], check=True)
    for name, data in bad_files(good).items():
        with open(os.path.join(bad_dir, name + ".jpg"), "wb") as f:
            f.write(data)


if __name__ == "__main__":
    main()
