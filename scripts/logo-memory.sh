#!/usr/bin/env bash
# Peak resident memory of `quorvan-cli preview` with large logos: what a logo
# costs whatever its file declares. Writes the files into build/logo-memory/
# (once; about 30 s) and prints, per file, its size, the peak resident set
# and the processor time (user + system, which a busy machine does not
# stretch as it does the elapsed time) of one preview at 100 % of 80 mm
# paper:
#
#   scripts/logo-memory.sh [CLI]
#
# CLI defaults to build/linux/src/cli/quorvan-cli (scripts/build.sh linux).
# The files: an 8192 x 8192 16-bit RGBA PNG, an 8192 x 8192 1-bit BMP,
# 8192 x 8192 JPEG files (baseline and progressive), a 1024 x 65535 PNG
# (drawn too tall to store, and too tall to draw), and a 511 MiB sparse file
# that starts like a PNG (refused from its size, unread). The goal is at
# most 128 MiB for any logo that is accepted.
set -euo pipefail
cd "$(dirname "$0")/.."
cli=$(readlink -f "${1:-build/linux/src/cli/quorvan-cli}")
work=build/logo-memory
mkdir -p "$work"

python3 - "$work" <<'EOF'
import os, struct, sys, zlib

work = sys.argv[1]
N = 8192


def disc(y):
    """The columns of row y inside a disc filling the square."""
    r = N * 0.45
    dy = y - N / 2 + 0.5
    if abs(dy) >= r:
        return N // 2, N // 2
    half = int((r * r - dy * dy) ** 0.5)
    return N // 2 - half, N // 2 + half


def chunk(out, kind, data):
    out.write(struct.pack(">I", len(data)) + kind + data + struct.pack(">I", zlib.crc32(kind + data)))


png = os.path.join(work, "rgba16-8192.png")
if not os.path.exists(png):
    # Black, opaque inside the disc; transparent white outside.
    outside, inside = b"\xff\xff\xff\xff\xff\xff\x00\x00", b"\x00\x00\x00\x00\x00\x00\xff\xff"
    z = zlib.compressobj(9)
    data = bytearray()
    for y in range(N):
        a, b = disc(y)
        data += z.compress(b"\0" + outside * a + inside * (b - a) + outside * (N - b))
    data += z.flush()
    with open(png, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        chunk(f, b"IHDR", struct.pack(">IIBBBBB", N, N, 16, 6, 0, 0, 0))
        chunk(f, b"IDAT", bytes(data))
        chunk(f, b"IEND", b"")

bmp = os.path.join(work, "bw-8192.bmp")
if not os.path.exists(bmp):
    stride = N // 8
    with open(bmp, "wb") as f:
        f.write(b"BM" + struct.pack("<IHHI", 62 + stride * N, 0, 0, 62))
        f.write(struct.pack("<IiiHHIIiiII", 40, N, N, 1, 1, 0, stride * N, 2835, 2835, 2, 0))
        f.write(b"\xff\xff\xff\x00\x00\x00\x00\x00")  # white, black
        for y in range(N - 1, -1, -1):
            a, b = disc(y)
            row = bytearray(stride)
            for x in range(a // 8, (b + 7) // 8):
                row[x] = 0xFF
            f.write(row)

tall = os.path.join(work, "tall-1024x65535.png")
if not os.path.exists(tall):
    # Stripes 64 pixels wide: 64 times as tall as wide, drawn 36 864 dots
    # tall at 100 % of 80 mm paper.
    z = zlib.compressobj(9)
    row = b"\0" + bytes((x // 64) % 2 * 255 for x in range(1024))
    data = bytearray()
    for _ in range(65535):
        data += z.compress(row)
    data += z.flush()
    with open(tall, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        chunk(f, b"IHDR", struct.pack(">IIBBBBB", 1024, 65535, 8, 0, 0, 0, 0))
        chunk(f, b"IDAT", bytes(data))
        chunk(f, b"IEND", b"")

sparse = os.path.join(work, "sparse-511MiB.png")
if not os.path.exists(sparse):
    with open(sparse, "wb") as f:
        f.write(b"\x89PNG\r\n\x1a\n")
        f.truncate(511 << 20)
EOF

for kind in baseline progressive; do
  jpg=$work/photo-8192-$kind.jpg
  if [ ! -f "$jpg" ]; then
    opts=()
    [ $kind = progressive ] && opts=(-interlace JPEG)
    /usr/bin/convert -size 8192x8192 radial-gradient:'#f97316'-'#18181b' -quality 60 "${opts[@]}" "$jpg"
  fi
done

measure() {  # measure LABEL LOGO
  local settings=$work/settings.json
  printf '{"modelSet": true, "mode": 0, "paper": 576, "logoWidth": 100, "logo": "%s"}' "$2" >"$settings"
  local size="-"
  [ -n "$2" ] && size="$(($(stat -c %s "$2") / 1024)) kB"
  /usr/bin/time -f "%M %U %S" -o "$work/time.txt" "$cli" preview --config "$settings" --now 2025-03-05T09:07 \
    -o "$work/preview.png" 2>"$work/stderr.txt" || true
  read -r kb user system <"$work/time.txt"
  printf '%-28s %10s  peak %4d MiB  %5.2f s  %s\n' "$1" "$size" $((kb / 1024)) "$(awk -v u="$user" -v s="$system" 'BEGIN { print u + s }')" \
    "$(head -c 80 "$work/stderr.txt" | tr '\n' ' ')"
}

measure "no logo" ""
measure "16-bit RGBA PNG 8192²" "$PWD/$work/rgba16-8192.png"
measure "1-bit BMP 8192²" "$PWD/$work/bw-8192.bmp"
measure "baseline JPEG 8192²" "$PWD/$work/photo-8192-baseline.jpg"
measure "progressive JPEG 8192²" "$PWD/$work/photo-8192-progressive.jpg"
measure "grey PNG 1024 x 65535" "$PWD/$work/tall-1024x65535.png"
measure "511 MiB sparse 'PNG'" "$PWD/$work/sparse-511MiB.png"
