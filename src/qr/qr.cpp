#include "qr/qr.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <cstring>
#include <utility>

#include "qr/qr_internal.h"

namespace qv {
namespace {

constexpr int kMaxVersion = 40;

// Level M: error-correction codewords per block and number of blocks, by
// version (index 0 unused).
constexpr std::array<std::uint8_t, kMaxVersion + 1> kEccPerBlock = {
    0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
    26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28};
constexpr std::array<std::uint8_t, kMaxVersion + 1> kBlocks = {0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,
                                                               9,  10, 10, 11, 13, 14, 16, 17, 17, 18, 20, 21, 23, 25,
                                                               26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49};
constexpr int kMaxEcc = 32;  // at least every entry of kEccPerBlock

using Row = QRBuilder::Row;
constexpr int kRowBits = 64 * std::tuple_size_v<Row>;

// Mask conditions with i = row, j = column.
constexpr bool maskHit(int m, int i, int j) {
  switch (m) {
    case 0:
      return (i + j) % 2 == 0;
    case 1:
      return i % 2 == 0;
    case 2:
      return j % 3 == 0;
    case 3:
      return (i + j) % 3 == 0;
    case 4:
      return (i / 2 + j / 3) % 2 == 0;
    case 5:
      return (i * j) % 2 + (i * j) % 3 == 0;
    case 6:
      return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// Every mask repeats every 12 rows, so one packed row per residue of the row
// number serves the whole symbol.
using MaskTable = std::array<std::array<Row, 12>, 8>;

constexpr MaskTable makeMasks() {
  MaskTable t{};
  for (int m = 0; m < 8; ++m)
    for (int r = 0; r < 12; ++r)
      for (int k = 0; k < kRowBits; ++k)
        if (maskHit(m, r, k)) t[m][r][k >> 6] |= std::uint64_t{1} << (k & 63);
  return t;
}

constexpr MaskTable kMasks = makeMasks();

// Bits lo..hi-1 of a row.
constexpr Row range(int lo, int hi) {
  Row r{};
  for (int w = 0; w < 3; ++w) {
    const int a = std::max(lo - 64 * w, 0), b = std::min(hi - 64 * w, 64);
    if (a < b) r[w] = (b - a == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (b - a)) - 1)) << a;
  }
  return r;
}

inline bool bit(const Row& r, int k) { return (r[k >> 6] >> (k & 63)) & 1; }
inline void put(Row& r, int k) { r[k >> 6] |= std::uint64_t{1} << (k & 63); }
inline void clear(Row& r, int k) { r[k >> 6] &= ~(std::uint64_t{1} << (k & 63)); }

// Rows of the penalty score cut to the W words a symbol uses (one word up to
// version 11, two up to version 27), so small symbols cost less.
template <int W>
struct Bits {
  std::uint64_t w[W];
};

template <int W>
[[gnu::always_inline]] inline Bits<W> load(const Row& r) {
  Bits<W> b;
  for (int k = 0; k < W; ++k) b.w[k] = r[k];
  return b;
}
template <int W>
[[gnu::always_inline]] inline Bits<W> operator&(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> r;
  for (int k = 0; k < W; ++k) r.w[k] = a.w[k] & b.w[k];
  return r;
}
// Positions where a and b agree.
template <int W>
[[gnu::always_inline]] inline Bits<W> same(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> r;
  for (int k = 0; k < W; ++k) r.w[k] = ~(a.w[k] ^ b.w[k]);
  return r;
}
template <int W>
[[gnu::always_inline]] inline Bits<W> andNot(const Bits<W>& a, const Bits<W>& b) {
  Bits<W> r;
  for (int k = 0; k < W; ++k) r.w[k] = a.w[k] & ~b.w[k];
  return r;
}
// Bit k of the result is bit k - 1 of x.
template <int W>
[[gnu::always_inline]] inline Bits<W> up1(const Bits<W>& x) {
  Bits<W> r;
  for (int k = 0; k < W; ++k) r.w[k] = x.w[k] << 1 | (k > 0 ? x.w[k - 1] >> 63 : 0);
  return r;
}
// Bit k of the result is bit k + S of x.
template <int S, int W>
[[gnu::always_inline]] inline Bits<W> down(const Bits<W>& x) {
  static_assert(S > 0 && S < 64);
  Bits<W> r;
  for (int k = 0; k < W; ++k) r.w[k] = x.w[k] >> S | (k + 1 < W ? x.w[k + 1] << (64 - S) : 0);
  return r;
}

// Bits set, with the processor's population count when Hw, else by adding
// neighbouring fields (the portable code would call a library routine).
template <bool Hw, int W>
[[gnu::always_inline]] inline int count(const Bits<W>& a) {
  int n = 0;
  for (int k = 0; k < W; ++k) {
    if constexpr (Hw) {
      n += std::popcount(a.w[k]);
    } else {
      std::uint64_t x = a.w[k];
      x -= (x >> 1) & 0x5555555555555555u;
      x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
      x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
      n += static_cast<int>((x * 0x0101010101010101u) >> 56);
    }
  }
  return n;
}

// The score of the symbol's rows. A run of L >= 5 equal modules scores L - 2:
// with e marking modules equal to their predecessor, the run is L - 1 marks
// in a row, and w4 (four marks starting here) holds L - 4 times, once at the
// run's start. Columns are the same over e between consecutive rows, and a
// one-coloured 2 × 2 square is two vertical agreements next to each other
// whose top pair also agrees horizontally.
template <bool Hw, int W>
[[gnu::always_inline]] inline int scoreRows(const Row* rows, int size) {
  const Bits<W> valid = load<W>(range(0, size));
  const Bits<W> from1 = load<W>(range(1, size));
  std::array<Bits<W>, 177 + 4> vert{};  // vert[y]: row y agrees with row y - 1
  int score = 0, dark = 0;
  Bits<W> x = load<W>(rows[0]);
  for (int y = 0; y < size; ++y) {
    const Bits<W> e = same(x, up1(x)) & from1;
    const Bits<W> w4 = e & down<1>(e) & down<2>(e) & down<3>(e);
    score += count<Hw>(w4) + 2 * count<Hw>(andNot(w4, up1(w4)));
    dark += count<Hw>(x);
    if (y + 1 < size) {
      const Bits<W> below = load<W>(rows[y + 1]);
      const Bits<W> v = same(below, x) & valid;
      vert[y + 1] = v;
      score += 3 * count<Hw>(v & down<1>(v & e));
      x = below;
    }
  }
  Bits<W> before{};
  for (int y = 1; y + 3 < size; ++y) {
    const Bits<W> w4 = vert[y] & vert[y + 1] & vert[y + 2] & vert[y + 3];
    score += count<Hw>(w4) + 2 * count<Hw>(andNot(w4, before));
    before = w4;
  }
  const long total = static_cast<long>(size) * size;
  const long k = (std::labs(20L * dark - 10L * total) + total - 1) / total - 1;
  if (k > 0) score += static_cast<int>(10 * k);
  return score;
}

template <bool Hw>
[[gnu::always_inline]] inline int scoreAny(const Row* rows, int size) {
  if (size <= 64) return scoreRows<Hw, 1>(rows, size);
  if (size <= 128) return scoreRows<Hw, 2>(rows, size);
  return scoreRows<Hw, 3>(rows, size);
}

#if defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__))
// The baseline x86-64 has no population-count instruction, and processors
// that still run Windows 10 may lack it, so it is used only when present.
[[gnu::target("popcnt")]] int scoreWithPopcnt(const Row* rows, int size) { return scoreAny<true>(rows, size); }
int score(const Row* rows, int size) {
  static const bool hw = __builtin_cpu_supports("popcnt");
  return hw ? scoreWithPopcnt(rows, size) : scoreAny<false>(rows, size);
}
#else
int score(const Row* rows, int size) { return scoreAny<true>(rows, size); }
#endif

// Coefficients, highest power first, of (x - α^0)(x - α^1)…(x - α^(degree-1)):
// degree + 1 of them into g, the leading 1 included.
constexpr void generator(int degree, std::uint8_t* g) {
  g[0] = 1;
  std::uint8_t root = 1;
  for (int n = 1; n <= degree; ++n) {
    g[n] = 0;
    for (int k = n; k > 0; --k) g[k] ^= rsMul(g[k - 1], root);
    root = rsMul(root, 2);
  }
}

// The divisors of the degrees that level M uses, without the leading 1.
using Divisor = std::array<std::uint8_t, kMaxEcc>;
constexpr std::array<Divisor, kMaxEcc + 1> makeDivisors() {
  std::array<Divisor, kMaxEcc + 1> t{};
  for (int d = 1; d <= kMaxEcc; ++d) {
    std::uint8_t g[kMaxEcc + 1] = {};
    generator(d, g);
    for (int k = 0; k < d; ++k) t[d][k] = g[k + 1];
  }
  return t;
}
constexpr auto kDivisors = makeDivisors();

int countBits(int version) { return version <= 9 ? 8 : 16; }

// Error-correction coder for one divisor: the products of the divisor with
// every byte value, each a 32-byte row held as four little-endian words
// (byte k of the row in bits 8·(k mod 8) of word k div 8). Products are
// linear in the byte, so the eight powers of two are multiplied and the rest
// combined by XOR.
struct EccCoder {
  int degree = 0;
  std::array<std::array<std::uint64_t, 4>, 256> rows{};
};

void initCoder(EccCoder& c, std::string_view divisor) {
  assert(divisor.size() <= kMaxEcc);
  c.degree = static_cast<int>(divisor.size());
  for (int b = 0; b < 8; ++b) {
    auto& row = c.rows[1u << b];
    for (int k = 0; k < c.degree; ++k)
      row[k >> 3] |= std::uint64_t{rsMul(static_cast<std::uint8_t>(divisor[k]), static_cast<std::uint8_t>(1u << b))}
                     << (8 * (k & 7));
  }
  for (unsigned f = 3; f < 256; ++f) {
    const unsigned low = f & (~f + 1);
    if (low == f) continue;
    for (int w = 0; w < 4; ++w) c.rows[f][w] = c.rows[f ^ low][w] ^ c.rows[low][w];
  }
}

// The remainder as a shift register: each data byte, added to the byte
// leaving the register, picks the product row to add to the shifted rest.
void eccOf(const EccCoder& c, std::string_view data, std::uint8_t* out) {
  std::uint64_t r0 = 0, r1 = 0, r2 = 0, r3 = 0;
  for (unsigned char b : data) {
    const auto& row = c.rows[(r0 & 0xFF) ^ b];
    r0 = (r0 >> 8 | r1 << 56) ^ row[0];
    r1 = (r1 >> 8 | r2 << 56) ^ row[1];
    r2 = (r2 >> 8 | r3 << 56) ^ row[2];
    r3 = (r3 >> 8) ^ row[3];
  }
  const std::uint64_t r[4] = {r0, r1, r2, r3};
  for (int k = 0; k < c.degree; ++k) out[k] = static_cast<std::uint8_t>(r[k >> 3] >> (8 * (k & 7)));
}

// Eight modules of a packed row as eight bytes 0 or 1 (little-endian order).
constexpr std::array<std::uint64_t, 256> makeSpread() {
  std::array<std::uint64_t, 256> t{};
  for (unsigned b = 0; b < 256; ++b)
    for (int k = 0; k < 8; ++k)
      if ((b >> k) & 1) t[b] |= std::uint64_t{1} << (8 * k);
  return t;
}
constexpr std::array<std::uint64_t, 256> kSpread = makeSpread();

void unpack(const Row& r, int size, std::uint8_t* out) {
  int x = 0;
  if constexpr (std::endian::native == std::endian::little) {
    for (; x + 8 <= size; x += 8) {
      const std::uint64_t v = kSpread[(r[x >> 6] >> (x & 63)) & 0xFF];
      std::memcpy(out + x, &v, 8);
    }
  }
  for (; x < size; ++x) out[x] = bit(r, x);
}

}  // namespace

Bytes rsDivisor(int degree) {
  assert(degree >= 1 && degree <= 255);
  std::array<std::uint8_t, 256> g{};
  generator(degree, g.data());
  return Bytes(g.begin() + 1, g.begin() + 1 + degree);
}

Bytes rsRemainder(std::string_view data, std::string_view divisor) {
  Bytes r(divisor.size(), '\0');
  if (r.empty()) return r;
  for (unsigned char b : data) {
    const auto factor = static_cast<std::uint8_t>(b ^ static_cast<unsigned char>(r[0]));
    r.erase(r.begin());
    r.push_back('\0');
    for (size_t k = 0; k < r.size(); ++k)
      r[k] = static_cast<char>(r[k] ^ rsMul(static_cast<std::uint8_t>(divisor[k]), factor));
  }
  return r;
}

std::vector<int> alignPositions(int version) {
  assert(version >= 1 && version <= kMaxVersion);
  if (version == 1) return {};
  const int a = version / 7 + 2;
  const int size = 4 * version + 17;
  const int step = 2 * ((8 * version + 3 * a + 5) / (4 * a - 4));
  std::vector<int> pos(a);
  pos[0] = 6;
  for (int i = a - 1, p = size - 7; i >= 1; --i, p -= step) pos[i] = p;
  return pos;
}

int numRawDataModules(int version) {
  assert(version >= 1 && version <= kMaxVersion);
  int r = (16 * version + 128) * version + 64;
  if (version >= 2) {
    const int a = version / 7 + 2;
    r -= (25 * a - 10) * a - 55;
    if (version >= 7) r -= 36;
  }
  return r;
}

int numDataCodewords(int version) { return numRawDataModules(version) / 8 - kEccPerBlock[version] * kBlocks[version]; }

void QRBuilder::set(int x, int y, bool dark) {
  assert(x >= 0 && x < Size && y >= 0 && y < Size);
  if (dark)
    put(darkRows[y], x);
  else
    clear(darkRows[y], x);
  put(funcRows[y], x);
}

void QRBuilder::finder(int cx, int cy) {
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = cx + dx, y = cy + dy;
      if (x < 0 || x >= Size || y < 0 || y >= Size) continue;
      const int d = std::max(std::abs(dx), std::abs(dy));
      set(x, y, d != 2 && d != 4);
    }
  }
}

void QRBuilder::drawFunctionPatterns(int version) {
  assert(version >= 1 && version <= kMaxVersion);
  Size = 4 * version + 17;
  darkRows.assign(Size, Row{});
  funcRows.assign(Size, Row{});

  for (int k = 0; k < Size; ++k) {
    set(6, k, k % 2 == 0);
    set(k, 6, k % 2 == 0);
  }

  finder(3, 3);
  finder(Size - 4, 3);
  finder(3, Size - 4);

  const std::vector<int> pos = alignPositions(version);
  const size_t n = pos.size();
  for (size_t i = 0; i < n; ++i) {
    for (size_t j = 0; j < n; ++j) {
      if ((i == 0 && j == 0) || (i == 0 && j == n - 1) || (i == n - 1 && j == 0)) continue;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) set(pos[i] + dx, pos[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
  }

  drawFormat(0);

  if (version >= 7) {
    int r = version;
    for (int i = 0; i < 12; ++i) r = (r << 1) ^ ((r >> 11) * 0x1F25);
    const long bits = static_cast<long>(version) << 12 | r;
    for (int i = 0; i < 18; ++i) {
      const bool dark = (bits >> i) & 1;
      set(Size - 11 + i % 3, i / 3, dark);
      set(i / 3, Size - 11 + i % 3, dark);
    }
  }
}

void QRBuilder::drawFormat(int mask) {
  assert(mask >= 0 && mask < 8);
  const int data = mask;  // level M is 00 in the two bits in front of the mask
  int r = data;
  for (int i = 0; i < 10; ++i) r = (r << 1) ^ ((r >> 9) * 0x537);
  const int bits = (data << 10 | r) ^ 0x5412;
  auto b = [bits](int i) { return ((bits >> i) & 1) != 0; };

  for (int i = 0; i <= 5; ++i) set(8, i, b(i));
  set(8, 7, b(6));
  set(8, 8, b(7));
  set(7, 8, b(8));
  for (int i = 9; i < 15; ++i) set(14 - i, 8, b(i));

  for (int i = 0; i < 8; ++i) set(Size - 1 - i, 8, b(i));
  for (int i = 8; i < 15; ++i) set(8, Size - 15 + i, b(i));
  set(8, Size - 8, true);
}

void QRBuilder::drawCodewords(std::span<const std::uint8_t> codewords) {
  assert(static_cast<int>(codewords.size()) == numRawDataModules((Size - 17) / 4) / 8);
  // The stream, most significant bit first, through a 64-bit window; past the
  // last codeword it reads zeros, which leaves the remainder modules light.
  std::uint64_t window = 0;
  int held = 0;
  size_t next = 0;
  auto refill = [&] {
    for (; held <= 56; held += 8, ++next)
      window |= std::uint64_t{next < codewords.size() ? codewords[next] : std::uint8_t{0}} << (56 - held);
  };
  auto take = [&](int n) {
    const std::uint64_t v = window >> (64 - n);
    window <<= n;
    held -= n;
    return v;
  };
  for (int right = Size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const int left = right - 1;
    const int w = left >> 6, at = left & 63;
    const bool upward = ((right + 1) & 2) == 0;
    for (int v = 0; v < Size; ++v) {
      const int y = upward ? Size - 1 - v : v;
      if (held < 2) refill();
      if (at != 63) {
        // Both modules in one word: the right one is the higher bit, and it
        // takes the earlier stream bit.
        std::uint64_t bits = 0;
        switch ((funcRows[y][w] >> at) & 3) {
          case 0:
            bits = take(2);
            break;
          case 1:
            bits = take(1) << 1;
            break;
          case 2:
            bits = take(1);
            break;
          default:
            break;
        }
        darkRows[y][w] |= bits << at;
      } else {
        for (int x : {right, left})
          if (!bit(funcRows[y], x)) darkRows[y][x >> 6] |= take(1) << (x & 63);
      }
    }
  }
}

void QRBuilder::applyMask(int mask) {
  assert(mask >= 0 && mask < 8);
  const auto& pattern = kMasks[mask];
  const Row valid = range(0, Size);
  const int words = (Size + 63) / 64;
  for (int y = 0, r = 0; y < Size; ++y, r = r == 11 ? 0 : r + 1)
    for (int w = 0; w < words; ++w) darkRows[y][w] ^= pattern[r][w] & ~funcRows[y][w] & valid[w];
}

int QRBuilder::penalty() const { return score(darkRows.data(), Size); }

int portablePenalty(const QRBuilder& q) { return scoreAny<false>(q.darkRows.data(), q.Size); }

QR QRBuilder::finish() const {
  const auto n = static_cast<size_t>(Size);
  std::vector<std::uint8_t> dark(n * n);
  for (size_t y = 0; y < n; ++y) unpack(darkRows[y], Size, &dark[y * n]);
  return qrFromModules(Size, std::move(dark));
}

QR qrFromModules(int size, std::vector<std::uint8_t> dark) {
  assert(size >= 0 && dark.size() == static_cast<size_t>(size) * static_cast<size_t>(size));
  for (auto& m : dark) m = m != 0;
  QR q;
  q.size_ = size;
  q.dark_ = std::move(dark);
  return q;
}

Result<QR> EncodeQR(std::string_view data) {
  const size_t n = data.size();
  int version = 0;
  for (int v = 1; v <= kMaxVersion; ++v) {
    if (4 + countBits(v) + 8 * n <= 8 * static_cast<size_t>(numDataCodewords(v))) {
      version = v;
      break;
    }
  }
  if (version == 0) return fail("nội dung mã QR quá dài");

  // Data codewords: mode 0100, the count, the bytes, terminator, padding.
  const int dataLen = numDataCodewords(version);
  std::string dataCw(dataLen, '\0');
  {
    size_t bitLen = 0;
    auto append = [&](unsigned value, int width) {
      for (int i = width - 1; i >= 0; --i, ++bitLen)
        if ((value >> i) & 1) dataCw[bitLen >> 3] = static_cast<char>(dataCw[bitLen >> 3] | (0x80 >> (bitLen & 7)));
    };
    append(0b0100, 4);
    append(static_cast<unsigned>(n), countBits(version));
    // The header is 12 or 20 bits, so every data byte straddles a nibble
    // boundary: its high half completes one codeword and its low half starts
    // the next.
    assert(bitLen % 8 == 4);
    size_t at = bitLen >> 3;
    for (unsigned char c : data) {
      dataCw[at] = static_cast<char>(dataCw[at] | (c >> 4));
      dataCw[++at] = static_cast<char>(c << 4);
    }
    bitLen += 8 * n;
    const size_t capacity = 8 * static_cast<size_t>(dataLen);
    bitLen += std::min<size_t>(4, capacity - bitLen);  // terminator
    bitLen = (bitLen + 7) / 8 * 8;
    for (size_t k = bitLen / 8, pad = 0xEC; k < static_cast<size_t>(dataLen); ++k, pad ^= 0xEC ^ 0x11)
      dataCw[k] = static_cast<char>(pad);
  }

  // Blocks, error correction and interleaving.
  const int blocks = kBlocks[version];
  const int ecc = kEccPerBlock[version];
  const int totalCw = numRawDataModules(version) / 8;
  const int longBlocks = totalCw % blocks;
  const int shortData = totalCw / blocks - ecc;
  EccCoder coder;
  initCoder(coder, std::string_view(reinterpret_cast<const char*>(kDivisors[ecc].data()), ecc));

  std::vector<std::uint8_t> cw(totalCw);
  std::array<std::uint8_t, kMaxEcc> rem{};
  for (int b = 0, start = 0; b < blocks; ++b) {
    const bool isLong = b >= blocks - longBlocks;
    const int len = shortData + (isLong ? 1 : 0);
    const std::string_view block(dataCw.data() + start, len);
    for (int i = 0; i < len; ++i) {
      // Byte i of every block precedes byte i + 1 of any block; the extra
      // byte of the long blocks follows the last column of the short ones.
      const int pos = i < shortData ? i * blocks + b : shortData * blocks + (b - (blocks - longBlocks));
      cw[pos] = static_cast<std::uint8_t>(block[i]);
    }
    eccOf(coder, block, rem.data());
    for (int i = 0; i < ecc; ++i) cw[dataLen + i * blocks + b] = rem[i];
    start += len;
  }

  QRBuilder q;
  q.drawFunctionPatterns(version);
  q.drawCodewords(cw);
  int best = 0, bestScore = 0;
  for (int m = 0; m < 8; ++m) {
    q.applyMask(m);
    q.drawFormat(m);
    const int s = q.penalty();
    if (m == 0 || s < bestScore) {
      best = m;
      bestScore = s;
    }
    q.applyMask(m);
  }
  q.applyMask(best);
  q.drawFormat(best);
  return q.finish();
}

}  // namespace qv
