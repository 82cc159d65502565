#include "render/mono.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <utility>
#include <vector>

namespace qv {

namespace {

float greyOf(const std::uint8_t* p) {
  const int sum = 299 * p[2] + 587 * p[1] + 114 * p[0];
  return static_cast<float>(sum) / 1000.0f;
}

// Which pixels lie in some logo rectangle; empty when there is none.
std::vector<std::uint8_t> logoMask(int W, int H, std::span<const rect> logos) {
  std::vector<std::uint8_t> mask;
  for (const rect& r : logos) {
    const int x0 = std::max(r.x, 0), x1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.x} + r.w, W));
    const int y0 = std::max(r.y, 0), y1 = static_cast<int>(std::min<std::int64_t>(std::int64_t{r.y} + r.h, H));
    if (x0 >= x1 || y0 >= y1) continue;
    if (mask.empty()) mask.assign(static_cast<size_t>(W) * H, 0);
    for (int y = y0; y < y1; ++y) std::memset(mask.data() + static_cast<size_t>(y) * W + x0, 1, x1 - x0);
  }
  return mask;
}

}  // namespace

Mono toMono(int W, int H, std::span<const std::uint8_t> pix, std::span<const rect> logos) {
  Mono m{W, H, {}};
  if (W <= 0 || H <= 0) return Mono{std::max(W, 0), 0, {}};
  assert(pix.size() == static_cast<size_t>(W) * H * 4);
  m.Bits.assign(static_cast<size_t>(W) * H, 0);
  const std::vector<std::uint8_t> mask = logoMask(W, H, logos);
  if (mask.empty()) {
    for (size_t i = 0, n = m.Bits.size(); i < n; ++i) m.Bits[i] = greyOf(&pix[4 * i]) < 140.0f;
    return m;
  }

  // Error received by the current row and the next one; only pixels inside
  // the mask ever receive any. The error passed to the right is carried in
  // `right` rather than through cur, and the error is picked without a
  // branch: dithered dots are unpredictable, and both stalls would dominate.
  std::vector<float> cur(W, 0.0f), next(W, 0.0f);
  for (int y = 0; y < H; ++y) {
    std::swap(cur, next);
    std::fill(next.begin(), next.end(), 0.0f);
    const size_t row = static_cast<size_t>(y) * W;
    const std::uint8_t* in = mask.data() + row;
    const std::uint8_t* below = y + 1 < H ? in + W : nullptr;
    float right = 0.0f;  // cur[x] with the error of x − 1 added, when x − 1 gave some
    for (int x = 0; x < W; ++x) {
      const float grey = greyOf(&pix[4 * (row + x)]);
      if (!in[x]) {
        m.Bits[row + x] = grey < 140.0f;
        continue;
      }
      const float v = grey + (x > 0 && in[x - 1] ? right : cur[x]);
      const bool black = v < 128.0f;
      m.Bits[row + x] = black;
      const float e = v - 255.0f * static_cast<float>(!black);
      if (x + 1 < W && in[x + 1]) right = cur[x + 1] + e * 7.0f / 16.0f;
      if (below) {
        if (x > 0 && below[x - 1]) next[x - 1] += e * 3.0f / 16.0f;
        if (below[x]) next[x] += e * 5.0f / 16.0f;
        if (x + 1 < W && below[x + 1]) next[x + 1] += e * 1.0f / 16.0f;
      }
    }
  }
  return m;
}

Mono trimRows(const Mono& m, bool trimTop, bool trimBottom) {
  const int W = m.W, H = m.H;
  auto blackRow = [&](int y) {
    const auto first = m.Bits.begin() + static_cast<std::ptrdiff_t>(y) * W;
    return std::find(first, first + W, std::uint8_t{1}) != first + W;
  };
  int t = 0;
  if (trimTop) {
    int first = 0;
    while (first < H && !blackRow(first)) ++first;
    t = std::max(first < H ? first - 2 : H - 2, 0);
  }
  int end = H;
  if (trimBottom) {
    int last = H - 1;
    while (last >= t && !blackRow(last)) --last;
    end = std::min(H, last >= t ? last + 3 : t + 2);
  }
  if (t >= end) return Mono{W, 0, {}};
  Mono out{W, end - t, {}};
  out.Bits.assign(m.Bits.begin() + static_cast<std::ptrdiff_t>(t) * W,
                  m.Bits.begin() + static_cast<std::ptrdiff_t>(end) * W);
  return out;
}

Ticket monoToTicket(const Mono& m) {
  Ticket t{m.W, m.H, std::vector<std::uint8_t>(static_cast<size_t>(m.W) * m.H * 4, 0)};
  // Without a branch: dithered dots would mispredict half the time.
  for (size_t i = 0, n = static_cast<size_t>(m.W) * m.H; i < n; ++i) {
    const std::uint8_t v = m.Bits[i] ? 0 : 255;
    t.Pix[4 * i] = t.Pix[4 * i + 1] = t.Pix[4 * i + 2] = v;
  }
  return t;
}

}  // namespace qv
