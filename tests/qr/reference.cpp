/*
 * Builds level-M QR symbols with a plain, unpacked encoder and reads finished symbols back, so
 * tests can check the packed encoder against independent rules. encode chooses the smallest
 * version, builds the byte-mode bit stream and pads it, splits it into Reed–Solomon blocks using
 * rsRemainder and rsDivisor, interleaves the blocks, places the bits along zigzag on a Grid from
 * functionPatterns, and keeps the mask with the lowest penalty. readFormat, readVersionInfo,
 * formatValid, versionWordValid and readDataCodewords go the other way from a QR, using the same
 * zigzag order and function-module map to locate each bit.
 */
#include "reference.h"

#include <algorithm>
#include <bit>
#include <cassert>
#include <cstdlib>
#include <string>

#include "qr/qr_internal.h"

namespace qv::ref {
namespace {

// (error-correction codewords per block, blocks) of level M, versions 1..40.
constexpr std::pair<int, int> kLevelM[40] = {
    {10, 1},  {16, 1},  {26, 1},  {18, 2},  {24, 2},  {16, 4},  {18, 4},  {22, 4},  {22, 5},  {26, 5},
    {30, 5},  {22, 8},  {22, 9},  {24, 9},  {24, 10}, {28, 10}, {28, 11}, {26, 13}, {26, 14}, {26, 16},
    {26, 17}, {28, 17}, {28, 18}, {28, 20}, {28, 21}, {28, 23}, {28, 25}, {28, 26}, {28, 28}, {28, 29},
    {28, 31}, {28, 33}, {28, 35}, {28, 37}, {28, 38}, {28, 40}, {28, 43}, {28, 45}, {28, 47}, {28, 49}};

// Modules left for codewords once function patterns are removed; for version 7: 240 × 7 + 64 =
// 1744, minus 140 for alignment, minus 36 for version information, gives 1568, which is 196
// codewords.
int rawModules(int v) {
  int r = (16 * v + 128) * v + 64;
  if (v >= 2) {
    int a = v / 7 + 2;
    r -= (25 * a - 10) * a - 55;
    if (v >= 7) r -= 36;
  }
  return r;
}

// Version 1: 208 / 8 = 26 codewords, minus 10 × 1 for error correction, leaves 16 data codewords.
int dataCodewords(int v) { return rawModules(v) / 8 - blocksOf(v).ecc * blocksOf(v).count; }

// Modules written through set are marked as function modules, while encode writes data bits
// straight into dark, so func stays the function-pattern map.
struct Grid {
  int size;
  std::vector<std::uint8_t> dark, func;
  explicit Grid(int s) : size(s), dark(s * s, 0), func(s * s, 0) {}
  void set(int x, int y, bool d) {
    dark[y * size + x] = d;
    func[y * size + x] = 1;
  }
};

// Centres spread evenly back from size - 7, plus 6; version 7: a = 3, size = 45, step = 2 × (70 /
// 8) = 16, giving {6, 22, 38}.
std::vector<int> alignCentres(int v) {
  std::vector<int> out;
  if (v == 1) return out;
  int a = v / 7 + 2, size = 4 * v + 17;
  int step = 2 * ((8 * v + 3 * a + 5) / (4 * a - 4));
  out.push_back(6);
  for (int i = 0; i < a - 1; ++i) out.push_back(size - 7 - i * step);
  std::sort(out.begin(), out.end());
  return out;
}

// Level M contributes 00, so the five data bits are just the mask; they are followed by their
// 10-bit remainder modulo 0x537, and the result is XORed with 0x5412.
void drawFormat(Grid& g, int mask) {
  int data = mask;
  int r = data;
  // Each step shifts one bit and subtracts the generator when bit 10 overflows, which leaves data
  // × x^10 mod 0x537 after ten steps.
  for (int i = 0; i < 10; ++i) r = (r << 1) ^ ((r >> 9) * 0x537);
  int bits = (data << 10 | r) ^ 0x5412;
  auto b = [&](int i) { return (bits >> i) & 1; };
  for (int i = 0; i <= 5; ++i) g.set(8, i, b(i));
  g.set(8, 7, b(6));
  g.set(8, 8, b(7));
  g.set(7, 8, b(8));
  for (int i = 9; i <= 14; ++i) g.set(14 - i, 8, b(i));
  // The second copy splits across the top-right row and the bottom-left column, in the bit order
  // readFormat uses.
  for (int i = 0; i <= 7; ++i) g.set(g.size - 1 - i, 8, b(i));
  for (int i = 8; i <= 14; ++i) g.set(8, g.size - 15 + i, b(i));
  // This module is always dark, whatever the mask.
  g.set(8, g.size - 8, true);
}

// XOR means applying the same mask twice restores the grid; i is the row and j the column, and
// function modules are never touched.
void applyMask(Grid& g, int m) {
  for (int i = 0; i < g.size; ++i)
    for (int j = 0; j < g.size; ++j)
      if (!g.func[i * g.size + j] && maskHit(m, i, j)) g.dark[i * g.size + j] ^= 1;
}

// A symbol of version v with its function patterns drawn (format
// information reserved with mask 0) and every other module light.
Grid functionPatterns(int v) {
  const int size = 4 * v + 17;
  Grid g(size);
  // Timing lines span the full width and are drawn first, so the finders and separators drawn next
  // overwrite their ends.
  for (int k = 0; k < size; ++k) {
    g.set(6, k, k % 2 == 0);
    g.set(k, 6, k % 2 == 0);
  }
  for (auto [cx, cy] : {std::pair{3, 3}, std::pair{size - 4, 3}, std::pair{3, size - 4}})
    for (int dy = -4; dy <= 4; ++dy)
      for (int dx = -4; dx <= 4; ++dx) {
        int x = cx + dx, y = cy + dy;
        if (x < 0 || y < 0 || x >= size || y >= size) continue;
        int d = std::max(std::abs(dx), std::abs(dy));
        // Rings at d 0, 1 and 3 are dark, d 2 is light, and d 4 is the light separator clipped at
        // the grid edge.
        g.set(x, y, d != 2 && d != 4);
      }
  auto al = alignCentres(v);
  for (size_t i = 0; i < al.size(); ++i)
    for (size_t j = 0; j < al.size(); ++j) {
      size_t last = al.size() - 1;
      // These three centre combinations fall on the finders and get no alignment pattern.
      if ((i == 0 && j == 0) || (i == 0 && j == last) || (i == last && j == 0)) continue;
      for (int dy = -2; dy <= 2; ++dy)
        for (int dx = -2; dx <= 2; ++dx) g.set(al[i] + dx, al[j] + dy, std::max(std::abs(dx), std::abs(dy)) != 1);
    }
  // Reserves the format modules as function modules; encode overwrites them with the chosen mask's
  // word.
  drawFormat(g, 0);
  if (v >= 7) {
    int r = v;
    // Same remainder scheme as the format word: version × x^12 mod 0x1F25, appended below the 6
    // version bits to make an 18-bit word.
    for (int i = 0; i < 12; ++i) r = (r << 1) ^ ((r >> 11) * 0x1F25);
    long word = static_cast<long>(v) << 12 | r;
    for (int i = 0; i < 18; ++i) {
      g.set(size - 11 + i % 3, i / 3, (word >> i) & 1);
      g.set(i / 3, size - 11 + i % 3, (word >> i) & 1);
    }
  }
  return g;
}

}  // namespace

// version must lie in 1..40, since it indexes kLevelM directly.
Blocks blocksOf(int version) { return {kLevelM[version - 1].first, kLevelM[version - 1].second}; }

std::vector<std::uint8_t> functionModules(int version) { return functionPatterns(version).func; }

// i is the row and j the column, matching how applyMask and readDataCodewords call it.
bool maskHit(int m, int i, int j) {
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
    case 7:
      return ((i + j) % 2 + (i * j) % 3) % 2 == 0;
  }
  return false;
}

std::vector<std::pair<int, int>> zigzag(int size, const std::vector<std::uint8_t>& func) {
  std::vector<std::pair<int, int>> out;
  // Two-column strips run from the right edge; at column 6 the strip shifts to 5 and 4 so the
  // vertical timing column is never visited.
  for (int right = size - 1; right >= 1; right -= 2) {
    if (right == 6) right = 5;
    // Direction alternates strip by strip: for size 21 the strip at 20 runs upward, the one at 18
    // downward, and so on, with 8 up and 5 down.
    bool upward = ((right + 1) & 2) == 0;
    for (int v = 0; v < size; ++v) {
      int y = upward ? size - 1 - v : v;
      for (int x : {right, right - 1})
        if (!func[y * size + x]) out.push_back({x, y});
    }
  }
  return out;
}

// Sums three rules: runs of five or more equal modules in rows and columns, 2 × 2 blocks of one
// colour, and the balance of dark modules.
int penalty(int size, const std::vector<std::uint8_t>& dark) {
  auto at = [&](int x, int y) { return dark[y * size + x]; };
  int score = 0;
  for (int pass = 0; pass < 2; ++pass) {
    for (int a = 0; a < size; ++a) {
      int run = 1;
      for (int b = 1; b < size; ++b) {
        bool same = pass == 0 ? at(b, a) == at(b - 1, a) : at(a, b) == at(a, b - 1);
        if (!same) {
          run = 1;
          continue;
        }
        ++run;
        // A run scores 3 when it reaches five and 1 for each module beyond, so a uniform row of 21
        // scores 3 + 16 = 19.
        if (run == 5)
          score += 3;
        else if (run > 5)
          score += 1;
      }
    }
  }
  for (int y = 0; y + 1 < size; ++y)
    for (int x = 0; x + 1 < size; ++x) {
      int c = at(x, y);
      if (at(x + 1, y) == c && at(x, y + 1) == c && at(x + 1, y + 1) == c) score += 3;
    }
  long darkCount = 0;
  for (auto d : dark) darkCount += d;
  long total = static_cast<long>(size) * size;
  // k is the rounded-up distance of the dark share from 50 percent in 5-percent steps, minus one;
  // an all-light grid gives |0 - 10t| / t = 10, k = 9, adding 90.
  long k = (std::labs(20 * darkCount - 10 * total) + total - 1) / total - 1;
  if (k > 0) score += static_cast<int>(10 * k);
  return score;
}

Symbol encode(std::string_view data) {
  const int n = static_cast<int>(data.size());
  int v = 1;
  while (4 + (v <= 9 ? 8 : 16) + 8 * n > 8 * dataCodewords(v)) ++v;
  assert(v <= 40);
  const int size = 4 * v + 17;
  const int D = dataCodewords(v);
  const int T = rawModules(v) / 8;

  // Bit stream.
  std::vector<int> bits;
  auto append = [&](int value, int width) {
    for (int i = width - 1; i >= 0; --i) bits.push_back((value >> i) & 1);
  };
  append(4, 4);
  append(n, v <= 9 ? 8 : 16);
  for (unsigned char c : data) append(c, 8);
  // The terminator shrinks when fewer than four bits remain before the capacity is reached.
  int terminator = std::min(4, 8 * D - static_cast<int>(bits.size()));
  append(0, terminator);
  while (bits.size() % 8) bits.push_back(0);
  std::vector<std::uint8_t> bytes;
  for (size_t i = 0; i < bits.size(); i += 8) {
    int b = 0;
    for (int k = 0; k < 8; ++k) b = b << 1 | bits[i + k];
    bytes.push_back(static_cast<std::uint8_t>(b));
  }
  // Pad bytes alternate 0xEC and 0x11 until all D data codewords are filled.
  for (int pad = 0xEC; static_cast<int>(bytes.size()) < D; pad = pad == 0xEC ? 0x11 : 0xEC)
    bytes.push_back(static_cast<std::uint8_t>(pad));

  // Blocks with a placeholder in the short ones, then interleaving.
  const Blocks bl = blocksOf(v);
  // The last T % count blocks get one extra data codeword; version 9 has 292 codewords in 5
  // blocks, so 3 blocks of 36 data bytes and 2 of 37.
  const int longBlocks = T % bl.count;
  const int shortLen = T / bl.count - bl.ecc;
  std::vector<std::string> blocks;
  size_t at = 0;
  for (int b = 0; b < bl.count; ++b) {
    int len = shortLen + (b >= bl.count - longBlocks ? 1 : 0);
    std::string d(bytes.begin() + at, bytes.begin() + at + len);
    at += len;
    // Error correction is computed before the placeholder is appended, so it covers only real
    // data.
    std::string ecc = rsRemainder(d, rsDivisor(bl.ecc));
    if (len == shortLen) d += '\0';
    blocks.push_back(d + ecc);
  }
  std::vector<std::uint8_t> cw;
  // Columns are read across blocks; at index shortLen the short blocks hold only a placeholder and
  // are skipped, leaving exactly T codewords.
  for (size_t i = 0; i < blocks[0].size(); ++i)
    for (int b = 0; b < bl.count; ++b)
      if (i != static_cast<size_t>(shortLen) || b >= bl.count - longBlocks)
        cw.push_back(static_cast<std::uint8_t>(blocks[b][i]));
  assert(static_cast<int>(cw.size()) == T);

  Grid g = functionPatterns(v);

  // Codewords.
  size_t bit = 0;
  for (auto [x, y] : zigzag(size, g.func)) {
    // Remainder modules past the last codeword bit stay light.
    if (bit < cw.size() * 8) g.dark[y * size + x] = (cw[bit / 8] >> (7 - bit % 8)) & 1;
    ++bit;
  }

  // Mask choice.
  Symbol s;
  s.version = v;
  s.size = size;
  for (int m = 0; m < 8; ++m) {
    // Each trial mask is undone by applying it again before the next; the format word is simply
    // redrawn each time.
    applyMask(g, m);
    drawFormat(g, m);
    s.scores[m] = penalty(size, g.dark);
    applyMask(g, m);
    // Strict comparison keeps the lower mask number when scores tie.
    if (s.mask < 0 || s.scores[m] < s.scores[s.mask]) s.mask = m;
  }
  applyMask(g, s.mask);
  drawFormat(g, s.mask);
  s.dark = g.dark;
  s.func = g.func;
  return s;
}

// Reads both copies at the same positions drawFormat writes, bit i of each word from the least
// significant end.
std::pair<int, int> readFormat(const QR& q) {
  const int n = q.Size();
  // Bit i of each copy, from the least significant.
  std::pair<int, int> f{0, 0};
  std::pair<int, int> first[15], second[15];
  for (int i = 0; i <= 5; ++i) first[i] = {8, i};
  first[6] = {8, 7};
  first[7] = {8, 8};
  first[8] = {7, 8};
  for (int i = 9; i < 15; ++i) first[i] = {14 - i, 8};
  for (int i = 0; i < 8; ++i) second[i] = {n - 1 - i, 8};
  for (int i = 8; i < 15; ++i) second[i] = {8, n - 15 + i};
  for (int i = 0; i < 15; ++i) {
    f.first |= q.Get(first[i].first, first[i].second) << i;
    f.second |= q.Get(second[i].first, second[i].second) << i;
  }
  return f;
}

// Both 18-bit copies are read column by column, three modules per bit group, mirroring
// functionPatterns.
std::pair<long, long> readVersionInfo(const QR& q) {
  std::pair<long, long> w{0, 0};
  for (int i = 0; i < 18; ++i) {
    w.first |= static_cast<long>(q.Get(q.Size() - 11 + i % 3, i / 3)) << i;
    w.second |= static_cast<long>(q.Get(i / 3, q.Size() - 11 + i % 3)) << i;
  }
  return w;
}

namespace {
// Remainder of a polynomial over GF(2) by long division.
std::uint64_t polyMod(std::uint64_t value, std::uint64_t generator) {
  // The generator's degree is its highest set bit: 0x537 has degree 10 and 0x1F25 degree 12.
  const int gDeg = static_cast<int>(std::bit_width(generator)) - 1;
  for (int d = 63; d >= gDeg; --d)
    if ((value >> d) & 1) value ^= generator << (d - gDeg);
  return value;
}
}  // namespace

// Undoes the XOR, then requires a 15-bit codeword divisible by the generator with level bits 00
// before reporting the mask from bits 10 to 12.
bool formatValid(int bits, int* mask) {
  int word = bits ^ 0x5412;
  if (word >> 15) return false;
  if (polyMod(word, 0x537) != 0) return false;
  if ((word >> 13) != 0) return false;  // level M is 00
  if (mask) *mask = (word >> 10) & 7;
  return true;
}

bool versionWordValid(long word) { return (word >> 18) == 0 && polyMod(word, 0x1F25) == 0; }

// Returns only the data codewords, block by block with the interleaving undone, or an empty vector
// when the format word is not valid; the error-correction codewords are dropped.
std::vector<std::uint8_t> readDataCodewords(const QR& q) {
  int mask = -1;
  const auto f = readFormat(q);
  if (!formatValid(f.first, &mask)) return {};
  const int v = (q.Size() - 17) / 4;
  std::vector<std::uint8_t> cw(rawModules(v) / 8, 0);
  size_t bit = 0;
  for (auto [x, y] : zigzag(q.Size(), functionModules(v))) {
    // A module holds a 1 bit when its colour differs from what the mask alone would give, which
    // removes the mask.
    if (bit < cw.size() * 8 && (q.Get(x, y) != maskHit(mask, y, x))) cw[bit / 8] = static_cast<std::uint8_t>(cw[bit / 8] | (0x80 >> (bit % 8)));
    ++bit;
  }
  const Blocks bl = blocksOf(v);
  const int T = static_cast<int>(cw.size());
  const int longBlocks = T % bl.count;
  const int shortLen = T / bl.count - bl.ecc;
  std::vector<std::vector<std::uint8_t>> blocks(bl.count);
  size_t at = 0;
  // The loop walks only the data columns of the interleave, stopping where the error-correction
  // codewords begin.
  for (int i = 0; i <= shortLen; ++i)
    for (int b = 0; b < bl.count; ++b)
      if (i < shortLen || b >= bl.count - longBlocks) blocks[b].push_back(cw[at++]);
  std::vector<std::uint8_t> out;
  for (auto& b : blocks) out.insert(out.end(), b.begin(), b.end());
  return out;
}

}  // namespace qv::ref
