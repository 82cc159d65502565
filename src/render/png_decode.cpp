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
#include <vector>

#include "render/logo_internal.h"
#include "render/logo_reduce.h"

namespace qv {

namespace {

using Byte = std::uint8_t;

constexpr std::uint32_t tag(const char (&s)[5]) {
  return std::uint32_t{static_cast<Byte>(s[0])} << 24 | std::uint32_t{static_cast<Byte>(s[1])} << 16 |
         std::uint32_t{static_cast<Byte>(s[2])} << 8 | std::uint32_t{static_cast<Byte>(s[3])};
}

std::uint32_t be32(const Byte* p) {
  return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

std::uint32_t be16(const Byte* p) { return std::uint32_t{p[0]} << 8 | p[1]; }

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

bool readHeader(const Byte* d, std::uint32_t len, Image& im) {
  if (len != 13) return false;
  im.w = be32(d);
  im.h = be32(d + 4);
  im.depth = d[8];
  im.colour = d[9];
  im.channels = channelsOf(im.colour, im.depth);
  if (im.channels == 0 || d[10] != 0 || d[11] != 0 || d[12] > 1) return false;
  im.interlaced = d[12] == 1;
  if (im.w == 0 || im.h == 0 || im.w > kMaxLogoSide || im.h > kMaxLogoSide) return false;
  return std::int64_t{im.w} * im.h <= kMaxLogoPixels;
}

bool readPalette(const Byte* d, std::uint32_t len, Image& im) {
  if (len > 256 * 3 || len % 3 != 0) return false;
  im.paletteSize = static_cast<int>(len / 3);
  for (int i = 0; i < im.paletteSize; ++i) {
    im.palette[i * 4 + 0] = d[i * 3 + 0];
    im.palette[i * 4 + 1] = d[i * 3 + 1];
    im.palette[i * 4 + 2] = d[i * 3 + 2];
    im.palette[i * 4 + 3] = 255;
  }
  return true;
}

bool readTransparency(const Byte* d, std::uint32_t len, bool plte, Image& im) {
  if (im.colour == 3) {
    if (!plte || len > static_cast<std::uint32_t>(im.paletteSize)) return false;
    for (std::uint32_t i = 0; i < len; ++i) im.palette[i * 4 + 3] = d[i];
    return true;
  }
  if (im.colour == 4 || im.colour == 6 || len != 2u * im.channels) return false;
  im.keyed = true;
  for (int k = 0; k < im.channels; ++k) im.key[k] = be16(d + 2 * k);
  return true;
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

// The image data, inflated a row at a time into two row buffers (the row
// and the one above it, which the filters read), each row unfiltered and
// handed to the Reducer as it completes: nothing in proportion to the
// picture is held but what the Reducer keeps.
class Rows {
 public:
  explicit Rows(const Image& im)
      : im_(im), writer_(im), reducer_(im.w, im.h, im.w, im.h), passes_(im.interlaced ? kAdam7 : kWhole),
        passCount_(im.interlaced ? 7 : 1) {
    const size_t widest = rowBytes(im, im.w) + 1;
    bpp_ = im.depth * im.channels >= 8 ? static_cast<size_t>(im.depth * im.channels / 8) : 1;
    cur_.reset(new (std::nothrow) Byte[widest]);
    prior_.reset(new (std::nothrow) Byte[widest]);
    pixels_.reset(new (std::nothrow) Byte[size_t{im.w} * 4]);
    ready_ = z_.ready && inflateValidate(&z_.zs, 0) == Z_OK && cur_ && prior_ && pixels_ && writer_.ready() &&
             reducer_.ready();
    // The Adler-32 of the rows is not checked (stb_image never did): summing
    // them costs a fifth of the whole decode, and damage that leaves the
    // deflate stream sound and of the right length is not worth that here.
    if (ready_) startPass(0);
  }

  bool ready() const { return ready_; }

  // Inflates one IDAT chunk's data. False when the data is damaged: not a
  // sound zlib stream, more than the rows need, a bad filter or palette
  // index.
  bool feed(const Byte* data, size_t len) {
    if (ended_) return true;  // what follows the stream is not looked at
    z_.zs.next_in = const_cast<Byte*>(data);
    z_.zs.avail_in = static_cast<uInt>(len);
    while (z_.zs.avail_in > 0) {
      const int r = inflate(&z_.zs, Z_NO_FLUSH);
      if (r != Z_OK && r != Z_STREAM_END) return false;
      // A full row is undone at once; a full spill byte is a stream that
      // goes on past the rows.
      if (z_.zs.avail_out == 0 && (done() || !rowDone())) return false;
      if (r == Z_STREAM_END) {
        ended_ = true;
        return true;
      }
    }
    return true;
  }

  // Once IEND was reached: the stream ended with exactly the rows.
  Result<rgba> finish() {
    if (!ended_ || !done()) return fail(kMsgUndecodable);
    return reducer_.finish();
  }

 private:
  bool done() const { return pass_ == passCount_; }

  void aim() {
    if (done()) {
      // One byte of room past the rows: a stream going on is caught
      // without inflating it any further.
      z_.zs.next_out = &spill_;
      z_.zs.avail_out = 1;
    } else {
      z_.zs.next_out = cur_.get();
      z_.zs.avail_out = static_cast<uInt>(rowLen_ + 1);
    }
  }

  void startPass(int p) {
    for (pass_ = p; pass_ < passCount_; ++pass_) {
      const Pass& ps = passes_[pass_];
      pw_ = passSide(im_.w, ps.x0, ps.dx);
      ph_ = passSide(im_.h, ps.y0, ps.dy);
      if (pw_ != 0 && ph_ != 0) break;
    }
    row_ = 0;
    rowLen_ = done() ? 0 : rowBytes(im_, pw_);
    first_ = true;
    aim();
  }

  // A row has come whole: undone, written and handed on. False for a bad
  // filter type or palette index.
  bool rowDone() {
    int filter = cur_[0];
    if (filter > kPaeth) return false;
    if (first_)
      filter = filter == kUp ? kNone : filter == kPaeth ? kSub : filter == kAverage ? kAverageFirst : filter;
    unfilter(bpp_, filter, cur_.get() + 1, prior_.get() + 1, rowLen_);
    const Pass& ps = passes_[pass_];
    if (!writer_.write(cur_.get() + 1, pw_, pixels_.get(), 4)) return false;
    reducer_.add(ps.y0 + row_ * ps.dy, pixels_.get(), pw_, ps.x0, ps.dx);
    if (!reducer_.ready()) return false;
    std::swap(cur_, prior_);
    first_ = false;
    if (++row_ == ph_)
      startPass(pass_ + 1);
    else
      aim();
    return true;
  }

  const Image& im_;
  RowWriter writer_;
  Reducer reducer_;
  Inflater z_;
  const Pass* passes_;
  int passCount_;
  int pass_ = 0;
  std::uint32_t pw_ = 0, ph_ = 0, row_ = 0;
  size_t rowLen_ = 0, bpp_ = 1;
  bool first_ = true, ended_ = false, ready_ = false;
  std::unique_ptr<Byte[]> cur_, prior_, pixels_;
  Byte spill_ = 0;
};

// The chunks up to IEND, in order: the header chunks kept, the image data
// inflated as it comes. Ancillary chunks are passed over unread; a critical
// one we do not know changes what the data means.
Result<rgba> readChunks(LogoBytes& in) {
  auto undecodable = [] { return fail(kMsgUndecodable); };
  Byte sig[8];
  if (in.read(sig, 8) != 8 || std::memcmp(sig, "\x89PNG\r\n\x1a\n", 8) != 0) return undecodable();
  Image im;
  std::unique_ptr<Rows> rows;
  bool plte = false, trns = false;
  Byte small[256 * 3];  // the largest header chunk read whole (PLTE)
  for (bool first = true;; first = false) {
    Byte head[8];
    if (in.read(head, 8) != 8) return undecodable();
    const std::uint32_t len = be32(head), type = be32(head + 4);
    if (len > in.size()) return undecodable();  // runs past the end
    const bool kept = type == tag("IHDR") || type == tag("PLTE") || type == tag("tRNS");
    if (kept && (len > sizeof small || in.read(small, len) != len)) return undecodable();
    if (first != (type == tag("IHDR"))) return undecodable();
    switch (type) {
      case tag("IHDR"):
        if (!readHeader(small, len, im)) return undecodable();
        break;
      case tag("PLTE"):
        if (plte || rows || !readPalette(small, len, im)) return undecodable();
        plte = true;
        break;
      case tag("tRNS"):
        if (trns || rows || !readTransparency(small, len, plte, im)) return undecodable();
        trns = true;
        break;
      case tag("IDAT"):
        if (im.colour == 3 && im.paletteSize == 0) return undecodable();
        if (!rows) {
          rows = std::make_unique<Rows>(im);
          if (!rows->ready()) return undecodable();
        }
        for (std::uint32_t left = len; left > 0;) {
          const std::string_view part = in.peek().substr(0, left);
          if (part.empty()) return undecodable();
          if (!rows->feed(reinterpret_cast<const Byte*>(part.data()), part.size())) return undecodable();
          in.take(part.size());
          left -= static_cast<std::uint32_t>(part.size());
        }
        break;
      case tag("IEND"):
        // Its CRC, the file's last four bytes, is not needed.
        if (!rows || !in.skip(len)) return undecodable();
        return rows->finish();
      default:
        if ((type & (std::uint32_t{1} << 29)) == 0 || !in.skip(len)) return undecodable();
        break;
    }
    // The CRC: a missing one shows as a missing next chunk.
    in.skip(4);
  }
}

}  // namespace

Result<rgba> decodePngLogo(LogoBytes& in) { return readChunks(in); }

Result<rgba> decodePngLogo(std::string_view bytes) {
  LogoBytes in(bytes);
  return readChunks(in);
}

}  // namespace qv
