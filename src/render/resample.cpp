#include "render/resample.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace qv {

namespace {

// The source samples that make one destination sample, with integer weights
// summing to 1 << bits.
struct Taps {
  int first = 0;
  std::vector<int> w;
};

// Rounds by the largest remainders, so that the weights keep their exact
// sum (flat areas stay exact) and each is off by less than one step.
Taps normalised(int first, const std::vector<double>& w, int bits) {
  const int one = 1 << bits;
  double sum = 0;
  for (double v : w) sum += v;
  Taps t;
  t.first = first;
  std::vector<std::pair<double, size_t>> rest;
  int total = 0;
  for (size_t k = 0; k < w.size(); ++k) {
    double exact = w[k] / sum * one;
    int v = static_cast<int>(exact);
    t.w.push_back(v);
    total += v;
    rest.emplace_back(exact - v, k);
  }
  std::stable_sort(rest.begin(), rest.end(), [](const auto& a, const auto& b) { return a.first > b.first; });
  for (size_t k = 0; total < one; ++k, ++total) ++t.w[rest[k % rest.size()].second];
  return t;
}

// Taps of destination samples 0 … dstN − 1 when srcN samples span dstN.
std::vector<Taps> taps(int srcN, int dstN, int bits) {
  std::vector<Taps> out;
  out.reserve(dstN);
  const double scale = static_cast<double>(srcN) / dstN;
  for (int i = 0; i < dstN; ++i) {
    std::vector<double> w;
    int first = 0;
    if (scale >= 1) {
      // Area average: each source sample weighs by how much of it the
      // destination sample covers.
      double lo = i * scale, hi = (i + 1) * scale;
      first = static_cast<int>(lo);
      int last = std::min(srcN - 1, static_cast<int>(std::ceil(hi)) - 1);
      for (int s = first; s <= last; ++s) w.push_back(std::min(hi, s + 1.0) - std::max(lo, static_cast<double>(s)));
    } else {
      double c = (i + 0.5) * scale - 0.5;
      int i0 = static_cast<int>(std::floor(c));
      double t = c - i0;
      if (i0 < 0) {
        first = 0;
        w = {1.0};
      } else if (i0 >= srcN - 1) {
        first = srcN - 1;
        w = {1.0};
      } else {
        first = i0;
        w = {1 - t, t};
      }
    }
    out.push_back(normalised(first, w, bits));
  }
  return out;
}

// One destination row from the source rows of its taps, over `span` bytes
// starting at source column colFirst: each value × 256 (8 extra bits).
// With 8-bit weights the sums fit 16 bits, which SIMD multiplies natively;
// very strong shrinking needs finer weights and 32-bit sums.
template <class Acc, int Bits>
void rowPass(const rgba& img, const Taps& t, int colFirst, std::vector<Acc>& acc, std::vector<std::uint16_t>& mid) {
  std::fill(acc.begin(), acc.end(), 0);
  for (size_t k = 0; k < t.w.size(); ++k) {
    const Acc wt = static_cast<Acc>(t.w[k]);
    const std::uint8_t* row = img.pix.data() + ((t.first + k) * img.w + colFirst) * 4;
    for (size_t i = 0; i < acc.size(); ++i) acc[i] = static_cast<Acc>(acc[i] + wt * row[i]);
  }
  if constexpr (Bits == 8) {
    std::copy(acc.begin(), acc.end(), mid.begin());
  } else {
    constexpr int shift = Bits - 8;
    for (size_t i = 0; i < acc.size(); ++i)
      mid[i] = static_cast<std::uint16_t>((acc[i] + (1u << (shift - 1))) >> shift);
  }
}

constexpr int kColumnBits = 14;
constexpr int kFineRowBits = 14;
// Up to this many source rows per destination row (shrinking up to 8
// times), 8-bit weights stay within 3 % of their exact values.
constexpr double kMaxCoarseRowTaps = 9;

}  // namespace

void stretchInto(const rgba& img, const rect& dst, std::uint8_t* pix, int W, int H) {
  if (img.w <= 0 || img.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  // Visible part of the destination, in destination-local coordinates.
  const int cx0 = std::max(0, -dst.x), cx1 = std::min(dst.w, W - dst.x);
  const int cy0 = std::max(0, -dst.y), cy1 = std::min(dst.h, H - dst.y);
  if (cx0 >= cx1 || cy0 >= cy1) return;

  const std::vector<Taps> tx = taps(img.w, dst.w, kColumnBits);
  const bool coarse = std::ceil(static_cast<double>(img.h) / dst.h) + 1 <= kMaxCoarseRowTaps;
  const std::vector<Taps> ty = taps(img.h, dst.h, coarse ? 8 : kFineRowBits);
  // Source columns that the visible destination columns read.
  const int colFirst = tx[cx0].first;
  int colEnd = colFirst;
  for (int x = cx0; x < cx1; ++x) colEnd = std::max(colEnd, tx[x].first + static_cast<int>(tx[x].w.size()));
  const size_t span = static_cast<size_t>(colEnd - colFirst) * 4;

  // Rows first: one weight over a whole contiguous row, which vectorises.
  std::vector<std::uint16_t> acc16(coarse ? span : 0), mid(span);
  std::vector<std::uint32_t> acc32(coarse ? 0 : span);
  for (int y = cy0; y < cy1; ++y) {
    if (coarse)
      rowPass<std::uint16_t, 8>(img, ty[y], colFirst, acc16, mid);
    else
      rowPass<std::uint32_t, kFineRowBits>(img, ty[y], colFirst, acc32, mid);

    constexpr int shift = kColumnBits + 8;
    constexpr std::uint32_t half = 1u << (shift - 1);
    std::uint8_t* out = pix + (static_cast<size_t>(dst.y + y) * W + dst.x + cx0) * 4;
    for (int x = cx0; x < cx1; ++x) {
      const Taps& c = tx[x];
      std::uint32_t b = 0, g = 0, r = 0;
      const std::uint16_t* m = mid.data() + static_cast<size_t>(c.first - colFirst) * 4;
      for (int wt : c.w) {
        b += static_cast<std::uint32_t>(wt) * m[0];
        g += static_cast<std::uint32_t>(wt) * m[1];
        r += static_cast<std::uint32_t>(wt) * m[2];
        m += 4;
      }
      out[0] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (b + half) >> shift));
      out[1] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (g + half) >> shift));
      out[2] = static_cast<std::uint8_t>(std::min<std::uint32_t>(255, (r + half) >> shift));
      out[3] = 0;
      out += 4;
    }
  }
}

}  // namespace qv
