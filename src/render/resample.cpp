#include "render/resample.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace qv {

namespace {

constexpr int kWeightBits = 14;
constexpr int kOne = 1 << kWeightBits;

// The source samples that make one destination sample, with integer weights
// summing to kOne.
struct Taps {
  int first = 0;
  std::vector<int> w;
};

Taps normalised(int first, const std::vector<double>& w) {
  double sum = 0;
  for (double v : w) sum += v;
  Taps t;
  t.first = first;
  int total = 0;
  size_t biggest = 0;
  for (size_t k = 0; k < w.size(); ++k) {
    int v = static_cast<int>(std::lround(w[k] / sum * kOne));
    t.w.push_back(v);
    total += v;
    if (w[k] > w[biggest]) biggest = k;
  }
  t.w[biggest] += kOne - total;  // rounding rest, so flat areas stay exact
  return t;
}

// Taps of destination samples 0 … dstN − 1 when srcN samples span dstN.
std::vector<Taps> taps(int srcN, int dstN) {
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
    out.push_back(normalised(first, w));
  }
  return out;
}

}  // namespace

void stretchInto(const rgba& img, const rect& dst, std::uint8_t* pix, int W, int H) {
  if (img.w <= 0 || img.h <= 0 || dst.w <= 0 || dst.h <= 0) return;
  // Visible part of the destination, in destination-local coordinates.
  const int cx0 = std::max(0, -dst.x), cx1 = std::min(dst.w, W - dst.x);
  const int cy0 = std::max(0, -dst.y), cy1 = std::min(dst.h, H - dst.y);
  if (cx0 >= cx1 || cy0 >= cy1) return;

  const std::vector<Taps> tx = taps(img.w, dst.w);
  const std::vector<Taps> ty = taps(img.h, dst.h);
  const int rowFirst = ty[cy0].first;
  int rowEnd = rowFirst;
  for (int y = cy0; y < cy1; ++y) rowEnd = std::max(rowEnd, ty[y].first + static_cast<int>(ty[y].w.size()));

  // Horizontal pass over the source rows that matter, kept with 8 extra bits.
  const int cols = cx1 - cx0;
  std::vector<std::uint16_t> mid(static_cast<size_t>(rowEnd - rowFirst) * cols * 3);
  for (int r = rowFirst; r < rowEnd; ++r) {
    const std::uint8_t* src = img.pix.data() + static_cast<size_t>(r) * img.w * 4;
    std::uint16_t* out = mid.data() + static_cast<size_t>(r - rowFirst) * cols * 3;
    for (int x = cx0; x < cx1; ++x) {
      const Taps& t = tx[x];
      int b = 0, g = 0, rd = 0;
      const std::uint8_t* p = src + static_cast<size_t>(t.first) * 4;
      for (int wt : t.w) {
        b += wt * p[0];
        g += wt * p[1];
        rd += wt * p[2];
        p += 4;
      }
      constexpr int shift = kWeightBits - 8, half = 1 << (shift - 1);
      *out++ = static_cast<std::uint16_t>((b + half) >> shift);
      *out++ = static_cast<std::uint16_t>((g + half) >> shift);
      *out++ = static_cast<std::uint16_t>((rd + half) >> shift);
    }
  }

  // Vertical pass straight into the raster.
  constexpr int shift = kWeightBits + 8, half = 1 << (shift - 1);
  std::vector<int> acc(static_cast<size_t>(cols) * 3);
  for (int y = cy0; y < cy1; ++y) {
    const Taps& t = ty[y];
    std::fill(acc.begin(), acc.end(), 0);
    for (size_t k = 0; k < t.w.size(); ++k) {
      const int wt = t.w[k];
      const std::uint16_t* m = mid.data() + static_cast<size_t>(t.first + k - rowFirst) * cols * 3;
      for (size_t i = 0; i < acc.size(); ++i) acc[i] += wt * m[i];
    }
    std::uint8_t* out = pix + (static_cast<size_t>(dst.y + y) * W + dst.x + cx0) * 4;
    for (int x = 0; x < cols; ++x) {
      for (int c = 0; c < 3; ++c) out[c] = static_cast<std::uint8_t>(std::min(255, (acc[x * 3 + c] + half) >> shift));
      out[3] = 0;
      out += 4;
    }
  }
}

}  // namespace qv
