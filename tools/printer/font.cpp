#include "font.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <tuple>

#include "base/utf8.h"
#include "render/raster.h"

namespace qv::printer {

namespace {

// A dot burns where the drawn grey is darker than half.
constexpr int kBurnBelow = 128;
constexpr std::uint8_t kWhite = 255;
// The letter a font's baseline and capital height are read from: it stands
// on the baseline, reaches the capital height and has no part beyond them in
// any face.
constexpr const char* kBaselineLetter = "H";

using FontKey = std::tuple<int, int, bool>;  // cell width, cell height, bold

struct Font {
  int id = -1;
  int refX = 0;      // where its baseline letter is drawn, right of the line
  int w = 0, h = 0;  // its cell
  int capTop = 0;    // the top row of its baseline letter: the capital height
  int baseline = 0;  // the first row below its baseline letter
};

// The line as drawn, in grey levels: the cells side by side under as much
// room as half the line's height (where marks that rise above their cell
// land before they are fitted into it), then one baseline letter per font.
struct Strip {
  int W = 0, H = 0;
  int top = 0;  // rows above the line
  std::vector<std::uint8_t> grey;
  std::uint8_t& at(int x, int y) { return grey[static_cast<size_t>(y) * W + x]; }
};

FontKey keyOf(const Cell& c) { return {c.w, c.h, c.bold}; }

bool blank(const Cell& c) {
  return std::all_of(c.text.begin(), c.text.end(), [](char32_t ch) { return ch == U' '; });
}

// Draws the cells and the baseline letters; false when the backend fails.
bool drawStrip(const std::vector<Cell>& cells, int lineH, std::map<FontKey, Font>& fonts, Strip& s) {
  auto backend = platformBackend();
  if (!backend || !backend->createRaster(s.W, s.H)) return false;
  // A new raster's content is the backend's own (black under GDI).
  backend->fill(rect{0, 0, s.W, s.H}, false);
  for (auto& [key, f] : fonts) {
    f.id = backend->createFont(FontSpec{builtinFace(), f.h, f.w, std::get<2>(key), false});
    if (f.id < 0) continue;
    backend->selectFont(f.id);
    backend->drawText(f.refX, s.top + lineH - f.h, kBaselineLetter);
  }
  int x = 0;
  for (const Cell& c : cells) {
    const Font& f = fonts.at(keyOf(c));
    if (!blank(c) && f.id >= 0) {
      backend->selectFont(f.id);
      std::string text;
      for (char32_t ch : c.text) appendUtf8(text, ch);
      // Each character in its own cell, so that hinted advances never let
      // a line drift from the 12-dot grid.
      backend->drawText(x, s.top + lineH - c.h, text);
    }
    x += c.w;
  }
  const std::vector<std::uint8_t> pix = backend->pixels();
  s.grey.assign(static_cast<size_t>(s.W) * s.H, kWhite);
  for (size_t i = 0, n = s.grey.size(); i < n && 4 * i + 2 < pix.size(); ++i)
    s.grey[i] = static_cast<std::uint8_t>((299 * pix[4 * i + 2] + 587 * pix[4 * i + 1] + 114 * pix[4 * i]) / 1000);
  return true;
}

// The first row (from `from` down to `to`, exclusive) of columns x0..x1
// that burns, or -1.
int firstInkRow(Strip& s, int x0, int x1, int from, int to, int step) {
  for (int y = from; y != to; y += step)
    for (int x = x0; x < x1; ++x)
      if (s.at(x, y) < kBurnBelow) return y;
  return -1;
}

// Rows top..bottom-1.
struct Span {
  int top = 0, bottom = 0;
  int size() const { return bottom - top; }
};

// One column's rows `from`, as they were drawn (col holds the column from
// row colTop down), averaged into the rows `to` (no more of them): each new
// row the coverage-weighted mean of the rows it takes the place of.
void resample(Strip& s, int x, const std::vector<std::uint8_t>& col, int colTop, Span from, Span to) {
  const double scale = static_cast<double>(from.size()) / to.size();
  for (int y = to.top; y < to.bottom; ++y) {
    const double a = from.top - colTop + (y - to.top) * scale, b = a + scale;
    double sum = 0;
    for (int k = static_cast<int>(a); k < b && k < static_cast<int>(col.size()); ++k)
      sum += (std::min(b, k + 1.0) - std::max(a, static_cast<double>(k))) * col[static_cast<size_t>(k)];
    s.at(x, y) = static_cast<std::uint8_t>(std::clamp(static_cast<int>(sum / scale + 0.5), 0, 255));
  }
}

// A printer font draws a capital with stacked marks (Ắ Ố Ể …) inside its
// cell, the capital made shorter to make room for them. A glyph of the face
// whose ink rises above its cell is fitted the same way: what stands above
// the capital height (the marks, with their gaps) moves down by as much as
// it rose too high, and the capital's body is squeezed into the rows left
// above the baseline. When that would leave the body less than half its
// height, the whole glyph above the baseline is squeezed instead. What lies
// on and below the baseline (a dot below) stays.
void fitIntoCell(Strip& s, int x, const Cell& c, const Font& f, int lineH) {
  const int top = s.top + lineH - c.h;
  const int inkTop = firstInkRow(s, x, x + c.w, 0, top, 1);
  if (inkTop < 0) return;
  const int over = top - inkTop;
  const Span marks{inkTop, f.capTop}, body{f.capTop, f.baseline};
  const bool shapely = marks.size() > over && 2 * (body.size() - over) >= body.size();
  std::vector<std::uint8_t> col(static_cast<size_t>(std::max(0, f.baseline - inkTop)));
  for (int cx = x; cx < x + c.w; ++cx) {
    for (int y = inkTop; y < f.baseline; ++y) col[static_cast<size_t>(y - inkTop)] = s.at(cx, y);
    for (int y = 0; y < top; ++y) s.at(cx, y) = kWhite;
    if (shapely) {
      resample(s, cx, col, inkTop, marks, Span{top, marks.bottom + over});
      resample(s, cx, col, inkTop, body, Span{body.top + over, body.bottom});
    } else if (f.baseline - top >= 2) {
      resample(s, cx, col, inkTop, Span{inkTop, f.baseline}, Span{top, f.baseline});
    }
  }
}

}  // namespace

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

  std::map<FontKey, Font> fonts;
  Strip s;
  s.W = W;
  for (const Cell& c : cells) {
    auto [it, added] = fonts.try_emplace(keyOf(c));
    if (!added) continue;
    it->second.refX = s.W;
    it->second.w = c.w;
    it->second.h = c.h;
    s.W += c.w;
  }
  s.top = H / 2;
  s.H = s.top + H;
  if (!drawStrip(cells, H, fonts, s)) return m;
  for (auto& [key, f] : fonts) {
    const int bottom = s.top + H, top = bottom - f.h;
    const int last = firstInkRow(s, f.refX, f.refX + f.w, bottom - 1, top - 1, -1);
    f.baseline = last < 0 ? bottom : last + 1;
    f.capTop = last < 0 ? top : firstInkRow(s, f.refX, f.refX + f.w, top, bottom, 1);
  }
  int x = 0;
  for (const Cell& c : cells) {
    if (!blank(c)) fitIntoCell(s, x, c, fonts.at(keyOf(c)), H);
    x += c.w;
  }
  for (int y = 0; y < H; ++y)
    for (int cx = 0; cx < W; ++cx) m.Bits[static_cast<size_t>(y) * W + cx] = s.at(cx, s.top + y) < kBurnBelow;
  return m;
}

}  // namespace qv::printer
