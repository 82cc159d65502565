#include "render/jpeg_decode.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <numbers>
#include <optional>
#include <vector>

#include "render/logo_internal.h"
#include "render/logo_reduce.h"

namespace qv {

namespace {

using Byte = std::uint8_t;

constexpr int kFastBits = 9;  // Huffman codes this long or shorter decode with one look-up
constexpr int kNoMarker = 0xFF;
constexpr int kBlock = 64;
constexpr int kMaxComponents = 4;

// Markers.
constexpr int kSOI = 0xD8, kEOI = 0xD9, kSOS = 0xDA, kDQT = 0xDB, kDNL = 0xDC, kDRI = 0xDD, kDHT = 0xC4;
constexpr int kSOF0 = 0xC0, kSOF1 = 0xC1, kSOF2 = 0xC2;
constexpr int kAPP0 = 0xE0, kAPP14 = 0xEE, kCOM = 0xFE;
bool isRestart(int m) { return m >= 0xD0 && m <= 0xD7; }

// Where the i-th coefficient of the zig-zag order lies in a block (row ×
// 8 + column); damaged data running past the last one lands on it.
constexpr Byte kDezigzag[kBlock + 15] = {
    0,  1,  8,  16, 9,  2,  3,  10, 17, 24, 32, 25, 18, 11, 4,  5,  12, 19, 26, 33, 40, 48, 41, 34, 27, 20, 13,
    6,  7,  14, 21, 28, 35, 42, 49, 56, 57, 50, 43, 36, 29, 22, 15, 23, 30, 37, 44, 51, 58, 59, 52, 45, 38, 31,
    39, 46, 53, 60, 61, 54, 47, 55, 62, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63, 63};

constexpr std::uint32_t kBitMask[17] = {0,   1,    3,    7,    15,   31,    63,    127,  255,
                                        511, 1023, 2047, 4095, 8191, 16383, 32767, 65535};
constexpr int kBias[16] = {0, -1, -3, -7, -15, -31, -63, -127, -255, -511, -1023, -2047, -4095, -8191, -16383, -32767};

struct Huffman {
  std::array<Byte, 1 << kFastBits> fast{};
  std::array<std::uint16_t, 256> code{};
  std::array<Byte, 256> values{};
  std::array<Byte, 257> size{};
  std::array<std::uint32_t, 18> maxcode{};
  std::array<int, 17> delta{};

  // A table that decodes nothing: a scan that names a table never defined
  // fails at its first code.
  Huffman() {
    fast.fill(255);
    maxcode[17] = 0xffffffff;
  }

  // The canonical codes of the counts per length (JPEG Annex C); false
  // when the counts overflow their lengths.
  bool build(const int (&count)[16]) {
    int k = 0;
    for (int i = 0; i < 16; ++i)
      for (int j = 0; j < count[i]; ++j) size[static_cast<size_t>(k++)] = static_cast<Byte>(i + 1);
    size[static_cast<size_t>(k)] = 0;
    std::uint32_t c = 0;
    k = 0;
    int j = 1;
    for (; j <= 16; ++j) {
      delta[static_cast<size_t>(j)] = k - static_cast<int>(c);
      if (size[static_cast<size_t>(k)] == j) {
        while (size[static_cast<size_t>(k)] == j) code[static_cast<size_t>(k++)] = static_cast<std::uint16_t>(c++);
        if (c - 1 >= (1u << j)) return false;
      }
      maxcode[static_cast<size_t>(j)] = c << (16 - j);
      c <<= 1;
    }
    maxcode[static_cast<size_t>(j)] = 0xffffffff;
    fast.fill(255);
    for (int i = 0; i < k; ++i) {
      const int s = size[static_cast<size_t>(i)];
      if (s > kFastBits) continue;
      const int first = code[static_cast<size_t>(i)] << (kFastBits - s), span = 1 << (kFastBits - s);
      for (int m = 0; m < span; ++m) fast[static_cast<size_t>(first + m)] = static_cast<Byte>(i);
    }
    return true;
  }
};

// Small AC coefficients decoded with one look-up: value × 256 + run × 16 +
// the bits taken, or 0.
void buildFastAc(std::array<std::int16_t, 1 << kFastBits>& fastAc, const Huffman& h) {
  for (int i = 0; i < (1 << kFastBits); ++i) {
    const Byte fast = h.fast[static_cast<size_t>(i)];
    fastAc[static_cast<size_t>(i)] = 0;
    if (fast == 255) continue;
    const int rs = h.values[fast], run = (rs >> 4) & 15, magbits = rs & 15, len = h.size[fast];
    if (magbits == 0 || len + magbits > kFastBits) continue;
    int k = ((i << len) & ((1 << kFastBits) - 1)) >> (kFastBits - magbits);
    const int m = 1 << (magbits - 1);
    if (k < m) k += static_cast<int>((~0U << magbits) + 1);
    if (k >= -128 && k <= 127) fastAc[static_cast<size_t>(i)] = static_cast<std::int16_t>(k * 256 + run * 16 + len + magbits);
  }
}

std::int16_t wrap16(std::int64_t v) { return static_cast<std::int16_t>(static_cast<std::uint16_t>(v & 0xFFFF)); }

Byte clamp8(std::int64_t x) { return static_cast<Byte>(x < 0 ? 0 : x > 255 ? 255 : x); }

// The integer IDCT of stb_image (after IJG's "slow" one), in 64-bit
// arithmetic so that damaged coefficients cannot overflow it; for sound
// data the results are the same to the bit.
struct Idct1D {
  std::int64_t t0, t1, t2, t3, x0, x1, x2, x3;
  Idct1D(std::int64_t s0, std::int64_t s1, std::int64_t s2, std::int64_t s3, std::int64_t s4, std::int64_t s5,
         std::int64_t s6, std::int64_t s7) {
    auto f2f = [](double x) { return static_cast<std::int64_t>(x * 4096 + 0.5); };
    std::int64_t p2 = s2, p3 = s6;
    std::int64_t p1 = (p2 + p3) * f2f(0.5411961);
    t2 = p1 + p3 * f2f(-1.847759065);
    t3 = p1 + p2 * f2f(0.765366865);
    p2 = s0;
    p3 = s4;
    t0 = (p2 + p3) * 4096;
    t1 = (p2 - p3) * 4096;
    x0 = t0 + t3;
    x3 = t0 - t3;
    x1 = t1 + t2;
    x2 = t1 - t2;
    t0 = s7;
    t1 = s5;
    t2 = s3;
    t3 = s1;
    p3 = t0 + t2;
    std::int64_t p4 = t1 + t3;
    p1 = t0 + t3;
    p2 = t1 + t2;
    const std::int64_t p5 = (p3 + p4) * f2f(1.175875602);
    t0 = t0 * f2f(0.298631336);
    t1 = t1 * f2f(2.053119869);
    t2 = t2 * f2f(3.072711026);
    t3 = t3 * f2f(1.501321110);
    p1 = p5 + p1 * f2f(-0.899976223);
    p2 = p5 + p2 * f2f(-2.562915447);
    p3 = p3 * f2f(-1.961570560);
    p4 = p4 * f2f(-0.390180644);
    t3 += p1 + p4;
    t2 += p2 + p3;
    t1 += p2 + p4;
    t0 += p1 + p3;
  }
};

void idct8(Byte* out, std::size_t stride, const std::int16_t* d) {
  std::int64_t val[kBlock];
  for (int i = 0; i < 8; ++i) {
    const std::int16_t* c = d + i;
    std::int64_t* v = val + i;
    if (c[8] == 0 && c[16] == 0 && c[24] == 0 && c[32] == 0 && c[40] == 0 && c[48] == 0 && c[56] == 0) {
      const std::int64_t dc = c[0] * 4;
      for (int r = 0; r < 8; ++r) v[r * 8] = dc;
      continue;
    }
    Idct1D t(c[0], c[8], c[16], c[24], c[32], c[40], c[48], c[56]);
    t.x0 += 512;
    t.x1 += 512;
    t.x2 += 512;
    t.x3 += 512;
    v[0] = (t.x0 + t.t3) >> 10;
    v[56] = (t.x0 - t.t3) >> 10;
    v[8] = (t.x1 + t.t2) >> 10;
    v[48] = (t.x1 - t.t2) >> 10;
    v[16] = (t.x2 + t.t1) >> 10;
    v[40] = (t.x2 - t.t1) >> 10;
    v[24] = (t.x3 + t.t0) >> 10;
    v[32] = (t.x3 - t.t0) >> 10;
  }
  for (int i = 0; i < 8; ++i, out += stride) {
    const std::int64_t* v = val + i * 8;
    Idct1D t(v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]);
    constexpr std::int64_t kRound = 65536 + (std::int64_t{128} << 17);
    t.x0 += kRound;
    t.x1 += kRound;
    t.x2 += kRound;
    t.x3 += kRound;
    out[0] = clamp8((t.x0 + t.t3) >> 17);
    out[7] = clamp8((t.x0 - t.t3) >> 17);
    out[1] = clamp8((t.x1 + t.t2) >> 17);
    out[6] = clamp8((t.x1 - t.t2) >> 17);
    out[2] = clamp8((t.x2 + t.t1) >> 17);
    out[5] = clamp8((t.x2 - t.t1) >> 17);
    out[3] = clamp8((t.x3 + t.t0) >> 17);
    out[4] = clamp8((t.x3 - t.t0) >> 17);
  }
}

// A block at 1/2, 1/4 or 1/8 of its size, from its s × s lowest
// frequencies (dequantized, rows of s): the inverse transform evaluated at
// the centres of the s × s parts of the block, which is what a picture
// reduced that much shows there.
void idctScaled(Byte* out, std::size_t stride, const std::int16_t* d, int s) {
  static const auto table = [] {
    // For each s in 1, 2, 4: C(u) cos((2x' + 1) u π / 16) at x' = (x + ½) 8/s − ½.
    std::array<std::array<double, 16>, 5> t{};
    for (int sz : {1, 2, 4})
      for (int x = 0; x < sz; ++x)
        for (int u = 0; u < sz; ++u) {
          const double at = (x + 0.5) * 8 / sz - 0.5;
          t[static_cast<size_t>(sz)][static_cast<size_t>(x * sz + u)] =
              (u == 0 ? std::sqrt(0.5) : 1.0) * std::cos((2 * at + 1) * u * std::numbers::pi / 16);
        }
    return t;
  }();
  const auto& c = table[static_cast<size_t>(s)];
  for (int y = 0; y < s; ++y, out += stride)
    for (int x = 0; x < s; ++x) {
      double sum = 0;
      for (int v = 0; v < s; ++v)
        for (int u = 0; u < s; ++u)
          sum += c[static_cast<size_t>(y * s + v)] * c[static_cast<size_t>(x * s + u)] * d[v * s + u];
      out[x] = clamp8(static_cast<std::int64_t>(std::floor(sum / 4 + 128.5)));
    }
}

// Zeroed memory that is only touched where it is written: a damaged file
// that declares a large picture and holds little costs little.
template <class T>
struct Zeroed {
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> p;
  bool make(std::size_t n) {
    p.reset(static_cast<T*>(std::calloc(n, sizeof(T))));
    return p != nullptr;
  }
  T* data() const { return p.get(); }
  T& operator[](std::size_t i) const { return p.get()[i]; }
};

struct Component {
  int id = 0, h = 1, v = 1, tq = 0, hd = 0, ha = 0;
  int dcPred = 0;
  int x = 0, y = 0;                // samples of the full-size picture
  int blocksW = 0, blocksH = 0;    // blocks of the padded grid (whole MCUs)
  Zeroed<std::int16_t> coef;        // kept coefficients of every block (multi-scan files)
  Zeroed<std::uint64_t> nonzero;    // which of all 64 are not 0 (progressive, reduced)
};

// The entropy-coded data as stb_image reads it: bytes into a 32-bit
// buffer, a marker ends the data (the buffer then fills with zeros).
class Bits {
 public:
  explicit Bits(LogoBytes& in) : in_(in) {}

  int byte() {
    const int b = in_.get();
    if (b >= 0) return b;
    ended_ = true;  // the file is cut short; zeros follow, and the decode fails
    return 0;
  }
  bool ended() const { return ended_; }

  void reset() {
    bits_ = 0;
    buffer_ = 0;
    nomore_ = false;
    marker_ = kNoMarker;
  }
  int marker() const { return marker_; }
  void setMarker(int m) { marker_ = m; }
  int takeMarker() {
    const int m = marker_;
    marker_ = kNoMarker;
    return m;
  }

  void grow() {
    do {
      std::uint32_t b = nomore_ ? 0 : static_cast<std::uint32_t>(byte());
      if (b == 0xff) {
        int c = byte();
        while (c == 0xff && !ended_) c = byte();
        if (c != 0) {
          marker_ = c;
          nomore_ = true;
          return;
        }
      }
      buffer_ |= b << (24 - bits_);
      bits_ += 8;
    } while (bits_ <= 24);
  }

  int decode(const Huffman& h) {
    if (bits_ < 16) grow();
    const int c = static_cast<int>((buffer_ >> (32 - kFastBits)) & ((1 << kFastBits) - 1));
    int k = h.fast[static_cast<size_t>(c)];
    if (k < 255) {
      const int s = h.size[static_cast<size_t>(k)];
      if (s > bits_) return -1;
      buffer_ <<= s;
      bits_ -= s;
      return h.values[static_cast<size_t>(k)];
    }
    const std::uint32_t temp = buffer_ >> 16;
    for (k = kFastBits + 1;; ++k)
      if (temp < h.maxcode[static_cast<size_t>(k)]) break;
    if (k == 17) {
      bits_ -= 16;
      return -1;
    }
    if (k > bits_) return -1;
    const int id = static_cast<int>(((buffer_ >> (32 - k)) & kBitMask[k]) + static_cast<std::uint32_t>(h.delta[static_cast<size_t>(k)]));
    if (id < 0 || id > 255) return -1;
    bits_ -= k;
    buffer_ <<= k;
    return h.values[static_cast<size_t>(id)];
  }

  int extendReceive(int n) {
    if (bits_ < n) grow();
    const int sign = static_cast<int>(buffer_ >> 31);
    std::uint32_t k = std::rotl(buffer_, n);
    buffer_ = k & ~kBitMask[n];
    k &= kBitMask[n];
    bits_ -= n;
    return static_cast<int>(k) + (kBias[n] & (sign - 1));
  }

  int get(int n) {
    if (bits_ < n) grow();
    std::uint32_t k = std::rotl(buffer_, n);
    buffer_ = k & ~kBitMask[n];
    k &= kBitMask[n];
    bits_ -= n;
    return static_cast<int>(k);
  }

  // The next bits as an index into the fast tables, and passing them.
  int peekFast() {
    if (bits_ < 16) grow();
    return static_cast<int>((buffer_ >> (32 - kFastBits)) & ((1 << kFastBits) - 1));
  }
  void skipBits(int n) {
    buffer_ <<= n;
    bits_ -= n;
  }

  bool bit() {
    if (bits_ < 1) grow();
    const std::uint32_t k = buffer_;
    buffer_ <<= 1;
    --bits_;
    return (k & 0x80000000u) != 0;
  }

  // Past a restart interval: is the next marker the restart one?
  bool restartFollows() {
    if (bits_ < 24) grow();
    return isRestart(marker_);
  }

  // The marker that ends the data: passes any bytes before it.
  void toMarker() {
    if (marker_ != kNoMarker) return;
    while (!ended_) {
      if (byte() == 0xff) {
        marker_ = byte();
        return;
      }
    }
  }

  // Passes over the data of a scan that is not decoded, up to the marker
  // that ends it (restart markers are part of it).
  void skipScan() {
    for (int b = byte(); !ended_; b = byte()) {
      if (b != 0xff) continue;
      int m = byte();
      while (m == 0xff && !ended_) m = byte();
      if (m != 0 && !isRestart(m)) {
        marker_ = m;
        return;
      }
    }
  }

 private:
  LogoBytes& in_;
  std::uint32_t buffer_ = 0;
  int bits_ = 0;
  int marker_ = kNoMarker;
  bool nomore_ = false;
  bool ended_ = false;
};

}  // namespace

namespace {

// The rows of the component planes a picture is made from, a few rows of
// blocks at a time, and the rows of pixels made from them: upsampled,
// colour converted and handed to the Reducer as stb_image did, row by row.
class Rows {
 public:
  struct Frame {
    int w = 0, h = 0;  // the picture, at the scale decoded
    int n = 0;         // components
    int hmax = 1, vmax = 1, mcuX = 0;
    const Component* comps = nullptr;
    int scale = 8;  // samples per block side
    bool rgb = false;
    int transform = -1;  // Adobe colour transform
  };

  Rows(const Frame& f, Reducer& reducer) : f_(f), reducer_(reducer) {
    for (int k = 0; k < f.n; ++k) {
      Plane& p = planes_[static_cast<size_t>(k)];
      const Component& c = f.comps[k];
      p.hs = f.hmax / c.h;
      p.vs = f.vmax / c.v;
      p.ystep = p.vs >> 1;
      p.wLores = (f.w + p.hs - 1) / p.hs;
      p.rows = (f.h * c.v + f.vmax - 1) / f.vmax;
      p.width = static_cast<size_t>(std::max(f.mcuX * c.h * f.scale, p.wLores));
      p.capacity = 2 * c.v * 8;
      p.ring.assign(p.width * static_cast<size_t>(p.capacity), 0);
      p.line.assign(static_cast<size_t>(f.w) + 3, 0);
    }
    pixels_.assign(static_cast<size_t>(f.w) * 4, 0);
  }

  // Where row r of component k's plane is written: rows come in order,
  // a band at a time.
  Byte* row(int k, int r) {
    Plane& p = planes_[static_cast<size_t>(k)];
    return p.ring.data() + static_cast<size_t>(r % p.capacity) * p.width;
  }
  std::size_t stride(int k) const { return planes_[static_cast<size_t>(k)].width; }

  // Component k's plane now holds rows up to (not including) `made`; makes
  // every row of pixels that can be made.
  void madeUpTo(int k, int made) { planes_[static_cast<size_t>(k)].made = made; }
  void emit() {
    while (next_ < f_.h && available()) emitRow();
  }
  bool done() const { return next_ == f_.h; }

 private:
  struct Plane {
    int hs = 1, vs = 1, ystep = 0, ypos = 0, line0 = 0, line1 = 0;
    int wLores = 0, rows = 0, capacity = 0, made = 0;
    size_t width = 0;
    std::vector<Byte> ring, line;
  };

  bool available() const {
    for (int k = 0; k < f_.n; ++k) {
      const Plane& p = planes_[static_cast<size_t>(k)];
      if (p.line1 >= p.made) return false;
    }
    return true;
  }

  const Byte* planeRow(const Plane& p, int r) const {
    return p.ring.data() + static_cast<size_t>(r % p.capacity) * p.width;
  }

  // stb_image's "fancy" upsampling: linear in both directions, across
  // block edges, from the row nearest and the one beyond it.
  const Byte* resample(Plane& p, const Byte* near, const Byte* far) {
    const int w = p.wLores;
    Byte* out = p.line.data();
    auto div4 = [](int x) { return static_cast<Byte>(x >> 2); };
    auto div16 = [](int x) { return static_cast<Byte>(x >> 4); };
    if (p.hs == 1 && p.vs == 1) return near;
    if (p.hs == 1 && p.vs == 2) {
      for (int i = 0; i < w; ++i) out[i] = div4(3 * near[i] + far[i] + 2);
      return out;
    }
    if (p.hs == 2 && p.vs == 1) {
      if (w == 1) {
        out[0] = out[1] = near[0];
        return out;
      }
      out[0] = near[0];
      out[1] = div4(near[0] * 3 + near[1] + 2);
      int i = 1;
      for (; i < w - 1; ++i) {
        const int n = 3 * near[i] + 2;
        out[i * 2 + 0] = div4(n + near[i - 1]);
        out[i * 2 + 1] = div4(n + near[i + 1]);
      }
      out[i * 2 + 0] = div4(near[w - 2] * 3 + near[w - 1] + 2);
      out[i * 2 + 1] = near[w - 1];
      return out;
    }
    if (p.hs == 2 && p.vs == 2) {
      if (w == 1) {
        out[0] = out[1] = div4(3 * near[0] + far[0] + 2);
        return out;
      }
      int t1 = 3 * near[0] + far[0];
      out[0] = div4(t1 + 2);
      for (int i = 1; i < w; ++i) {
        const int t0 = t1;
        t1 = 3 * near[i] + far[i];
        out[i * 2 - 1] = div16(3 * t0 + t1 + 8);
        out[i * 2] = div16(3 * t1 + t0 + 8);
      }
      out[w * 2 - 1] = div4(t1 + 2);
      return out;
    }
    for (int i = 0; i < w; ++i)
      for (int j = 0; j < p.hs; ++j) out[i * p.hs + j] = near[i];
    return out;
  }

  static Byte blinn(Byte x, Byte y) {
    const unsigned t = unsigned{x} * y + 128;
    return static_cast<Byte>((t + (t >> 8)) >> 8);
  }

  // stb_image's YCbCr to RGB, in its reduced precision.
  static void ycc(Byte y, Byte cb, Byte cr, Byte* rgb) {
    auto fixed = [](float x) { return static_cast<int>(x * 4096.0f + 0.5f) << 8; };
    const int yf = (y << 20) + (1 << 19), r0 = cr - 128, b0 = cb - 128;
    const int r = yf + r0 * fixed(1.40200f);
    const int g = yf + (r0 * -fixed(0.71414f)) + static_cast<int>(static_cast<unsigned>(b0 * -fixed(0.34414f)) & 0xffff0000u);
    const int b = yf + b0 * fixed(1.77200f);
    rgb[0] = clamp8(r >> 20);
    rgb[1] = clamp8(g >> 20);
    rgb[2] = clamp8(b >> 20);
  }

  void emitRow() {
    const Byte* c[kMaxComponents] = {};
    for (int k = 0; k < f_.n; ++k) {
      Plane& p = planes_[static_cast<size_t>(k)];
      const bool bottom = p.ystep >= (p.vs >> 1);
      c[k] = resample(p, planeRow(p, bottom ? p.line1 : p.line0), planeRow(p, bottom ? p.line0 : p.line1));
      if (++p.ystep >= p.vs) {
        p.ystep = 0;
        p.line0 = p.line1;
        if (++p.ypos < p.rows) ++p.line1;
      }
    }
    Byte* o = pixels_.data();
    for (int i = 0; i < f_.w; ++i, o += 4) {
      Byte rgb[3];
      if (f_.n == 1) {
        rgb[0] = rgb[1] = rgb[2] = c[0][i];
      } else if (f_.n == 3 && f_.rgb) {
        for (int k = 0; k < 3; ++k) rgb[k] = c[k][i];
      } else if (f_.n == 4 && f_.transform == 0) {  // CMYK
        for (int k = 0; k < 3; ++k) rgb[k] = blinn(c[k][i], c[3][i]);
      } else {
        ycc(c[0][i], c[1][i], c[2][i], rgb);
        if (f_.n == 4 && f_.transform == 2)  // YCCK
          for (int k = 0; k < 3; ++k) rgb[k] = blinn(static_cast<Byte>(255 - rgb[k]), c[3][i]);
      }
      o[0] = rgb[2];
      o[1] = rgb[1];
      o[2] = rgb[0];
      o[3] = 0;
    }
    reducer_.add(static_cast<std::uint32_t>(next_++), pixels_.data(), static_cast<std::uint32_t>(f_.w));
  }

  const Frame f_;
  Reducer& reducer_;
  std::array<Plane, kMaxComponents> planes_;
  std::vector<Byte> pixels_;
  int next_ = 0;  // the next row of pixels
};

}  // namespace

namespace {

class Decoder {
 public:
  Decoder(LogoBytes& in, std::size_t coefficientBytes) : in_(in), bits_(in), coefficientBytes_(coefficientBytes) {}

  Result<rgba> run() {
    if (!header()) return undecodable();
    for (int m = nextMarker(); m != kEOI; m = nextMarker()) {
      if (bits_.ended()) return undecodable();
      bool ok = true;
      if (m == kSOS)
        ok = scan();
      else if (m == kDNL)
        ok = numberOfLines();
      else
        ok = segment(m);
      if (!ok) return undecodable();
    }
    if (bits_.ended() || scans_ == 0) return undecodable();
    if (!streamed_ && !fromCoefficients()) return undecodable();
    if (!rows_->done() || !reducer_->ready()) return undecodable();
    return reducer_->finish();
  }

 private:
  static std::unexpected<Error> undecodable() { return fail(kMsgUndecodable); }

  int byte() { return bits_.byte(); }
  int be16() {
    const int hi = byte();
    return hi << 8 | byte();
  }

  int nextMarker() {
    if (bits_.marker() != kNoMarker) return bits_.takeMarker();
    if (byte() != 0xff) return kNoMarker;
    int m = 0xff;
    while (m == 0xff && !bits_.ended()) m = byte();
    return m;
  }

  // SOI, the segments before the frame, the frame header.
  bool header() {
    if (nextMarker() != kSOI) return false;
    int m = nextMarker();
    while (m != kSOF0 && m != kSOF1 && m != kSOF2) {
      if (!segment(m)) return false;
      // Some files have padding after a segment: it is passed over.
      for (m = nextMarker(); m == kNoMarker; m = nextMarker())
        if (bits_.ended()) return false;
    }
    progressive_ = m == kSOF2;
    return frame();
  }

  bool segment(int m) {
    switch (m) {
      case kDRI:
        if (be16() != 4) return false;
        restartInterval_ = be16();
        return !bits_.ended();
      case kDQT:
        return quantTables();
      case kDHT:
        return huffmanTables();
      default:
        break;
    }
    if ((m >= kAPP0 && m <= 0xEF) || m == kCOM) return application(m);
    return false;
  }

  bool quantTables() {
    int left = be16() - 2;
    while (left > 0) {
      const int q = byte(), precision = q >> 4, t = q & 15;
      if (precision > 1 || t > 3) return false;
      for (int i = 0; i < kBlock; ++i)
        dequant_[static_cast<size_t>(t)][kDezigzag[i]] = static_cast<std::uint16_t>(precision ? be16() : byte());
      left -= precision ? 129 : 65;
    }
    return left == 0 && !bits_.ended();
  }

  bool huffmanTables() {
    int left = be16() - 2;
    while (left > 0) {
      const int q = byte(), tc = q >> 4, th = q & 15;
      if (tc > 1 || th > 3) return false;
      int count[16], n = 0;
      for (int& c : count) n += c = byte();
      // The table has room for 256 values; more codes than that is damage.
      if (n > 256) return false;
      Huffman& h = tc == 0 ? dc_[static_cast<size_t>(th)] : ac_[static_cast<size_t>(th)];
      if (!h.build(count)) return false;
      for (int i = 0; i < n; ++i) h.values[static_cast<size_t>(i)] = static_cast<Byte>(byte());
      if (tc != 0) buildFastAc(fastAc_[static_cast<size_t>(th)], h);
      left -= 17 + n;
    }
    return left == 0 && !bits_.ended();
  }

  // APPn and COM: JFIF and Adobe tell how the colours are coded.
  bool application(int m) {
    int left = be16();
    if (left < 2) return false;
    left -= 2;
    if (m == kAPP0 && left >= 5) {
      static constexpr Byte kTag[5] = {'J', 'F', 'I', 'F', 0};
      bool ok = true;
      for (Byte t : kTag) ok = byte() == t && ok;
      left -= 5;
      jfif_ = jfif_ || ok;
    } else if (m == kAPP14 && left >= 12) {
      static constexpr Byte kTag[6] = {'A', 'd', 'o', 'b', 'e', 0};
      bool ok = true;
      for (Byte t : kTag) ok = byte() == t && ok;
      left -= 6;
      if (ok) {
        for (int i = 0; i < 5; ++i) byte();  // version, flags
        transform_ = byte();
        left -= 6;
      }
    }
    return in_.skip(static_cast<std::uint64_t>(left)) && !bits_.ended();
  }

  bool frame() {
    const int length = be16();
    if (length < 11 || byte() != 8) return false;  // 8-bit samples only
    h_ = be16();
    w_ = be16();
    n_ = byte();
    if (h_ == 0 || w_ == 0 || (n_ != 1 && n_ != 3 && n_ != 4) || length != 8 + 3 * n_) return false;
    static constexpr Byte kRgb[3] = {'R', 'G', 'B'};
    int rgbIds = 0;
    for (int i = 0; i < n_; ++i) {
      Component& c = comps_[static_cast<size_t>(i)];
      c.id = byte();
      if (n_ == 3 && c.id == kRgb[i]) ++rgbIds;
      const int q = byte();
      c.h = q >> 4;
      c.v = q & 15;
      c.tq = byte();
      if (c.h == 0 || c.h > 4 || c.v == 0 || c.v > 4 || c.tq > 3) return false;
      hmax_ = std::max(hmax_, c.h);
      vmax_ = std::max(vmax_, c.v);
    }
    if (bits_.ended()) return false;
    rgbIds_ = rgbIds;
    // Refused from the header, before any of the picture is read.
    if (std::int64_t{w_} * h_ > kMaxLogoPixels) return false;
    for (int i = 0; i < n_; ++i) {
      Component& c = comps_[static_cast<size_t>(i)];
      if (hmax_ % c.h != 0 || vmax_ % c.v != 0) return false;
    }
    mcuX_ = (w_ + 8 * hmax_ - 1) / (8 * hmax_);
    mcuY_ = (h_ + 8 * vmax_ - 1) / (8 * vmax_);
    for (int i = 0; i < n_; ++i) {
      Component& c = comps_[static_cast<size_t>(i)];
      c.x = (w_ * c.h + hmax_ - 1) / hmax_;
      c.y = (h_ * c.v + vmax_ - 1) / vmax_;
      c.blocksW = mcuX_ * c.h;
      c.blocksH = mcuY_ * c.v;
    }
    return true;
  }

  bool numberOfLines() { return be16() == 4 && be16() == h_ && !bits_.ended(); }

  // --- scans ---------------------------------------------------------------

  bool scanHeader() {
    const int length = be16();
    scanN_ = byte();
    if (scanN_ < 1 || scanN_ > 4 || scanN_ > n_ || length != 6 + 2 * scanN_) return false;
    for (int i = 0; i < scanN_; ++i) {
      const int id = byte(), q = byte();
      int which = 0;
      while (which < n_ && comps_[static_cast<size_t>(which)].id != id) ++which;
      if (which == n_) return false;
      Component& c = comps_[static_cast<size_t>(which)];
      c.hd = q >> 4;
      c.ha = q & 15;
      if (c.hd > 3 || c.ha > 3) return false;
      order_[static_cast<size_t>(i)] = which;
    }
    specStart_ = byte();
    specEnd_ = byte();
    const int a = byte();
    succHigh_ = a >> 4;
    succLow_ = a & 15;
    if (bits_.ended()) return false;
    if (progressive_)
      return specStart_ <= 63 && specEnd_ <= 63 && specStart_ <= specEnd_ && succHigh_ <= 13 && succLow_ <= 13;
    if (specStart_ != 0 || succHigh_ != 0 || succLow_ != 0) return false;
    specEnd_ = 63;
    return true;
  }

  void restart() {
    bits_.reset();
    for (Component& c : comps_) c.dcPred = 0;
    todo_ = restartInterval_ ? restartInterval_ : 0x7fffffff;
    eobRun_ = 0;
  }

  // Past one MCU: at the end of a restart interval, the restart marker is
  // expected; without it the rest of the scan is not decoded (its blocks
  // stay as they are), as stb_image did.
  void mcuDone() {
    if (--todo_ > 0) return;
    if (bits_.restartFollows())
      restart();
    else
      stopped_ = true;
  }

  bool scan() {
    if (!scanHeader()) return false;
    ++scans_;
    restart();
    stopped_ = false;
    bool ok;
    if (scans_ == 1 && !progressive_ && scanN_ == n_) {
      ok = streamScan();
    } else {
      if (streamed_ || (!store_ && !makeStore())) return false;  // nothing follows a whole picture
      ok = storeScan();
    }
    if (!ok) return false;
    bits_.toMarker();
    return true;
  }

  // A sequential block, dequantized as stb_image did.
  bool decodeBlock(std::int16_t* data, Component& c, const std::uint16_t* dq) {
    const int t = bits_.decode(dc_[static_cast<size_t>(c.hd)]);
    if (t < 0 || t > 15) return false;
    std::memset(data, 0, kBlock * sizeof data[0]);
    const int diff = t ? bits_.extendReceive(t) : 0;
    c.dcPred = static_cast<int>(static_cast<std::uint32_t>(c.dcPred) + static_cast<std::uint32_t>(diff));
    data[0] = wrap16(std::int64_t{c.dcPred} * dq[0]);
    const Huffman& ac = ac_[static_cast<size_t>(c.ha)];
    const auto& fac = fastAc_[static_cast<size_t>(c.ha)];
    int k = 1;
    do {
      const int r = fac[static_cast<size_t>(peekFast())];
      if (r) {
        k += (r >> 4) & 15;
        skipBits(r & 15);
        const int zig = kDezigzag[k++];
        data[zig] = wrap16(std::int64_t{r >> 8} * dq[zig]);
        continue;
      }
      const int rs = bits_.decode(ac);
      if (rs < 0) return false;
      const int s = rs & 15;
      if (s == 0) {
        if (rs != 0xf0) break;  // end of block
        k += 16;
      } else {
        k += rs >> 4;
        const int zig = kDezigzag[k++];
        data[zig] = wrap16(std::int64_t{bits_.extendReceive(s)} * dq[zig]);
      }
    } while (k < kBlock);
    return true;
  }

  int peekFast() { return bits_.peekFast(); }
  void skipBits(int n) { bits_.skipBits(n); }

  // --- the first scan of a sequential file that holds every component:
  // decoded a row of MCUs at a time, straight into rows of pixels ----------

  bool makeRows(int scale) {
    const int w = (w_ * scale + 7) / 8, h = (h_ * scale + 7) / 8;
    reducer_.emplace(static_cast<std::uint32_t>(w_), static_cast<std::uint32_t>(h_), static_cast<std::uint32_t>(w),
                     static_cast<std::uint32_t>(h));
    if (!reducer_->ready()) return false;
    Rows::Frame f;
    f.w = w;
    f.h = h;
    f.n = n_;
    f.hmax = hmax_;
    f.vmax = vmax_;
    f.mcuX = mcuX_;
    f.comps = comps_.data();
    f.scale = scale;
    f.rgb = n_ == 3 && (rgbIds_ == 3 || (transform_ == 0 && !jfif_));
    f.transform = transform_;
    try {
      rows_.emplace(f, *reducer_);
    } catch (const std::bad_alloc&) {
      return false;
    }
    return true;
  }

  // A block of the scan; past a missing restart marker, none is decoded.
  bool nextBlock(std::int16_t* data, Component& c) {
    if (stopped_) {
      std::memset(data, 0, kBlock * sizeof data[0]);
      return true;
    }
    return decodeBlock(data, c, dequant_[static_cast<size_t>(c.tq)].data());
  }

  bool streamScan() {
    streamed_ = true;
    if (!makeRows(8)) return false;
    std::int16_t data[kBlock];
    if (scanN_ == 1) {
      // One component, in its own grid of blocks: every block is an MCU.
      const int k = order_[0];
      Component& c = comps_[static_cast<size_t>(k)];
      for (int j = 0; j < (c.y + 7) / 8; ++j) {
        for (int i = 0; i < (c.x + 7) / 8; ++i) {
          if (!nextBlock(data, c)) return false;
          idct8(rows_->row(k, j * 8) + i * 8, rows_->stride(k), data);
          mcuDone();
        }
        rows_->madeUpTo(k, (j + 1) * 8);
        rows_->emit();
        if (bits_.ended() || !reducer_->ready()) return false;
      }
      return true;
    }
    for (int j = 0; j < mcuY_; ++j) {
      for (int i = 0; i < mcuX_; ++i) {
        for (int q = 0; q < scanN_; ++q) {
          const int k = order_[static_cast<size_t>(q)];
          Component& c = comps_[static_cast<size_t>(k)];
          for (int y = 0; y < c.v; ++y)
            for (int x = 0; x < c.h; ++x) {
              if (!nextBlock(data, c)) return false;
              idct8(rows_->row(k, (j * c.v + y) * 8) + (i * c.h + x) * 8, rows_->stride(k), data);
            }
        }
        mcuDone();
      }
      for (int k = 0; k < n_; ++k) rows_->madeUpTo(k, (j + 1) * comps_[static_cast<size_t>(k)].v * 8);
      rows_->emit();
      if (bits_.ended() || !reducer_->ready()) return false;
    }
    return true;
  }

  // --- every other file: the coefficients of all scans kept, the picture
  // made from them at the end -----------------------------------------------

  bool makeStore() {
    std::uint64_t blocks = 0;
    for (int k = 0; k < n_; ++k)
      blocks += std::uint64_t(comps_[static_cast<size_t>(k)].blocksW) * comps_[static_cast<size_t>(k)].blocksH;
    // As many frequencies as fit: all of them (the picture at its size),
    // else the lowest 4 × 4, 2 × 2 or only the mean of each block (the
    // picture at 1/2, 1/4 or 1/8), which is all a much reduced logo shows.
    for (int s : {8, 4, 2, 1}) {
      keep_ = s;
      if (blocks * bytesPerBlock(s) <= coefficientBytes_) break;
    }
    for (int k = 0; k < n_; ++k) {
      Component& c = comps_[static_cast<size_t>(k)];
      const size_t count = static_cast<size_t>(c.blocksW) * static_cast<size_t>(c.blocksH);
      if (!c.coef.make(count * static_cast<size_t>(keep_ * keep_))) return false;
      if (tracksNonzero() && !c.nonzero.make(count)) return false;
    }
    store_ = true;
    return true;
  }

  // Reduced progressive files keep, besides their low frequencies, which
  // of the others are not 0: refinement scans send a bit for each of those.
  bool tracksNonzero() const { return progressive_ && keep_ > 1 && keep_ < 8; }
  std::uint64_t bytesPerBlock(int s) const {
    return static_cast<std::uint64_t>(s * s) * sizeof(std::int16_t) + (progressive_ && s > 1 && s < 8 ? 8 : 0);
  }

  bool storeScan() {
    // At 1/8 only the means are kept: scans of other frequencies are
    // passed over unread.
    if (progressive_ && keep_ == 1 && specStart_ != 0 && scanN_ == 1) {
      bits_.skipScan();
      return !bits_.ended();
    }
    if (scanN_ == 1) {
      const int k = order_[0];
      const Component& c = comps_[static_cast<size_t>(k)];
      for (int j = 0; j < (c.y + 7) / 8; ++j) {
        for (int i = 0; i < (c.x + 7) / 8; ++i) {
          if (!storedBlock(k, static_cast<size_t>(j) * c.blocksW + i)) return false;
          mcuDone();
        }
        if (bits_.ended()) return false;
      }
      return true;
    }
    for (int j = 0; j < mcuY_; ++j) {
      for (int i = 0; i < mcuX_; ++i) {
        for (int q = 0; q < scanN_; ++q) {
          const int k = order_[static_cast<size_t>(q)];
          const Component& c = comps_[static_cast<size_t>(k)];
          for (int y = 0; y < c.v; ++y)
            for (int x = 0; x < c.h; ++x)
              if (!storedBlock(k, static_cast<size_t>(j * c.v + y) * c.blocksW + (i * c.h + x))) return false;
        }
        mcuDone();
      }
      if (bits_.ended()) return false;
    }
    return true;
  }

  // One block of a scan into the kept coefficients.
  bool storedBlock(int k, size_t index) {
    if (stopped_) return true;  // past a missing restart marker: left as it is
    Component& c = comps_[static_cast<size_t>(k)];
    const size_t per = static_cast<size_t>(keep_ * keep_);
    std::int16_t* kept = c.coef.data() + index * per;
    std::int16_t block[kBlock];
    std::int16_t* data = keep_ == 8 ? kept : block;
    if (keep_ < 8) expand(c, index, block);
    bool ok;
    if (!progressive_) {
      static constexpr std::array<std::uint16_t, kBlock> kUndequantized = [] {
        std::array<std::uint16_t, kBlock> one{};
        one.fill(1);
        return one;
      }();
      ok = decodeBlock(data, c, kUndequantized.data());
    } else {
      // Interleaved scans carry only the means (a file that says otherwise
      // fails there).
      ok = scanN_ > 1 || specStart_ == 0 ? progressiveDc(data, c) : progressiveAc(data, c);
    }
    if (keep_ < 8) compress(c, index, block);
    return ok;
  }

  void expand(const Component& c, size_t index, std::int16_t* block) const {
    const int s = keep_;
    std::memset(block, 0, kBlock * sizeof block[0]);
    if (tracksNonzero())
      for (std::uint64_t bits = c.nonzero[index]; bits != 0; bits &= bits - 1)
        block[std::countr_zero(bits)] = 1;  // not kept, but not 0
    const std::int16_t* kept = c.coef.data() + index * static_cast<size_t>(s * s);
    for (int r = 0; r < s; ++r)
      for (int col = 0; col < s; ++col) block[r * 8 + col] = kept[r * s + col];
  }

  void compress(Component& c, size_t index, const std::int16_t* block) const {
    const int s = keep_;
    std::int16_t* kept = c.coef.data() + index * static_cast<size_t>(s * s);
    for (int r = 0; r < s; ++r)
      for (int col = 0; col < s; ++col) kept[r * s + col] = block[r * 8 + col];
    if (!tracksNonzero()) return;
    std::uint64_t bits = 0;
    for (int i = 0; i < kBlock; ++i)
      if (block[i] != 0) bits |= std::uint64_t{1} << i;
    c.nonzero[index] = bits;
  }

  bool progressiveDc(std::int16_t* data, Component& c) {
    if (specEnd_ != 0) return false;
    if (succHigh_ == 0) {
      std::memset(data, 0, kBlock * sizeof data[0]);
      const int t = bits_.decode(dc_[static_cast<size_t>(c.hd)]);
      if (t < 0 || t > 15) return false;
      const int diff = t ? bits_.extendReceive(t) : 0;
      c.dcPred = static_cast<int>(static_cast<std::uint32_t>(c.dcPred) + static_cast<std::uint32_t>(diff));
      data[0] = wrap16(std::int64_t{c.dcPred} * (std::int64_t{1} << succLow_));
    } else if (bits_.bit()) {
      data[0] = wrap16(std::int64_t{data[0]} + (std::int64_t{1} << succLow_));
    }
    return true;
  }

  bool progressiveAc(std::int16_t* data, Component& c) {
    if (specStart_ == 0) return false;
    if (succHigh_ == 0) return firstAc(data, c);
    return refineAc(data, c);
  }

  bool firstAc(std::int16_t* data, const Component& c) {
    if (eobRun_) {
      --eobRun_;
      return true;
    }
    const Huffman& ac = ac_[static_cast<size_t>(c.ha)];
    const auto& fac = fastAc_[static_cast<size_t>(c.ha)];
    const std::int64_t scale = std::int64_t{1} << succLow_;
    int k = specStart_;
    do {
      const int r = fac[static_cast<size_t>(bits_.peekFast())];
      if (r) {
        k += (r >> 4) & 15;
        bits_.skipBits(r & 15);
        data[kDezigzag[k++]] = wrap16(std::int64_t{r >> 8} * scale);
        continue;
      }
      const int rs = bits_.decode(ac);
      if (rs < 0) return false;
      const int s = rs & 15, run = rs >> 4;
      if (s == 0) {
        if (run < 15) {
          eobRun_ = (1 << run) - 1;
          if (run) eobRun_ += bits_.get(run);
          break;
        }
        k += 16;
      } else {
        k += run;
        data[kDezigzag[k++]] = wrap16(std::int64_t{bits_.extendReceive(s)} * scale);
      }
    } while (k <= specEnd_);
    return true;
  }

  // A correction bit for a coefficient that is not 0.
  void refine(std::int16_t* p, std::int16_t bit) {
    if (bits_.bit() && (*p & bit) == 0) *p = wrap16(*p > 0 ? std::int64_t{*p} + bit : std::int64_t{*p} - bit);
  }

  bool refineAc(std::int16_t* data, const Component& c) {
    const auto bit = static_cast<std::int16_t>(1 << succLow_);
    if (eobRun_) {
      --eobRun_;
      for (int k = specStart_; k <= specEnd_; ++k)
        if (data[kDezigzag[k]] != 0) refine(&data[kDezigzag[k]], bit);
      return true;
    }
    const Huffman& ac = ac_[static_cast<size_t>(c.ha)];
    int k = specStart_;
    do {
      const int rs = bits_.decode(ac);
      if (rs < 0) return false;
      int s = rs & 15, run = rs >> 4;
      if (s == 0) {
        if (run < 15) {
          eobRun_ = (1 << run) - 1;
          if (run) eobRun_ += bits_.get(run);
          run = 64;  // the rest of the block
        }
      } else {
        if (s != 1) return false;
        s = bits_.bit() ? bit : -bit;
      }
      while (k <= specEnd_) {
        std::int16_t* p = &data[kDezigzag[k++]];
        if (*p != 0) {
          refine(p, bit);
        } else if (run == 0) {
          *p = static_cast<std::int16_t>(s);
          break;
        } else {
          --run;
        }
      }
    } while (k <= specEnd_);
    return true;
  }

  bool fromCoefficients() {
    if (!makeRows(keep_)) return false;
    const int s = keep_;
    std::int16_t block[kBlock];
    for (int b = 0; b < mcuY_; ++b) {
      for (int k = 0; k < n_; ++k) {
        const Component& c = comps_[static_cast<size_t>(k)];
        const std::uint16_t* dq = dequant_[static_cast<size_t>(c.tq)].data();
        for (int by = b * c.v; by < (b + 1) * c.v; ++by)
          for (int bx = 0; bx < c.blocksW; ++bx) {
            const std::int16_t* kept = c.coef.data() + (static_cast<size_t>(by) * c.blocksW + bx) * (s * s);
            for (int r = 0; r < s; ++r)
              for (int col = 0; col < s; ++col)
                block[r * s + col] = wrap16(std::int64_t{kept[r * s + col]} * dq[r * 8 + col]);
            Byte* out = rows_->row(k, by * s) + bx * s;
            if (s == 8)
              idct8(out, rows_->stride(k), block);
            else
              idctScaled(out, rows_->stride(k), block, s);
          }
        rows_->madeUpTo(k, (b + 1) * c.v * s);
      }
      rows_->emit();
      if (!reducer_->ready()) return false;
    }
    return true;
  }

  LogoBytes& in_;
  Bits bits_;
  std::size_t coefficientBytes_;
  std::array<Huffman, 4> dc_, ac_;
  std::array<std::array<std::int16_t, 1 << kFastBits>, 4> fastAc_{};
  std::array<std::array<std::uint16_t, kBlock>, 4> dequant_{};
  std::array<Component, kMaxComponents> comps_{};
  int w_ = 0, h_ = 0, n_ = 0, hmax_ = 1, vmax_ = 1, mcuX_ = 0, mcuY_ = 0;
  bool progressive_ = false, jfif_ = false;
  int transform_ = -1, rgbIds_ = 0, restartInterval_ = 0;
  // The scan being decoded.
  int scanN_ = 0, specStart_ = 0, specEnd_ = 0, succHigh_ = 0, succLow_ = 0, eobRun_ = 0, todo_ = 0;
  std::array<int, kMaxComponents> order_{};
  bool stopped_ = false;
  int scans_ = 0;
  bool streamed_ = false, store_ = false;
  int keep_ = 8;  // samples per block side kept from the coefficients
  std::optional<Reducer> reducer_;
  std::optional<Rows> rows_;
};

}  // namespace

namespace {

Result<rgba> decode(LogoBytes& in, std::size_t coefficientBytes) {
  try {
    auto decoder = std::make_unique<Decoder>(in, coefficientBytes);
    return decoder->run();
  } catch (const std::bad_alloc&) {
    return fail(kMsgUndecodable);
  }
}

}  // namespace

Result<rgba> decodeJpegLogo(LogoBytes& in) { return decode(in, kMaxJpegCoefficientBytes); }

Result<rgba> decodeJpegLogo(std::string_view bytes, std::size_t coefficientBytes) {
  LogoBytes in(bytes);
  return decode(in, coefficientBytes);
}

}  // namespace qv
