"""PNG files written and read byte by byte with the standard library.

The generators of the icon, the brand picture and the test pictures write
their files through png() (or, for damaged files, through chunk() and
header() piece by piece); the end-to-end tests read the printed slips with
read(). Every writer here is deterministic: the same pixels give the same
bytes on every run, so a regenerated file compares equal to the committed
one.

Import it with this folder on sys.path, e.g. from a generator in tests/:
    sys.path.insert(0, os.path.join(ROOT, "scripts", "lib"))
"""
import struct
import zlib

SIGNATURE = b"\x89PNG\r\n\x1a\n"

# Samples per pixel of each colour type: grey, RGB, palette, grey + alpha, RGBA.
CHANNELS = {0: 1, 2: 3, 3: 1, 4: 2, 6: 4}


def chunk(kind, data, length=None):
    """One chunk: its length, kind, data and the CRC of kind and data. A
    length given is written instead of the true one (for damaged files)."""
    n = len(data) if length is None else length
    return struct.pack(">I", n) + kind + data + struct.pack(">I", zlib.crc32(kind + data) & 0xFFFFFFFF)


def header(width, height, depth, colour, interlace=0, compression=0, filter_method=0):
    """The IHDR chunk."""
    return chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, depth, colour, compression, filter_method, interlace))


def png(width, height, depth, colour, rows, level=-1, idat=None):
    """A whole file: the header, the rows (each the packed samples of one row,
    bytes or a list of ints) with filter type 0, deflated at level into one
    IDAT chunk, and the end. idat, when given, is stored as the chunk's data
    instead (for files whose data does not match their header)."""
    if idat is None:
        idat = zlib.compress(b"".join(b"\0" + bytes(r) for r in rows), level)
    return SIGNATURE + header(width, height, depth, colour) + chunk(b"IDAT", idat) + chunk(b"IEND", b"")


def pack(samples, depth):
    """One row of samples of the bit depth (1, 2, 4, 8 or 16) as bytes: most
    significant bits first, the last byte filled up with zero bits."""
    if depth == 8:
        return bytes(samples)
    if depth == 16:
        return b"".join(struct.pack(">H", v) for v in samples)
    out, acc, bits = bytearray(), 0, 0
    for v in samples:
        acc = (acc << depth) | v
        bits += depth
        if bits == 8:
            out.append(acc)
            acc, bits = 0, 0
    if bits:
        out.append(acc << (8 - bits))
    return bytes(out)


def paeth(a, b, c):
    """The Paeth predictor of filter type 4: the neighbour (left a, above b,
    upper left c) nearest to a + b - c."""
    p = a + b - c
    pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
    if pa <= pb and pa <= pc:
        return a
    return b if pb <= pc else c


def predictor(kind, a, b, c):
    """What filter type kind (0..4) predicts from the neighbours."""
    return (0, a, b, (a + b) // 2, paeth(a, b, c))[kind]


def read(path):
    """The pixels of an 8-bit, non-interlaced grey, RGB or RGBA file as
    (width, height, samples per pixel, rows), each row the unfiltered
    bytearray of its samples. Other files fail an assertion naming the path."""
    data = open(path, "rb").read()
    assert data[:8] == SIGNATURE, path
    pos, idat, w, h, bpp = 8, b"", 0, 0, 0
    while pos < len(data):
        n = int.from_bytes(data[pos:pos + 4], "big")
        kind, body = data[pos + 4:pos + 8], data[pos + 8:pos + 8 + n]
        if kind == b"IHDR":
            w, h, depth, colour, interlace = struct.unpack(">IIBB", body[:10]) + (body[12],)
            assert depth == 8 and colour in (0, 2, 6) and interlace == 0, (path, depth, colour)
            bpp = CHANNELS[colour]
        elif kind == b"IDAT":
            idat += body
        pos += 12 + n
    raw = zlib.decompress(idat)
    stride = w * bpp
    rows, prev = [], bytearray(stride)
    for y in range(h):
        kind = raw[y * (stride + 1)]
        line = bytearray(raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)])
        for i in range(stride):
            a = line[i - bpp] if i >= bpp else 0
            b = prev[i]
            if kind == 1:
                line[i] = (line[i] + a) & 255
            elif kind == 2:
                line[i] = (line[i] + b) & 255
            elif kind == 3:
                line[i] = (line[i] + (a + b) // 2) & 255
            elif kind == 4:
                line[i] = (line[i] + paeth(a, b, prev[i - bpp] if i >= bpp else 0)) & 255
        rows.append(line)
        prev = line
    return w, h, bpp, rows
