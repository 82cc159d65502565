#include "render/png_decode.h"

#include <zlib.h>

#include <array>
#include <bit>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "render/logo_internal.h"

namespace qv {

namespace {

using Byte = std::uint8_t;

// Wider sides are taken for damage (stb_image draws the same line).
constexpr std::uint32_t kMaxSide = std::uint32_t{1} << 24;
// Deflate spends at least two bits on 258 bytes: no stream inflates more.
constexpr std::uint64_t kMaxInflateRatio = 1032;

constexpr std::uint32_t tag(const char (&s)[5]) {
  return std::uint32_t{static_cast<Byte>(s[0])} << 24 | std::uint32_t{static_cast<Byte>(s[1])} << 16 |
         std::uint32_t{static_cast<Byte>(s[2])} << 8 | std::uint32_t{static_cast<Byte>(s[3])};
}

std::uint32_t be32(const Byte* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t be16(const Byte* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

struct Chunk {
  std::uint32_t type = 0;
  const Byte* data = nullptr;
  std::uint32_t len = 0;
};

// The chunk starting at `pos`, advancing `pos` past it; false when its
// header or data would run past the end. A missing CRC shows as a missing
// next chunk.
bool nextChunk(std::string_view file, size_t& pos, Chunk& c) {
  if (pos > file.size() || file.size() - pos < 8) return false;
  const auto* p = reinterpret_cast<const Byte*>(file.data()) + pos;
  c.len = be32(p);
  c.type = be32(p + 4);
  if (c.len > file.size() - pos - 8) return false;
  c.data = p + 8;
  pos += size_t{12} + c.len;
  return true;
}

// What the header chunks say about the pixels.
struct Image {
  std::uint32_t w = 0, h = 0;
  int depth = 0;
  int colour = 0;
  int channels = 0;
  bool interlaced = false;
  // tRNS of a grey or RGB image: the colour that is transparent.
  bool keyed = false;
  std::uint32_t key[3] = {};
  // PLTE with the tRNS alpha: red, green, blue, alpha per entry.
  int paletteSize = 0;
  std::array<Byte, 256 * 4> palette{};
  size_t firstIdat = 0;  // offset of the first IDAT chunk
  std::uint64_t idatBytes = 0;
};

int channelsOf(int colour, int depth) {
  switch (colour) {
    case 0:
      return (depth == 1 || depth == 2 || depth == 4 || depth == 8 || depth == 16) ? 1 : 0;
    case 2:
      return (depth == 8 || depth == 16) ? 3 : 0;
    case 3:
      return (depth == 1 || depth == 2 || depth == 4 || depth == 8) ? 1 : 0;
    case 4:
      return (depth == 8 || depth == 16) ? 2 : 0;
    case 6:
      return (depth == 8 || depth == 16) ? 4 : 0;
    default:
      return 0;
  }
}

bool readHeader(const Chunk& c, Image& im) {
  if (c.type != tag("IHDR") || c.len != 13) return false;
  im.w = be32(c.data);
  im.h = be32(c.data + 4);
  im.depth = c.data[8];
  im.colour = c.data[9];
  im.channels = channelsOf(im.colour, im.depth);
  if (im.channels == 0 || c.data[10] != 0 || c.data[11] != 0 || c.data[12] > 1) return false;
  im.interlaced = c.data[12] == 1;
  if (im.w == 0 || im.h == 0 || im.w > kMaxSide || im.h > kMaxSide) return false;
  return std::int64_t{im.w} * im.h <= kMaxLogoPixels;
}

// Walks every chunk up to IEND and keeps what the pixels need.
bool readChunks(std::string_view file, Image& im) {
  if (file.substr(0, 8) != std::string_view("\x89PNG\r\n\x1a\n", 8)) return false;
  size_t pos = 8;
  Chunk c;
  if (!nextChunk(file, pos, c) || !readHeader(c, im)) return false;
  bool plte = false, trns = false;
  for (;;) {
    const size_t at = pos;
    if (!nextChunk(file, pos, c)) return false;
    const bool afterIdat = im.firstIdat != 0;
    switch (c.type) {
      case tag("PLTE"):
        if (plte || afterIdat || c.len > 256 * 3 || c.len % 3 != 0) return false;
        plte = true;
        im.paletteSize = static_cast<int>(c.len / 3);
        for (int i = 0; i < im.paletteSize; ++i) {
          im.palette[i * 4 + 0] = c.data[i * 3 + 0];
          im.palette[i * 4 + 1] = c.data[i * 3 + 1];
          im.palette[i * 4 + 2] = c.data[i * 3 + 2];
          im.palette[i * 4 + 3] = 255;
        }
        break;
      case tag("tRNS"):
        if (trns || afterIdat) return false;
        trns = true;
        if (im.colour == 3) {
          if (!plte || c.len > static_cast<std::uint32_t>(im.paletteSize)) return false;
          for (std::uint32_t i = 0; i < c.len; ++i) im.palette[i * 4 + 3] = c.data[i];
        } else {
          if (im.colour == 4 || im.colour == 6 || c.len != 2u * im.channels) return false;
          im.keyed = true;
          for (int k = 0; k < im.channels; ++k) im.key[k] = be16(c.data + 2 * k);
        }
        break;
      case tag("IDAT"):
        if (im.colour == 3 && im.paletteSize == 0) return false;
        if (!afterIdat) im.firstIdat = at;
        im.idatBytes += c.len;
        break;
      case tag("IEND"):
        return afterIdat;
      case tag("IHDR"):
        return false;
      default:
        // Ancillary chunks (lower-case first letter) can be skipped; a
        // critical one we do not know changes what the data means.
        if ((c.type & (std::uint32_t{1} << 29)) == 0) return false;
        break;
    }
  }
}

struct Inflater {
  z_stream zs{};
  bool ready = false;
  Inflater() { ready = inflateInit(&zs) == Z_OK; }
  ~Inflater() {
    if (ready) inflateEnd(&zs);
  }
  Inflater(const Inflater&) = delete;
  Inflater& operator=(const Inflater&) = delete;
};

// Inflates the IDAT chunks into out[0, size). The buffer holds one byte more
// than the rows need, so that a stream going on past them is caught without
// inflating it any further.
bool inflateRows(std::string_view file, const Image& im, Byte* out, std::uint64_t size) {
  if (size + 1 > UINT_MAX) return false;
  Inflater z;
  // The Adler-32 of the rows is not checked (stb_image never did): summing
  // them costs a fifth of the whole decode, and damage that leaves the
  // deflate stream sound and of the right length is not worth that here.
  if (!z.ready || inflateValidate(&z.zs, 0) != Z_OK) return false;
  z.zs.next_out = out;
  z.zs.avail_out = static_cast<uInt>(size + 1);
  size_t pos = im.firstIdat;
  Chunk c;
  bool ended = false;
  while (!ended && nextChunk(file, pos, c) && c.type != tag("IEND")) {
    if (c.type != tag("IDAT")) continue;
    z.zs.next_in = const_cast<Byte*>(c.data);
    z.zs.avail_in = c.len;
    while (z.zs.avail_in > 0) {
      const int r = inflate(&z.zs, Z_NO_FLUSH);
      if (r == Z_STREAM_END) {
        ended = true;
        break;
      }
      if (r != Z_OK || z.zs.avail_out == 0) return false;
    }
  }
  return ended && z.zs.total_out == size;
}

// Scanline filters, undone in place. `bpp` bytes make one pixel (at least
// one); the first row of a pass has no row above it, which reads as zeros:
// Up becomes None, Paeth becomes Sub, Average halves the left byte only.
enum Filter { kNone = 0, kSub = 1, kUp = 2, kAverage = 3, kPaeth = 4, kAverageFirst = 5 };

inline int paeth(int a, int b, int c) {
  const int pa = std::abs(b - c), pb = std::abs(a - c), pc = std::abs(a + b - 2 * c);
  const int nearer = pb < pa ? b : a, distance = pb < pa ? pb : pa;
  return pc < distance ? c : nearer;
}

// The bytes to the left are carried in locals rather than read back from the
// row just written, which would stall every byte on the store.
template <size_t Bpp>
[[gnu::noinline]] void unfilterRow(int filter, Byte* cur, const Byte* prior, size_t n) {
  const size_t first = n < Bpp ? n : Bpp;
  Byte a[Bpp] = {}, c[Bpp] = {};
  switch (filter) {
    case kSub:
      for (size_t i = 0; i < first; ++i) a[i] = cur[i];
      for (size_t k = Bpp; k < n; k += Bpp)
        for (size_t i = 0; i < Bpp; ++i) a[i] = cur[k + i] = static_cast<Byte>(cur[k + i] + a[i]);
      break;
    case kUp:
      for (size_t k = 0; k < n; ++k) cur[k] = static_cast<Byte>(cur[k] + prior[k]);
      break;
    case kAverage:
    case kAverageFirst:
      for (size_t i = 0; i < first; ++i)
        a[i] = cur[i] = static_cast<Byte>(cur[i] + (filter == kAverage ? prior[i] >> 1 : 0));
      for (size_t k = Bpp; k < n; k += Bpp)
        for (size_t i = 0; i < Bpp; ++i) {
          const unsigned b = filter == kAverage ? prior[k + i] : 0;
          a[i] = cur[k + i] = static_cast<Byte>(cur[k + i] + ((b + a[i]) >> 1));
        }
      break;
    case kPaeth:
      for (size_t i = 0; i < first; ++i) {
        c[i] = prior[i];
        a[i] = cur[i] = static_cast<Byte>(cur[i] + c[i]);
      }
      for (size_t k = Bpp; k < n; k += Bpp)
        for (size_t i = 0; i < Bpp; ++i) {
          const Byte b = prior[k + i];
          a[i] = cur[k + i] = static_cast<Byte>(cur[k + i] + paeth(a[i], b, c[i]));
          c[i] = b;
        }
      break;
    default:
      break;
  }
}

void unfilter(size_t bpp, int filter, Byte* cur, const Byte* prior, size_t n) {
  switch (bpp) {
    case 1:
      return unfilterRow<1>(filter, cur, prior, n);
    case 2:
      return unfilterRow<2>(filter, cur, prior, n);
    case 3:
      return unfilterRow<3>(filter, cur, prior, n);
    case 4:
      return unfilterRow<4>(filter, cur, prior, n);
    case 6:
      return unfilterRow<6>(filter, cur, prior, n);
    default:
      return unfilterRow<8>(filter, cur, prior, n);
  }
}

// Entry a × 256 + v: the 8-bit colour v at the 8-bit alpha a, over white.
const Byte* overWhiteTable() {
  static const std::array<Byte, 256 * 256> table = [] {
    std::array<Byte, 256 * 256> t{};
    for (std::uint32_t a = 0; a < 256; ++a)
      for (std::uint32_t v = 0; v < 256; ++v) t[a * 256 + v] = overWhite(v * 257, a * 257);
    return t;
  }();
  return table.data();
}

inline void put(Byte* o, Byte b, Byte g, Byte r) {
  if constexpr (std::endian::native == std::endian::little) {
    const std::uint32_t v = std::uint32_t{b} | std::uint32_t{g} << 8 | std::uint32_t{r} << 16;
    std::memcpy(o, &v, 4);
  } else {
    o[0] = b;
    o[1] = g;
    o[2] = r;
    o[3] = 0;
  }
}

// Turns rows of samples into output pixels.
class RowWriter {
 public:
  explicit RowWriter(const Image& im) : im_(im), over_(overWhiteTable()) {
    if (im.depth <= 8) {
      // Only the low byte of a key counts below 16 bits; low-depth grey is
      // compared after scaling, as its pixels are.
      const unsigned scale = im.colour == 0 ? kScale[im.depth] : 1;
      for (int k = 0; k < 3; ++k) key8_[k] = static_cast<Byte>((im.key[k] & 255) * scale);
    }
    if (im.colour == 3)
      for (int i = 0; i < im.paletteSize; ++i) {
        const Byte* e = im.palette.data() + i * 4;
        const Byte* o = over_ + e[3] * 256;
        pal_[i * 3 + 0] = o[e[2]];
        pal_[i * 3 + 1] = o[e[1]];
        pal_[i * 3 + 2] = o[e[0]];
      }
    if (im.depth < 8) samples_.reset(new (std::nothrow) Byte[im.w]);
  }

  bool ready() const { return im_.depth >= 8 || samples_ != nullptr; }

  // n pixels from one unfiltered row to out, `step` bytes apart; false when
  // a pixel indexes past the palette.
  bool write(const Byte* src, std::uint32_t n, Byte* out, size_t step) {
    if (im_.depth < 8) {
      unpack(src, n);
      src = samples_.get();
    }
    if (im_.depth == 16) {
      write16(src, n, out, step);
      return true;
    }
    switch (im_.colour) {
      case 0:
        for (std::uint32_t i = 0; i < n; ++i, out += step) {
          const Byte v = im_.keyed && src[i] == key8_[0] ? 255 : src[i];
          put(out, v, v, v);
        }
        return true;
      case 2:
        for (std::uint32_t i = 0; i < n; ++i, src += 3, out += step) {
          if (im_.keyed && src[0] == key8_[0] && src[1] == key8_[1] && src[2] == key8_[2])
            put(out, 255, 255, 255);
          else
            put(out, src[2], src[1], src[0]);
        }
        return true;
      case 3: {
        Byte top = 0;
        for (std::uint32_t i = 0; i < n; ++i, out += step) {
          const Byte* p = pal_.data() + src[i] * 3;
          top = src[i] > top ? src[i] : top;
          put(out, p[0], p[1], p[2]);
        }
        return top < im_.paletteSize;
      }
      case 4:
        for (std::uint32_t i = 0; i < n; ++i, src += 2, out += step) {
          const Byte v = over_[src[1] * 256 + src[0]];
          put(out, v, v, v);
        }
        return true;
      default:
        for (std::uint32_t i = 0; i < n; ++i, src += 4, out += step) {
          if (src[3] == 255) {
            put(out, src[2], src[1], src[0]);
          } else {
            const Byte* o = over_ + src[3] * 256;
            put(out, o[src[2]], o[src[1]], o[src[0]]);
          }
        }
        return true;
    }
  }

 private:
  static constexpr unsigned kScale[9] = {0, 0xFF, 0x55, 0, 0x11, 0, 0, 0, 1};

  // 1-, 2- and 4-bit samples, first pixel in the high bits; grey scaled to
  // 8 bits.
  void unpack(const Byte* src, std::uint32_t n) {
    const unsigned depth = static_cast<unsigned>(im_.depth);
    const unsigned perByte = 8 / depth, mask = (1u << depth) - 1;
    const unsigned scale = im_.colour == 0 ? kScale[depth] : 1;
    Byte* dst = samples_.get();
    for (std::uint32_t i = 0; i < n; ++i) {
      const unsigned shift = 8 - depth * (i % perByte + 1);
      dst[i] = static_cast<Byte>(((src[i / perByte] >> shift) & mask) * scale);
    }
  }

  void write16(const Byte* src, std::uint32_t n, Byte* out, size_t step) const {
    const int ch = im_.channels;
    for (std::uint32_t i = 0; i < n; ++i, src += 2 * ch, out += step) {
      std::uint32_t r = be16(src), g = r, b = r, a = 65535;
      if (ch >= 3) {
        g = be16(src + 2);
        b = be16(src + 4);
      }
      if (ch == 2 || ch == 4) a = be16(src + 2 * (ch - 1));
      if (im_.keyed && r == im_.key[0] && (ch == 1 || (g == im_.key[1] && b == im_.key[2]))) a = 0;
      put(out, overWhite(b, a), overWhite(g, a), overWhite(r, a));
    }
  }

  const Image& im_;
  const Byte* over_;
  Byte key8_[3] = {};
  std::array<Byte, 256 * 3> pal_{};  // blue, green, red over white
  std::unique_ptr<Byte[]> samples_;
};

struct Pass {
  std::uint32_t x0, y0, dx, dy;
};

constexpr Pass kWhole[1] = {{0, 0, 1, 1}};
constexpr Pass kAdam7[7] = {{0, 0, 8, 8}, {4, 0, 8, 8}, {0, 4, 4, 8}, {2, 0, 4, 4},
                            {0, 2, 2, 4}, {1, 0, 2, 2}, {0, 1, 1, 2}};

std::uint32_t passSide(std::uint32_t side, std::uint32_t origin, std::uint32_t spacing) {
  return side > origin ? (side - origin + spacing - 1) / spacing : 0;
}

std::uint64_t rowBytes(const Image& im, std::uint32_t pixels) {
  return (std::uint64_t{pixels} * im.channels * im.depth + 7) / 8;
}

}  // namespace

Result<rgba> decodePngLogo(std::string_view bytes) {
  auto undecodable = [] { return fail(kMsgUndecodable); };
  Image im;
  if (!readChunks(bytes, im)) return undecodable();

  const Pass* passes = im.interlaced ? kAdam7 : kWhole;
  const int passCount = im.interlaced ? 7 : 1;
  std::uint64_t rawSize = 0;
  for (int p = 0; p < passCount; ++p) {
    const std::uint32_t pw = passSide(im.w, passes[p].x0, passes[p].dx);
    const std::uint32_t ph = passSide(im.h, passes[p].y0, passes[p].dy);
    if (pw != 0 && ph != 0) rawSize += (rowBytes(im, pw) + 1) * ph;
  }
  // A header promising more rows than the data could hold is refused
  // before the rows are allocated.
  if (rawSize > im.idatBytes * kMaxInflateRatio) return undecodable();
  std::unique_ptr<Byte[]> raw(new (std::nothrow) Byte[rawSize + 1]);
  if (!raw || !inflateRows(bytes, im, raw.get(), rawSize)) return undecodable();

  RowWriter writer(im);
  if (!writer.ready()) return undecodable();
  rgba out;
  out.w = static_cast<int>(im.w);
  out.h = static_cast<int>(im.h);
  out.pix.resize(size_t{im.w} * im.h * 4);
  const size_t bpp = im.depth * im.channels >= 8 ? static_cast<size_t>(im.depth * im.channels / 8) : 1;
  Byte* row = raw.get();
  for (int p = 0; p < passCount; ++p) {
    const Pass& ps = passes[p];
    const std::uint32_t pw = passSide(im.w, ps.x0, ps.dx);
    const std::uint32_t ph = passSide(im.h, ps.y0, ps.dy);
    if (pw == 0 || ph == 0) continue;
    const size_t n = rowBytes(im, pw);
    const Byte* prior = nullptr;
    for (std::uint32_t y = 0; y < ph; ++y, row += n + 1) {
      int filter = row[0];
      if (filter > kPaeth) return undecodable();
      if (!prior)
        filter = filter == kUp ? kNone : filter == kPaeth ? kSub : filter == kAverage ? kAverageFirst : filter;
      Byte* cur = row + 1;
      unfilter(bpp, filter, cur, prior, n);
      Byte* dst = out.pix.data() + ((size_t{ps.y0} + size_t{y} * ps.dy) * im.w + ps.x0) * 4;
      if (!writer.write(cur, pw, dst, size_t{ps.dx} * 4)) return undecodable();
      prior = cur;
    }
  }
  return out;
}

}  // namespace qv
