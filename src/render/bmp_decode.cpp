#include "render/bmp_decode.h"

#include <array>
#include <bit>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

#include "render/logo_internal.h"
#include "render/logo_reduce.h"

namespace qv {

namespace {

using Byte = std::uint8_t;

constexpr std::uint32_t kFileHeader = 14;
constexpr std::uint32_t kMaskBytes = 12;  // red, green, blue after a 40- or 56-byte header

std::uint32_t le32(const Byte* p) {
  return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 | std::uint32_t{p[3]} << 24;
}
std::uint32_t le16(const Byte* p) { return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8; }

enum Compression : std::uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitFields = 3 };

// What the headers say, read as stb_image read them (its pixels are the
// ones operators' logos have shown so far).
struct Bmp {
  std::uint32_t offset = 0;  // of the pixel data
  std::uint32_t infoSize = 0;
  std::int64_t w = 0, h = 0;  // h negative: rows from the top
  int bpp = 0;
  std::uint32_t compression = kRgb;
  std::uint32_t masks[3] = {};  // red, green, blue
  std::uint32_t headerEnd = 0;  // bytes read with the headers (and bit fields)
};

// One colour field of a 16- or 32-bit pixel, widened to 8 bits by
// repeating its bits (a 5-bit field v gives v << 3 | v >> 2).
struct Field {
  std::uint32_t mask = 0;
  int shift = 0;  // right shift that puts the field's top bit at bit 7
  int bits = 0;

  explicit Field(std::uint32_t m) : mask(m), shift(31 - std::countl_zero(m) - 7), bits(std::popcount(m)) {}
  Byte operator()(std::uint32_t v) const {
    static constexpr unsigned kMul[9] = {0, 0xff, 0x55, 0x49, 0x11, 0x21, 0x41, 0x81, 0x01};
    static constexpr int kShift[9] = {0, 0, 0, 1, 0, 2, 4, 6, 0};
    v &= mask;
    v = shift < 0 ? v << -shift : v >> shift;
    v >>= 8 - bits;
    return static_cast<Byte>((v * kMul[bits]) >> kShift[bits]);
  }
};

std::unexpected<Error> unreadable(std::string_view name) {
  return std::unexpected(Error{fillMsg(kMsgBmpUnreadable, {name})});
}

// The file header and the info header (and the bit fields that follow a
// 40- or 56-byte one), checked as far as they go; nothing when the format
// does not allow them.
std::optional<Bmp> readHeaders(LogoBytes& in) {
  Byte b[kFileHeader + 124 + kMaskBytes] = {};
  if (in.read(b, kFileHeader + 4) != kFileHeader + 4 || b[0] != 'B' || b[1] != 'M') return std::nullopt;
  Bmp m;
  m.offset = le32(b + 10);
  m.infoSize = le32(b + 14);
  if (m.infoSize != 12 && m.infoSize != 40 && m.infoSize != 56 && m.infoSize != 108 && m.infoSize != 124)
    return std::nullopt;
  if (in.read(b + 18, m.infoSize - 4) != m.infoSize - 4) return std::nullopt;
  m.headerEnd = kFileHeader + m.infoSize;
  const Byte* info = b + kFileHeader;
  const bool os2 = m.infoSize == 12;
  // Signed: a negative height means rows from the top.
  m.w = os2 ? std::int64_t{le16(info + 4)} : std::int64_t{static_cast<std::int32_t>(le32(info + 4))};
  m.h = os2 ? std::int64_t{le16(info + 6)} : std::int64_t{static_cast<std::int32_t>(le32(info + 8))};
  if (le16(info + (os2 ? 8 : 12)) != 1) return std::nullopt;  // planes
  m.bpp = static_cast<int>(le16(info + (os2 ? 10 : 14)));
  if (os2) return m;
  m.compression = le32(info + 16);
  if (m.compression != kRgb && m.compression != kBitFields) return std::nullopt;
  if (m.compression == kBitFields && m.bpp != 16 && m.bpp != 32) return std::nullopt;
  const bool fields = m.bpp == 16 || m.bpp == 32;
  if (m.compression == kRgb && fields) {
    // The defaults: 5-5-5 and 8-8-8.
    m.masks[0] = m.bpp == 16 ? 31u << 10 : 0xffu << 16;
    m.masks[1] = m.bpp == 16 ? 31u << 5 : 0xffu << 8;
    m.masks[2] = m.bpp == 16 ? 31u : 0xffu;
  } else if (m.compression == kBitFields && m.infoSize >= 108) {
    for (int k = 0; k < 3; ++k) m.masks[k] = le32(info + 40 + 4 * k);
  } else if (m.compression == kBitFields) {
    // After the header, also after a 56-byte one, whose own masks are
    // passed over: where stb_image looked for them.
    if (in.read(b + m.headerEnd, kMaskBytes) != kMaskBytes) return std::nullopt;
    for (int k = 0; k < 3; ++k) m.masks[k] = le32(b + m.headerEnd + 4 * k);
    m.headerEnd += kMaskBytes;
    if (m.masks[0] == m.masks[1] && m.masks[1] == m.masks[2]) return std::nullopt;
  }
  return m;
}

// Turns the rows of the file into rows of pixels.
class RowReader {
 public:
  RowReader(const Bmp& m, std::uint32_t w) : m_(m), w_(w) {}

  // The palette (palette files only), read right after the headers: as
  // many entries as fit before the pixel data, which follows them.
  bool readPalette(LogoBytes& in) {
    // Windows' loader takes a gap before the pixels (stb_image did not).
    if (m_.bpp >= 16) return m_.offset >= m_.headerEnd && in.skip(m_.offset - m_.headerEnd);
    const std::uint32_t entry = m_.infoSize == 12 ? 3 : 4;
    if (m_.offset < m_.headerEnd + entry) return false;
    const std::uint32_t size = (m_.offset - m_.headerEnd) / entry;
    if (size > 256) return false;
    for (std::uint32_t i = 0; i < size; ++i) {
      Byte e[4];
      if (in.read(e, entry) != entry) return false;
      palette_[i] = {e[0], e[1], e[2]};
    }
    return in.skip(m_.offset - m_.headerEnd - size * entry);
  }

  bool ready() {
    if (m_.bpp != 1 && m_.bpp != 4 && m_.bpp != 8 && m_.bpp != 16 && m_.bpp != 24 && m_.bpp != 32) return false;
    easy_ = m_.bpp == 24 || (m_.bpp == 32 && m_.masks[0] == 0xff0000 && m_.masks[1] == 0xff00 && m_.masks[2] == 0xff);
    if (m_.bpp >= 16 && !easy_) {
      for (std::uint32_t mask : m_.masks)
        if (mask == 0 || std::popcount(mask) > 8) return false;
    }
    stride_ = (std::uint64_t{w_} * static_cast<std::uint32_t>(m_.bpp) + 31) / 32 * 4;
    row_.reset(new (std::nothrow) Byte[stride_]);
    pixels_.reset(new (std::nothrow) Byte[std::size_t{w_} * 4]);
    return row_ && pixels_;
  }

  std::uint64_t stride() const { return stride_; }

  // The next row of the file as pixels; nothing when the file ends first.
  const Byte* next(LogoBytes& in) {
    if (in.read(row_.get(), stride_) != stride_) return nullptr;
    const Byte* s = row_.get();
    Byte* o = pixels_.get();
    if (m_.bpp <= 8) {
      const unsigned per = 8 / static_cast<unsigned>(m_.bpp), mask = (1u << m_.bpp) - 1;
      for (std::uint32_t x = 0; x < w_; ++x, o += 4) {
        const unsigned shift = 8 - static_cast<unsigned>(m_.bpp) * (x % per + 1);
        put(o, palette_[(s[x / per] >> shift) & mask]);
      }
    } else if (easy_) {
      const std::size_t step = static_cast<std::size_t>(m_.bpp / 8);
      for (std::uint32_t x = 0; x < w_; ++x, o += 4, s += step) put(o, {s[0], s[1], s[2]});
    } else {
      const Field red(m_.masks[0]), green(m_.masks[1]), blue(m_.masks[2]);
      for (std::uint32_t x = 0; x < w_; ++x, o += 4) {
        const std::uint32_t v = m_.bpp == 16 ? le16(s + 2 * x) : le32(s + 4 * x);
        put(o, {blue(v), green(v), red(v)});
      }
    }
    return pixels_.get();
  }

 private:
  using Colour = std::array<Byte, 3>;  // blue, green, red
  static void put(Byte* o, const Colour& c) {
    o[0] = c[0];
    o[1] = c[1];
    o[2] = c[2];
    o[3] = 0;
  }

  const Bmp& m_;
  std::uint32_t w_;
  // Entries the file does not give are black.
  std::array<Colour, 256> palette_{};
  bool easy_ = false;
  std::uint64_t stride_ = 0;
  std::unique_ptr<Byte[]> row_, pixels_;
};

}  // namespace

Result<rgba> decodeBmp(LogoBytes& in, std::string_view name) {
  const std::optional<Bmp> m = readHeaders(in);
  if (!m) return unreadable(name);
  BmpHeader h;
  h.offset = m->offset;
  h.w = m->w;
  h.h = m->h;
  h.bpp = m->bpp;
  h.compression = m->compression;
  if (Status ok = checkBmp(h, static_cast<std::int64_t>(in.size()), name); !ok) return std::unexpected(ok.error());

  const auto w = static_cast<std::uint32_t>(m->w), rows = static_cast<std::uint32_t>(std::abs(m->h));
  RowReader reader(*m, w);
  if (!reader.readPalette(in) || !reader.ready()) return unreadable(name);
  Reducer reducer(w, rows, w, rows);
  if (!reducer.ready()) return unreadable(name);
  const bool bottomUp = m->h > 0;
  for (std::uint32_t r = 0; r < rows; ++r) {
    const Byte* px = reader.next(in);
    if (!px) return unreadable(name);
    reducer.add(bottomUp ? rows - 1 - r : r, px, w);
    if (!reducer.ready()) return unreadable(name);
  }
  return reducer.finish();
}

Result<rgba> decodeBmp(std::string_view bytes, std::string_view name) {
  LogoBytes in(bytes);
  return decodeBmp(in, name);
}

}  // namespace qv
