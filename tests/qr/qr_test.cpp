#include "qr/qr.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "base/hex.h"
#include "qr/qr_internal.h"
#include "reference.h"

namespace qv {
namespace {

using ref::kCapacity;

std::string randomBytes(size_t n, unsigned seed) {
  std::mt19937 gen(seed);
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

int versionOf(const QR& q) { return (q.Size() - 17) / 4; }

// The modules of a symbol, row-major, 1 for dark.
std::vector<std::uint8_t> gridOf(const QR& q) {
  std::vector<std::uint8_t> g;
  for (int y = 0; y < q.Size(); ++y) g.insert(g.end(), q.row(y).begin(), q.row(y).end());
  return g;
}

// The function modules of a symbol under construction, row-major, 1 for a
// function module.
std::vector<std::uint8_t> functionGridOf(const QRBuilder& b) {
  std::vector<std::uint8_t> g;
  for (const QRBuilder::Row& row : b.funcRows)
    for (int x = 0; x < b.Size; ++x) g.push_back((row[x >> 6] >> (x & 63)) & 1);
  return g;
}

// The function modules that the encoder masks around and places data
// around in a symbol of the version.
std::vector<std::uint8_t> functionGridOf(int version) {
  QRBuilder b;
  b.drawFunctionPatterns(version);
  return functionGridOf(b);
}

// "" when the grids agree, else the first differing module.
std::string firstDifference(int size, const std::vector<std::uint8_t>& a, const std::vector<std::uint8_t>& b) {
  if (a.size() != b.size()) return "grid sizes " + std::to_string(a.size()) + " and " + std::to_string(b.size());
  for (size_t i = 0; i < a.size(); ++i)
    if (a[i] != b[i]) return "column " + std::to_string(i % size) + ", row " + std::to_string(i / size);
  return "";
}

QR encodeOk(std::string_view data) {
  auto r = EncodeQR(data);
  EXPECT_TRUE(r.has_value()) << data.size() << " bytes";
  return r ? *r : QR{};
}

TEST(EncodeQR, SmallestVersionAtEveryCapacityBoundary) {
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    EXPECT_EQ(encodeOk(std::string(kCapacity[v], 'a')).Size(), 4 * v + 17);
    auto over = EncodeQR(std::string(kCapacity[v] + 1, 'a'));
    if (v < 40) {
      ASSERT_TRUE(over.has_value());
      EXPECT_EQ(over->Size(), 4 * (v + 1) + 17);
    } else {
      ASSERT_FALSE(over.has_value());
      EXPECT_EQ(over.error().msg, "nội dung mã QR quá dài");
    }
  }
  EXPECT_EQ(encodeOk("").Size(), 21);
  EXPECT_EQ(kQRMaxBytes, static_cast<size_t>(kCapacity[40]));
}

TEST(EncodeQR, RefusesLongInputWithoutSymbol) {
  for (size_t n : {2332u, 2400u, 100000u}) {
    auto r = EncodeQR(std::string(n, '\xFF'));
    ASSERT_FALSE(r.has_value()) << n;
    EXPECT_EQ(r.error().msg, "nội dung mã QR quá dài");
  }
}

TEST(QRTables, TotalCodewordsAndRemainderBits) {
  // Total codewords and remainder bits of the standard, by version.
  constexpr int kTotal[41] = {0,    26,   44,   70,   100,  134,  172,  196,  242,  292,  346,  404,  466,  532,
                              581,  655,  733,  815,  901,  991,  1085, 1156, 1258, 1364, 1474, 1588, 1706, 1828,
                              1921, 2051, 2185, 2323, 2465, 2611, 2761, 2876, 3034, 3196, 3362, 3532, 3706};
  for (int v = 1; v <= 40; ++v) {
    const int remainder = v == 1 ? 0 : v <= 6 ? 7 : v <= 13 ? 0 : v <= 20 ? 3 : v <= 27 ? 4 : v <= 34 ? 3 : 0;
    EXPECT_EQ(numRawDataModules(v) / 8, kTotal[v]) << "version " << v;
    EXPECT_EQ(numRawDataModules(v) % 8, remainder) << "version " << v;
  }
}

TEST(ReedSolomon, FieldProducts) {
  EXPECT_EQ(rsMul(0x80, 2), 0x1D);  // x^8 reduces to x^4 + x^3 + x^2 + 1
  EXPECT_EQ(rsMul(0x8E, 0x00), 0);
  EXPECT_EQ(rsMul(0x8E, 0x01), 0x8E);
  EXPECT_EQ(rsMul(3, 7), 9);  // carry-less: (x + 1)(x^2 + x + 1) = x^3 + 1
  // α = 2 generates the whole multiplicative group; log(3) = 25.
  std::uint8_t p = 1;
  for (int k = 1; k <= 255; ++k) {
    p = rsMul(p, 2);
    if (k == 25) {
      EXPECT_EQ(p, 3);
    }
    if (k < 255) {
      ASSERT_NE(p, 1) << "order " << k;
    }
  }
  EXPECT_EQ(p, 1);
  for (unsigned a = 0; a < 256; a += 7)
    for (unsigned b = 0; b < 256; b += 5) {
      const auto x = static_cast<std::uint8_t>(a), y = static_cast<std::uint8_t>(b);
      ASSERT_EQ(rsMul(x, y), rsMul(y, x));
    }
}

TEST(ReedSolomon, GeneratorPolynomials) {
  std::uint8_t alpha[256];
  alpha[0] = 1;
  for (int k = 1; k < 256; ++k) alpha[k] = rsMul(alpha[k - 1], 2);
  auto fromExponents = [&](std::initializer_list<int> e) {
    std::string s;
    for (int k : e) s += static_cast<char>(alpha[k]);
    return toHex(s);
  };
  EXPECT_EQ(toHex(rsDivisor(1)), "01");
  EXPECT_EQ(toHex(rsDivisor(2)), "0302");
  EXPECT_EQ(toHex(rsDivisor(7)), fromExponents({87, 229, 146, 149, 238, 102, 21}));
  EXPECT_EQ(toHex(rsDivisor(10)), fromExponents({251, 67, 46, 61, 118, 70, 64, 94, 32, 45}));
  EXPECT_EQ(rsDivisor(30).size(), 30u);
}

TEST(ReedSolomon, RemainderOfKnownBlocks) {
  struct Case {
    const char* data;
    const char* ecc;
  } cases[] = {
      // "01234567" in numeric mode, version 1-M (the standard's worked example).
      {"10200c5661 80ec11ec11ec11ec11ec11", "a524d4c1ed36c7872c55"},
      // "HELLO WORLD" in alphanumeric mode, version 1-M.
      {"20 5b 0b 78 d1 72 dc 4d 43 40 ec 11 ec 11 ec 11", "c4232777ebd7e7e25d17"},
  };
  for (const auto& c : cases) EXPECT_EQ(toHex(rsRemainder(*fromHex(c.data), rsDivisor(10))), c.ecc);
  EXPECT_EQ(toHex(rsRemainder("", rsDivisor(4))), "00000000");
}

TEST(QRLayout, AlignmentCentres) {
  struct Case {
    int version;
    std::vector<int> centres;
  } cases[] = {
      {1, {}},
      {2, {6, 18}},
      {6, {6, 34}},
      {7, {6, 22, 38}},
      {14, {6, 26, 46, 66}},
      {32, {6, 34, 60, 86, 112, 138}},  // step 26
      {36, {6, 24, 50, 76, 102, 128, 154}},
      {40, {6, 30, 58, 86, 114, 142, 170}},
  };
  for (const auto& c : cases) EXPECT_EQ(alignPositions(c.version), c.centres) << "version " << c.version;
}

TEST(QRFormat, KnownWordsOfLevelM) {
  // Format words of level M for masks 0..7 (ISO/IEC 18004, annex C).
  const int kWords[8] = {0b101010000010010, 0b101000100100101, 0b101111001111100, 0b101101101001011,
                         0b100010111111001, 0b100000011001110, 0b100111110010111, 0b100101010100000};
  for (int m = 0; m < 8; ++m) {
    QRBuilder q;
    q.drawFunctionPatterns(1);
    q.drawFormat(m);
    auto [a, b] = ref::readFormat(q.finish());
    EXPECT_EQ(a, kWords[m]) << "mask " << m;
    EXPECT_EQ(b, kWords[m]) << "mask " << m;
  }
}

// Symbol structure by version: every fixed pattern where it belongs, the
// function modules exactly those the capacity formula leaves out, format and
// version words readable, BCH-valid and agreeing between copies.
class Structure : public testing::TestWithParam<int> {};

TEST_P(Structure, FixedPatternsAndInformation) {
  const int v = GetParam();
  const QR q = encodeOk(randomBytes(kCapacity[v], 1000 + v));
  const int n = q.Size();
  ASSERT_EQ(n, 4 * v + 17);
  const std::vector<std::uint8_t> funcGrid = functionGridOf(v);
  ASSERT_EQ(funcGrid.size(), static_cast<size_t>(n * n));
  auto func = [&](int x, int y) { return funcGrid[y * n + x] != 0; };

  for (auto [cx, cy] : {std::pair{3, 3}, std::pair{n - 4, 3}, std::pair{3, n - 4}})
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        const int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= n || y >= n) continue;
        const int d = std::max(std::abs(dx), std::abs(dy));
        ASSERT_EQ(q.Get(x, y), d <= 3 && d != 2) << "finder at " << cx << "," << cy << ": " << x << "," << y;
        ASSERT_TRUE(func(x, y));
      }
  for (int k = 8; k < n - 8; ++k) {
    ASSERT_EQ(q.Get(k, 6), k % 2 == 0) << "timing row, column " << k;
    ASSERT_EQ(q.Get(6, k), k % 2 == 0) << "timing column, row " << k;
  }
  const auto c = alignPositions(v);
  int drawn = 0;
  for (int ax : c)
    for (int ay : c) {
      const bool onFinder = (ax == 6 && ay == 6) || (ax == 6 && ay == c.back()) || (ax == c.back() && ay == 6);
      if (onFinder) continue;
      ++drawn;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) {
          ASSERT_EQ(q.Get(ax + dx, ay + dy), std::max(std::abs(dx), std::abs(dy)) != 1)
              << "alignment at " << ax << "," << ay;
          ASSERT_TRUE(func(ax + dx, ay + dy));
        }
    }
  EXPECT_EQ(drawn, c.empty() ? 0 : static_cast<int>(c.size() * c.size()) - 3);
  EXPECT_TRUE(q.Get(8, n - 8)) << "dark module";

  int funcCount = 0;
  for (auto f : funcGrid) funcCount += f;
  EXPECT_EQ(funcCount, n * n - numRawDataModules(v));

  auto [f1, f2] = ref::readFormat(q);
  EXPECT_EQ(f1, f2);
  int mask = -1;
  EXPECT_TRUE(ref::formatValid(f1, &mask)) << "format word " << f1;

  if (v >= 7) {
    auto [w1, w2] = ref::readVersionInfo(q);
    EXPECT_EQ(w1, w2);
    EXPECT_TRUE(ref::versionWordValid(w1)) << "version word " << w1;
    EXPECT_EQ(w1 >> 12, v);
    if (v == 7) {
      EXPECT_EQ(w1, 0x07C94);
    }
  } else {
    // No version information: those areas carry data.
    for (int i = 0; i < 18; ++i) {
      EXPECT_FALSE(func(n - 11 + i % 3, i / 3));
      EXPECT_FALSE(func(i / 3, n - 11 + i % 3));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(EveryVersion, Structure, testing::Range(1, 41));

// What the symbol carries, read back without the encoder: mode 0100, the
// count in 8 bits up to version 9 and 16 from version 10, the bytes, the
// terminator and the pad bytes.
TEST(EncodeQR, CarriesCountBytesAndPadding) {
  struct Case {
    size_t n;
    int version;
    int countBits;
  } cases[] = {{0, 1, 8}, {1, 1, 8}, {14, 1, 8}, {180, 9, 8}, {181, 10, 16}, {213, 10, 16}, {2331, 40, 16}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " bytes");
    const std::string data = randomBytes(c.n, static_cast<unsigned>(c.n));
    const QR q = encodeOk(data);
    ASSERT_EQ(versionOf(q), c.version);
    const auto cw = ref::readDataCodewords(q);
    ASSERT_EQ(static_cast<int>(cw.size()), numDataCodewords(c.version));
    size_t pos = 0;
    auto take = [&](int width) {
      unsigned v = 0;
      for (int i = 0; i < width; ++i, ++pos) v = v << 1 | ((cw[pos / 8] >> (7 - pos % 8)) & 1);
      return v;
    };
    EXPECT_EQ(take(4), 0b0100u);
    EXPECT_EQ(take(c.countBits), c.n);
    std::string got;
    for (size_t i = 0; i < c.n; ++i) got += static_cast<char>(take(8));
    EXPECT_EQ(toHex(got), toHex(data));
    EXPECT_EQ(take(4), 0u) << "terminator";
    ASSERT_EQ(pos % 8, 0u);
    for (size_t k = pos / 8, i = 0; k < cw.size(); ++k, ++i) EXPECT_EQ(cw[k], i % 2 ? 0x11 : 0xEC) << "pad " << i;
  }
}

// The packed encoder against the plain one: same version, mask and modules.
TEST(EncodeQR, SameSymbolsAsPlainEncoder) {
  std::vector<std::string> inputs;
  for (size_t n = 0; n <= 120; ++n) inputs.push_back(randomBytes(n, static_cast<unsigned>(n)));
  for (int v = 2; v <= 40; ++v) {
    inputs.push_back(randomBytes(kCapacity[v - 1] + 1, 7 * v));
    inputs.push_back(std::string(kCapacity[v], static_cast<char>(v)));
  }
  std::mt19937 gen(42);
  for (int k = 0; k < 40; ++k) inputs.push_back(randomBytes(gen() % 2332, k));
  inputs.push_back(std::string(500, '\0'));
  inputs.push_back("https://example.vn/hang-doi?quay=3&so=0001");

  for (const auto& in : inputs) {
    SCOPED_TRACE(std::to_string(in.size()) + " bytes, starting " + toHex(in.substr(0, 8)));
    const QR q = encodeOk(in);
    const ref::Symbol r = ref::encode(in);
    ASSERT_EQ(q.Size(), r.size);
    int mask = -1;
    ASSERT_TRUE(ref::formatValid(ref::readFormat(q).first, &mask));
    EXPECT_EQ(mask, r.mask);
    ASSERT_EQ(firstDifference(r.size, gridOf(q), r.dark), "");
    ASSERT_EQ(firstDifference(r.size, functionGridOf(r.version), r.func), "");
  }
}

// Every step of the packed encoder on arbitrary codewords, every version:
// each mask inverts exactly its non-function modules, is undone by applying it
// again, and scores as the plain penalty does, with and without the
// population-count instruction.
TEST(QRSteps, MasksAndScoresMatchPlainRules) {
  std::mt19937 gen(7);
  for (int v = 1; v <= 40; ++v) {
    SCOPED_TRACE("version " + std::to_string(v));
    std::vector<std::uint8_t> cw(numRawDataModules(v) / 8);
    for (auto& b : cw) b = static_cast<std::uint8_t>(gen() & 0xFF);
    QRBuilder q;
    q.drawFunctionPatterns(v);
    q.drawCodewords(cw);
    const QR before = q.finish();
    const std::vector<std::uint8_t> funcGrid = functionGridOf(q);
    const int n = q.Size;
    for (int m = 0; m < 8; ++m) {
      q.applyMask(m);
      q.drawFormat(m);
      const QR masked = q.finish();
      for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x) {
          if (funcGrid[y * n + x]) continue;
          ASSERT_EQ(masked.Get(x, y) != before.Get(x, y), ref::maskHit(m, y, x))
              << "mask " << m << " at " << x << "," << y;
        }
      const int want = ref::penalty(n, gridOf(masked));
      EXPECT_EQ(q.penalty(), want) << "mask " << m;
      EXPECT_EQ(portablePenalty(q), want) << "mask " << m;
      q.applyMask(m);
      q.drawFormat(0);
      ASSERT_EQ(firstDifference(n, gridOf(q.finish()), gridOf(before)), "") << "mask " << m << " twice";
    }
  }
}

TEST(QRSteps, PenaltyOfSmallPictures) {
  // Version 1 grids with nothing drawn but what the test sets: an all-light
  // 21 × 21 symbol has 21 runs of 21 in each direction (19 each), 400 blocks
  // and is all light (k = 9).
  QRBuilder q;
  q.drawFunctionPatterns(1);
  for (auto& row : q.darkRows) row = {};
  EXPECT_EQ(q.penalty(), 2 * 21 * 19 + 3 * 400 + 90);
  // One dark module in the middle breaks one row run and one column run into
  // 10 + 10 (8 + 8 each) and four blocks.
  q.set(10, 10, true);
  EXPECT_EQ(q.penalty(), 2 * 20 * 19 + 2 * 16 + 3 * 396 + 90);
}

// When masks tie for the lowest score the lower number wins.
TEST(EncodeQR, TieGoesToLowerMask) {
  // Inputs whose lowest score is reached by more than one mask.
  const std::string inputs[] = {"SO-93", "SO-212", "SO-255"};
  for (const auto& in : inputs) {
    const ref::Symbol r = ref::encode(in);
    int lowest = *std::min_element(r.scores.begin(), r.scores.end());
    int first = -1, ties = 0;
    for (int m = 0; m < 8; ++m)
      if (r.scores[m] == lowest) {
        if (first < 0) first = m;
        ++ties;
      }
    ASSERT_GE(ties, 2) << "not a tie: " << in;
    int mask = -1;
    ASSERT_TRUE(ref::formatValid(ref::readFormat(encodeOk(in)).first, &mask));
    EXPECT_EQ(mask, first) << in;
  }
}

}  // namespace
}  // namespace qv
