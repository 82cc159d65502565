#include "font.h"

#include <algorithm>
#include <map>
#include <tuple>

#include "base/utf8.h"
#include "render/raster.h"

namespace qv::printer {

Mono drawCells(const std::vector<Cell>& cells) {
  Mono m;
  int W = 0, H = 0;
  for (const Cell& c : cells) {
    W += c.w;
    H = std::max(H, c.h);
  }
  if (W <= 0 || H <= 0) return m;
  m.W = W;
  m.H = H;
  m.Bits.assign(static_cast<size_t>(W) * H, 0);

  auto backend = platformBackend();
  if (!backend || !backend->createRaster(W, H)) return m;
  // A new raster's content is the backend's own (black under GDI).
  backend->fill(rect{0, 0, W, H}, false);
  std::map<std::tuple<int, int, bool>, int> fonts;
  int x = 0;
  for (const Cell& c : cells) {
    const bool blank = std::all_of(c.text.begin(), c.text.end(), [](char32_t ch) { return ch == U' '; });
    if (!blank) {
      auto key = std::make_tuple(c.w, c.h, c.bold);
      auto it = fonts.find(key);
      if (it == fonts.end())
        it = fonts.emplace(key, backend->createFont(FontSpec{builtinFace(), c.h, c.w, c.bold, false})).first;
      if (it->second >= 0) {
        backend->selectFont(it->second);
        std::string s;
        for (char32_t ch : c.text) appendUtf8(s, ch);
        // Each character in its own cell, so that hinted advances never let
        // a line drift from the 12-dot grid.
        backend->drawText(x, H - c.h, s);
      }
    }
    x += c.w;
  }
  const std::vector<std::uint8_t> pix = backend->pixels();
  for (size_t i = 0, n = m.Bits.size(); i < n && 4 * i + 2 < pix.size(); ++i) {
    const int grey = (299 * pix[4 * i + 2] + 587 * pix[4 * i + 1] + 114 * pix[4 * i]) / 1000;
    m.Bits[i] = grey < 128;
  }
  return m;
}

}  // namespace qv::printer
