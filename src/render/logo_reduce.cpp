#include "render/logo_reduce.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstring>
#include <new>

namespace qv {

namespace {

// The input index i of n, kept as one of m (m ≤ n): i × m / n, so that the
// kept indices split the input evenly.
std::uint32_t keptIndex(std::uint64_t i, std::uint32_t n, std::uint32_t m) { return static_cast<std::uint32_t>(i * m / n); }

// The first input index kept as j: ⌈j × n / m⌉.
std::uint64_t firstOf(std::uint64_t j, std::uint32_t n, std::uint32_t m) { return (j * n + m - 1) / m; }

std::uint32_t countOf(std::uint32_t j, std::uint32_t n, std::uint32_t m) {
  return static_cast<std::uint32_t>(firstOf(j + 1, n, m) - firstOf(j, n, m));
}

}  // namespace

KeptSize keptSize(std::uint32_t w, std::uint32_t h) {
  const std::uint64_t pixels = std::uint64_t{w} * h;
  std::uint32_t k = std::max<std::uint32_t>(1, w / kWidestDrawnLogo);
  if (pixels > kMaxKeptPixels)
    k = std::max(k, static_cast<std::uint32_t>(std::sqrt(static_cast<double>(pixels) / kMaxKeptPixels)));
  // The square root is only a start: whole factors and rounding down decide.
  for (;; ++k) {
    const KeptSize s{std::max<std::uint32_t>(1, w / k), std::max<std::uint32_t>(1, h / k)};
    if (std::uint64_t{s.w} * s.h <= kMaxKeptPixels) return s;
  }
}

Reducer::Reducer(std::uint32_t fullW, std::uint32_t fullH, std::uint32_t inW, std::uint32_t inH)
    : fullW_(fullW), fullH_(fullH), inW_(inW), inH_(inH) {
  assert(fullW > 0 && fullH > 0 && inW > 0 && inH > 0);
  const KeptSize want = keptSize(fullW, fullH);
  kept_ = {std::min(want.w, inW), std::min(want.h, inH)};
  try {
    out_.w = static_cast<int>(kept_.w);
    out_.h = static_cast<int>(kept_.h);
    out_.pix.resize(std::size_t{kept_.w} * kept_.h * 4);
    if (kept_.w != inW || kept_.h != inH) {
      out_.fullW = static_cast<int>(fullW);
      out_.fullH = static_cast<int>(fullH);
      column_.resize(inW);
      for (std::uint32_t x = 0; x < inW; ++x) column_[x] = keptIndex(x, inW, kept_.w);
      columnCount_.resize(kept_.w);
      for (std::uint32_t j = 0; j < kept_.w; ++j) columnCount_[j] = countOf(j, inW, kept_.w);
      sums_.resize(kept_.h);
      pixelsLeft_.resize(kept_.h);
      for (std::uint32_t j = 0; j < kept_.h; ++j) pixelsLeft_[j] = std::uint64_t{countOf(j, inH, kept_.h)} * inW;
    } else if (fullW != inW || fullH != inH) {
      out_.fullW = static_cast<int>(fullW);
      out_.fullH = static_cast<int>(fullH);
    }
    ready_ = true;
  } catch (const std::bad_alloc&) {
    ready_ = false;
  }
}

void Reducer::add(std::uint32_t y, const std::uint8_t* px, std::uint32_t n, std::uint32_t x0, std::uint32_t dx) {
  assert(ready_ && y < inH_ && (n == 0 || x0 + std::uint64_t{n - 1} * dx < inW_));
  if (column_.empty()) {
    // Kept as it comes.
    std::uint8_t* o = out_.pix.data() + (std::size_t{y} * kept_.w + x0) * 4;
    for (std::uint32_t i = 0; i < n; ++i, px += 4, o += std::size_t{dx} * 4) {
      std::memcpy(o, px, 3);
      o[3] = 0;
    }
    return;
  }
  const std::uint32_t row = keptIndex(y, inH_, kept_.h);
  std::unique_ptr<std::uint32_t[]>& sums = sums_[row];
  if (!sums) {
    sums.reset(new (std::nothrow) std::uint32_t[std::size_t{kept_.w} * 3]());
    if (!sums) {
      ready_ = false;
      return;
    }
  }
  for (std::uint32_t i = 0, x = x0; i < n; ++i, x += dx, px += 4) {
    std::uint32_t* s = sums.get() + std::size_t{column_[x]} * 3;
    s[0] += px[0];
    s[1] += px[1];
    s[2] += px[2];
  }
  // A row of an interlaced picture comes in several parts: the kept row
  // is done once every pixel of the input rows it stands for has come.
  pixelsLeft_[row] -= n;
  if (pixelsLeft_[row] == 0) closeRow(row);
}

void Reducer::closeRow(std::uint32_t row) {
  const std::uint32_t* s = sums_[row].get();
  const std::uint32_t rows = countOf(row, inH_, kept_.h);
  std::uint8_t* o = out_.pix.data() + std::size_t{row} * kept_.w * 4;
  for (std::uint32_t j = 0; j < kept_.w; ++j, s += 3, o += 4) {
    const std::uint32_t count = columnCount_[j] * rows;
    for (int c = 0; c < 3; ++c) o[c] = static_cast<std::uint8_t>((s[c] + count / 2) / count);
    o[3] = 0;
  }
  sums_[row].reset();
}

rgba Reducer::finish() {
  for (std::uint32_t row = 0; row < sums_.size(); ++row)
    if (sums_[row]) closeRow(row);  // only when rows were missing: the decoders give them all
  return std::move(out_);
}

}  // namespace qv
