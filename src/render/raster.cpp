#include "render/raster.h"

#include <algorithm>
#include <cassert>
#include <climits>
#include <map>
#include <span>
#include <utility>

#include "base/utf8.h"
#include "text/nfc.h"
#include "text/words.h"

namespace qv {

namespace {

// A NUL cannot reach the text calls of the backends; the text ends there.
std::string_view upToNul(std::string_view s) {
  size_t nul = s.find('\0');
  return nul == std::string_view::npos ? s : s.substr(0, nul);
}

// Control characters draw as boxes or not at all, and printer text never
// carries them: they are left out of what is drawn. NUL keeps its own rule
// (upToNul above).
std::string drawable(std::string_view s) {
  std::string out(s);
  std::erase_if(out, [](char ch) { return ch != '\0' && isControl(ch); });
  return out;
}

// The per-call font cache: one backend font per (face, px, wpx, bold,
// italic), a failed creation remembered too, so no font is created twice.
class Fonts {
 public:
  explicit Fonts(RasterBackend& b) : b_(b) {}

  // Makes the item's font current; when it cannot be created the previous
  // one stays current.
  void select(const item& it) {
    FontSpec key{it.face, it.px, it.wpx, it.bold, it.italic};
    auto found = cache_.find(key);
    if (found == cache_.end()) {
      int id = b_.createFont(key);
      found = cache_.emplace(std::move(key), id).first;
    }
    if (found->second >= 0) b_.selectFont(found->second);
  }

  int measure(std::string_view s) {
    s = upToNul(s);
    return s.empty() ? 0 : b_.measure(s);
  }

 private:
  RasterBackend& b_;
  std::map<FontSpec, int> cache_;
};

struct Layout {
  std::vector<op> ops;
  std::int64_t height = 0;
  bool logoTooTall = false;  // over kMaxDrawnLogoDots: nothing is drawn
};

class Wrapper {
 public:
  Wrapper(Fonts& fonts, const item& it, int K, std::int64_t& cursor, std::vector<op>& ops)
      : fonts_(fonts), it_(it), K_(K), cursor_(cursor), ops_(ops) {
    advance_ = it.wpx > 0 ? it.px + 2 : it.px * 120 / 100;
    // Each line's op carries the item for its font and alignment only; a
    // copy of the whole text in every line would make long texts quadratic.
    it_.text.clear();
  }

  // Wraps one part of the text (no "\n" in it); always emits at least one line.
  void part(std::string_view text) {
    for (std::string_view spelled : splitWords(text)) {
      const std::string word = drawable(spelled);
      if (word.empty()) continue;
      if (!cur_.empty()) {
        std::string joined = cur_;
        joined += ' ';
        joined += word;
        int w = fonts_.measure(joined);
        if (w <= K_) {
          set(std::move(joined), w);
          continue;
        }
        emit();
      }
      // The word starts a line. One too wide for any line is broken, also
      // when it follows other words (left whole, its end would fall off the
      // paper).
      int w = fonts_.measure(word);
      if (w > K_) {
        breakWord(word);
      } else {
        set(word, w);
      }
    }
    emit();
  }

 private:
  // Between characters, at the last one that still fits; a character wider
  // than the line still gets a line of its own.
  void breakWord(std::string_view word) {
    for (size_t i = 0; i < word.size();) {
      size_t start = i;
      nextCodePoint(word, i);
      std::string_view ch = word.substr(start, i - start);
      if (cur_.empty()) {
        set(std::string(ch), -1);
        continue;
      }
      std::string longer = cur_ + std::string(ch);
      int w = fonts_.measure(longer);
      if (w > K_) {
        emit();
        set(std::string(ch), -1);
      } else {
        set(std::move(longer), w);
      }
    }
  }

  void set(std::string s, int w) {
    cur_ = std::move(s);
    curW_ = w;
  }

  void emit() {
    op o;
    o.it = it_;
    o.w = curW_ >= 0 ? curW_ : fonts_.measure(cur_);
    o.s = std::move(cur_);
    o.y = static_cast<int>(cursor_);
    ops_.push_back(std::move(o));
    cursor_ += advance_;
    set(std::string(), 0);
  }

  Fonts& fonts_;
  item it_;  // without its text
  int K_;
  std::int64_t& cursor_;
  std::vector<op>& ops_;
  int advance_ = 0;
  std::string cur_;
  int curW_ = 0;
};

op placed(const item& it, std::int64_t y) {
  op o;
  o.it = it;
  o.y = static_cast<int>(y);
  return o;
}

Layout layout(Fonts& fonts, int W, const std::vector<item>& items, const rgba* logo, int logoPercent, int logoAlign) {
  Layout out;
  std::int64_t cursor = 4;
  const int K = W - 16;
  for (const item& it : items) {
    switch (it.kind) {
      case kText: {
        fonts.select(it);
        Wrapper wrap(fonts, it, K, cursor, out.ops);
        // Composed, so that decomposed letters draw with the font's own
        // precomposed glyphs instead of loose marks.
        const std::string composed = nfc(it.text);
        const std::string_view text = composed;
        for (size_t from = 0;;) {
          size_t nl = text.find('\n', from);
          wrap.part(text.substr(from, nl == std::string_view::npos ? std::string_view::npos : nl - from));
          if (nl == std::string_view::npos) break;
          from = nl + 1;
        }
        break;
      }
      case kRule:
        out.ops.push_back(placed(it, cursor + 6));
        cursor += 18;
        break;
      case kCentredLine: {
        op o = placed(it, cursor);
        o.it.text = drawable(nfc(it.text));
        out.ops.push_back(std::move(o));
        cursor += 26;
        break;
      }
      case kLogo: {
        if (!logo || logo->w <= 0 || logo->h <= 0) break;
        assert(logo->pix.size() == static_cast<size_t>(logo->w) * static_cast<size_t>(logo->h) * 4);
        // A negative percentage would give a negative height and move the
        // cursor back; it draws nothing instead.
        std::int64_t mw = std::clamp<std::int64_t>(std::int64_t{W} * logoPercent / 100, 0, W);
        // The picture's own proportions, also when fewer pixels were kept.
        const bool reduced = logo->fullW > 0 && logo->fullH > 0;
        std::int64_t mh = std::int64_t{reduced ? logo->fullH : logo->h} * mw / (reduced ? logo->fullW : logo->w);
        std::int64_t x = logoAlign == 0 ? 0 : logoAlign == 2 ? W - mw : (W - mw) / 2;
        out.logoTooTall = out.logoTooTall || mh > kMaxDrawnLogoDots;
        op o = placed(it, cursor);
        o.logo = rect{static_cast<int>(x), static_cast<int>(cursor), static_cast<int>(mw),
                      static_cast<int>(std::min<std::int64_t>(mh, INT_MAX))};
        out.ops.push_back(std::move(o));
        cursor += mh + 8;
        break;
      }
      case kGap:
        cursor += it.gap;
        break;
      case kQR:
        if (!it.qr) break;
        out.ops.push_back(placed(it, cursor + 6));
        cursor += std::int64_t{it.qr->Size()} * it.mod + 14;
        break;
      default:
        break;
    }
  }
  out.height = cursor + 4;
  return out;
}

void drawQR(RasterBackend& b, int W, const op& o) {
  const QR& q = *o.it.qr;
  const int m = o.it.mod, S = q.Size();
  int x0 = o.it.align == 0 ? 2 * m + 8 : o.it.align == 2 ? W - m * (S + 2) - 8 : (W - m * S) / 2;
  x0 = std::max(x0, 0);
  for (int r = 0; r < S; ++r) {
    const std::span<const std::uint8_t> row = q.row(r);
    for (int c = 0; c < S; ++c)
      if (row[static_cast<size_t>(c)]) b.fill(rect{x0 + m * c, o.y + m * r, m, m}, true);
  }
}

}  // namespace

Rendered renderItemsWith(RasterBackend& b, int W, const std::vector<item>& items, const rgba* logo, int logoPercent,
                         int logoAlign) {
  Rendered res;
  res.ticket.W = W;
  if (items.empty() || W <= 0) return res;

  Fonts fonts(b);
  Layout lay = layout(fonts, W, items, logo, logoPercent, logoAlign);
  const std::int64_t H = lay.height;
  if (H <= 0 || H > INT_MAX || std::int64_t{W} * H * 4 > kMaxRasterBytes || lay.logoTooTall) return res;
  if (!b.createRaster(W, static_cast<int>(H))) return res;

  b.fill(rect{0, 0, W, static_cast<int>(H)}, false);
  for (const op& o : lay.ops) {
    switch (o.it.kind) {
      case kText: {
        std::string_view s = upToNul(o.s);
        if (s.empty()) break;
        fonts.select(o.it);
        int x = o.it.align == 0 ? 8 : o.it.align == 2 ? W - o.w - 8 : (W - o.w) / 2;
        b.drawText(std::max(x, 0), o.y, s);
        break;
      }
      case kRule:
        b.fill(rect{8, o.y, W - 16, 2}, true);
        break;
      case kCentredLine: {
        fonts.select(o.it);
        int w = fonts.measure(o.it.text);
        // Not clamped: a line wider than the raster is cut on both sides.
        std::string_view s = upToNul(o.it.text);
        if (!s.empty()) b.drawText((W - w) / 2, o.y, s);
        break;
      }
      case kLogo:
        b.stretch(*logo, o.logo);
        res.logos.push_back(o.logo);
        break;
      case kQR:
        drawQR(b, W, o);
        break;
      default:
        break;
    }
  }
  res.ticket.H = static_cast<int>(H);
  res.ticket.Pix = b.pixels();
  assert(res.ticket.Pix.size() == static_cast<size_t>(W) * static_cast<size_t>(H) * 4);
  return res;
}

Rendered renderItems(int W, const std::vector<item>& items, const rgba* logo, int logoPercent, int logoAlign) {
  if (items.empty()) return Rendered{Ticket{W, 0, {}}, {}};
  std::unique_ptr<RasterBackend> b = platformBackend();
  return renderItemsWith(*b, W, items, logo, logoPercent, logoAlign);
}

}  // namespace qv
