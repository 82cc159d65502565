#include "qr/qr.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>

namespace qv {
namespace {

constexpr int kMaxVersion = 40;

// Level M: error-correction codewords per block and number of blocks, by
// version (index 0 unused).
constexpr std::array<std::uint8_t, kMaxVersion + 1> kEccPerBlock = {
    0,  10, 16, 26, 18, 24, 16, 18, 22, 22, 26, 30, 22, 22, 24, 24, 28, 28, 26, 26, 26,
    26, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28, 28};
constexpr std::array<std::uint8_t, kMaxVersion + 1> kBlocks = {
    0,  1,  1,  1,  2,  2,  4,  4,  4,  5,  5,  5,  8,  9,  9,  10, 10, 11, 13, 14, 16,
    17, 17, 18, 20, 21, 23, 25, 26, 28, 29, 31, 33, 35, 37, 38, 40, 43, 45, 47, 49};

// Powers of α and their logarithms. log(0) is a sentinel so large that any
// sum with it lands in the zero tail of kExp: products need no branch.
struct GfTables {
  std::array<std::uint8_t, 1024> exp{};
  std::array<std::uint16_t, 256> log{};
};

constexpr GfTables makeGf() {
  GfTables t;
  std::uint8_t x = 1;
  for (int i = 0; i < 255; ++i) {
    t.exp[i] = t.exp[i + 255] = x;
    t.log[x] = static_cast<std::uint16_t>(i);
    x = rsMul(x, 2);
  }
  t.log[0] = 511;
  return t;
}

constexpr GfTables kGf = makeGf();

using Row = QR::Row;
constexpr int kRowBits = 64 * std::tuple_size_v<Row>;

// Mask conditions with i = row, j = column.
constexpr bool maskHit(int m, int i, int j) {
  switch (m) {
    case 0: return (i + j) % 2 == 0;
    case 1: return i % 2 == 0;
    case 2: return j % 3 == 0;
    case 3: return (i + j) % 3 == 0;
    case 4: return (i / 2 + j / 3) % 2 == 0;
    case 5: return (i * j) % 2 + (i * j) % 3 == 0;
    case 6: return ((i * j) % 2 + (i * j) % 3) % 2 == 0;
    default: return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
}

// Every mask repeats with period 12 in both directions, so one packed row per
// residue serves all rows (and, transposed, all columns).
using MaskTable = std::array<std::array<Row, 12>, 8>;

constexpr MaskTable makeMasks(bool transposed) {
  MaskTable t{};
  for (int m = 0; m < 8; ++m)
    for (int r = 0; r < 12; ++r)
      for (int k = 0; k < kRowBits; ++k)
        if (transposed ? maskHit(m, k, r) : maskHit(m, r, k)) t[m][r][k >> 6] |= std::uint64_t{1} << (k & 63);
  return t;
}

constexpr MaskTable kMaskRows = makeMasks(false);
constexpr MaskTable kMaskCols = makeMasks(true);

// Bits lo..hi-1 set.
Row range(int lo, int hi) {
  Row r{};
  for (int w = 0; w < 3; ++w) {
    int a = std::max(lo - 64 * w, 0), b = std::min(hi - 64 * w, 64);
    if (a < b) r[w] = (b - a == 64 ? ~std::uint64_t{0} : ((std::uint64_t{1} << (b - a)) - 1)) << a;
  }
  return r;
}

// Bit k of the result is bit k - 1 of x.
inline Row up1(const Row& x) { return {x[0] << 1, x[1] << 1 | x[0] >> 63, x[2] << 1 | x[1] >> 63}; }

// Bit k of the result is bit k + s of x (1 <= s <= 63).
inline Row down(const Row& x, int s) {
  return {x[0] >> s | x[1] << (64 - s), x[1] >> s | x[2] << (64 - s), x[2] >> s};
}

inline Row operator&(const Row& a, const Row& b) { return {a[0] & b[0], a[1] & b[1], a[2] & b[2]}; }
// Positions where a and b agree.
inline Row same(const Row& a, const Row& b) { return {~(a[0] ^ b[0]), ~(a[1] ^ b[1]), ~(a[2] ^ b[2])}; }
inline Row andNot(const Row& a, const Row& b) { return {a[0] & ~b[0], a[1] & ~b[1], a[2] & ~b[2]}; }
inline int count(const Row& a) { return std::popcount(a[0]) + std::popcount(a[1]) + std::popcount(a[2]); }

// Runs of five or more equal modules: a run of length L scores L - 2. With
// e marking modules equal to their predecessor, a run of L is L - 1 marks in
// a row; w4 marks where four marks start, which happens L - 4 times per run.
inline int runScore(const Row& x, const Row& from1) {
  Row e = same(x, up1(x)) & from1;
  Row w4 = e & down(e, 1) & down(e, 2) & down(e, 3);
  return count(w4) + 2 * count(andNot(w4, up1(w4)));
}

inline bool bit(const Row& r, int k) { return (r[k >> 6] >> (k & 63)) & 1; }
inline void put(Row& r, int k) { r[k >> 6] |= std::uint64_t{1} << (k & 63); }
inline void clear(Row& r, int k) { r[k >> 6] &= ~(std::uint64_t{1} << (k & 63)); }

int countBits(int version) { return version <= 9 ? 8 : 16; }

// Error-correction bytes of one block into out (the divisor's length), with
// the divisor given by its logarithms.
void remainderInto(std::string_view data, const std::uint16_t* logDiv, int degree, std::uint8_t* out) {
  std::fill(out, out + degree, 0);
  for (unsigned char b : data) {
    unsigned lf = kGf.log[b ^ out[0]];
    for (int k = 0; k + 1 < degree; ++k) out[k] = out[k + 1] ^ kGf.exp[lf + logDiv[k]];
    out[degree - 1] = kGf.exp[lf + logDiv[degree - 1]];
  }
}

}  // namespace

Bytes rsDivisor(int degree) {
  assert(degree >= 1 && degree <= 255);
  // Full coefficients, highest power first, of (x - α^0)(x - α^1)…
  std::vector<std::uint8_t> g{1};
  std::uint8_t root = 1;
  for (int i = 0; i < degree; ++i) {
    g.push_back(0);
    for (size_t k = g.size() - 1; k > 0; --k) g[k] ^= rsMul(g[k - 1], root);
    root = rsMul(root, 2);
  }
  return Bytes(g.begin() + 1, g.end());
}

Bytes rsRemainder(std::string_view data, std::string_view divisor) {
  const int degree = static_cast<int>(divisor.size());
  if (degree == 0) return {};
  std::vector<std::uint16_t> logDiv(degree);
  for (int k = 0; k < degree; ++k) logDiv[k] = kGf.log[static_cast<unsigned char>(divisor[k])];
  Bytes out(degree, '\0');
  remainderInto(data, logDiv.data(), degree, reinterpret_cast<std::uint8_t*>(out.data()));
  return out;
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

int numDataCodewords(int version) {
  return numRawDataModules(version) / 8 - kEccPerBlock[version] * kBlocks[version];
}

void QR::set(int x, int y, bool dark) {
  assert(x >= 0 && x < Size && y >= 0 && y < Size);
  if (dark) {
    put(darkRows[y], x);
    put(darkCols[x], y);
  } else {
    clear(darkRows[y], x);
    clear(darkCols[x], y);
  }
  put(funcRows[y], x);
  put(funcCols[x], y);
}

void QR::finder(int cx, int cy) {
  for (int dy = -4; dy <= 4; ++dy) {
    for (int dx = -4; dx <= 4; ++dx) {
      const int x = cx + dx, y = cy + dy;
      if (x < 0 || x >= Size || y < 0 || y >= Size) continue;
      const int d = std::max(std::abs(dx), std::abs(dy));
      set(x, y, d != 2 && d != 4);
    }
  }
}

void QR::drawFunctionPatterns(int version) {
  assert(version >= 1 && version <= kMaxVersion);
  Size = 4 * version + 17;
  modules.clear();
  isFunc.clear();
  for (auto* plane : {&darkRows, &funcRows, &darkCols, &funcCols}) plane->assign(Size, Row{});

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

void QR::drawFormat(int mask) {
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

void QR::drawCodewords(std::span<const std::uint8_t> codewords) {
  assert(static_cast<int>(codewords.size()) == numRawDataModules((Size - 17) / 4) / 8);
  const size_t total = codewords.size() * 8;
  size_t i = 0;
  for (int right = Size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    const bool upward = ((right + 1) & 2) == 0;
    for (int v = 0; v < Size; ++v) {
      const int y = upward ? Size - 1 - v : v;
      const Row& func = funcRows[y];
      for (int x = right; x >= right - 1; --x) {
        if (bit(func, x)) continue;
        if (i < total && ((codewords[i >> 3] >> (7 - (i & 7))) & 1)) {
          put(darkRows[y], x);
          put(darkCols[x], y);
        }
        ++i;
      }
    }
  }
}

void QR::applyMask(int mask) {
  assert(mask >= 0 && mask < 8);
  const Row valid = range(0, Size);
  const auto& rows = kMaskRows[mask];
  const auto& cols = kMaskCols[mask];
  for (int k = 0, r = 0; k < Size; ++k, r = r == 11 ? 0 : r + 1) {
    const Row hr = andNot(rows[r], funcRows[k]) & valid;
    const Row hc = andNot(cols[r], funcCols[k]) & valid;
    for (int w = 0; w < 3; ++w) {
      darkRows[k][w] ^= hr[w];
      darkCols[k][w] ^= hc[w];
    }
  }
}

int QR::penalty() const {
  const Row from1 = range(1, Size);
  const Row blockStarts = range(0, Size - 1);
  int score = 0;
  int dark = 0;
  for (int k = 0; k < Size; ++k) {
    score += runScore(darkRows[k], from1) + runScore(darkCols[k], from1);
    dark += count(darkRows[k]);
  }
  for (int y = 0; y + 1 < Size; ++y) {
    const Row& a = darkRows[y];
    const Row v = same(a, darkRows[y + 1]);
    score += 3 * count(v & down(v, 1) & same(a, down(a, 1)) & blockStarts);
  }
  const long total = static_cast<long>(Size) * Size;
  const long k = (std::labs(20L * dark - 10L * total) + total - 1) / total - 1;
  if (k > 0) score += static_cast<int>(10 * k);
  return score;
}

void QR::finish() {
  const size_t n = static_cast<size_t>(Size) * Size;
  modules.assign(n, 0);
  isFunc.assign(n, 0);
  for (int y = 0; y < Size; ++y) {
    std::uint8_t* m = &modules[static_cast<size_t>(y) * Size];
    std::uint8_t* f = &isFunc[static_cast<size_t>(y) * Size];
    for (int x = 0; x < Size; ++x) {
      m[x] = bit(darkRows[y], x);
      f[x] = bit(funcRows[y], x);
    }
  }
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
  const Bytes divisor = rsDivisor(ecc);
  std::array<std::uint16_t, 32> logDiv{};
  for (int k = 0; k < ecc; ++k) logDiv[k] = kGf.log[static_cast<unsigned char>(divisor[k])];

  std::vector<std::uint8_t> cw(totalCw);
  std::array<std::uint8_t, 32> rem{};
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
    remainderInto(block, logDiv.data(), ecc, rem.data());
    for (int i = 0; i < ecc; ++i) cw[dataLen + i * blocks + b] = rem[i];
    start += len;
  }

  QR q;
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
  q.finish();
  return q;
}

}  // namespace qv
