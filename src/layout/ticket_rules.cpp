/*
 * Holds the small ticket rules that the printer programmes and the preview share, so that what is
 * drawn matches what is sent. Size factors, alignments and separator lengths are clamped into the
 * ranges the printer accepts. The start number is reduced to its digits, and the date line follows
 * the shown setting. Model Sira's Text2 is cleaned once in text2Line; text2Bytes, text2Printed and
 * siraTextCount all build on it with the same encoding choice. Model Tuvo gets a copy of the
 * settings with two fields forced.
 */
#include "layout/ticket_rules.h"

#include <algorithm>

#include "base/error.h"
#include "base/utf8.h"
#include "text/vn.h"
#include "text/words.h"

namespace qv {

std::int64_t clamp8(std::int64_t v) { return std::clamp<std::int64_t>(v, 1, 8); }

std::int64_t ptMul(double pt) {
  // Dots at 203 dpi divided by the 24-dot character height, plus 0.5 so the truncation below
  // rounds: 12 pt gives 33.8 dots, 1.41, plus 0.5 is 1.91, so 1; 24 pt gives 2.82, plus 0.5 is
  // 3.32, so 3.
  const double v = 203.0 * pt / 72.0 / 24.0 + 0.5;
  // Compared before the conversion so that no value can overflow it.
  if (!(v >= 1)) return 1;
  if (v >= 8) return 8;
  return clamp8(static_cast<std::int64_t>(v));
}

std::string dateText(DateShown mode, const LocalTime& now) {
  switch (mode) {
    case DateShown::Date:
      return "Ngày " + dmy(now);
    case DateShown::TimeAndDate:
      return hhmm(now) + "  ngày " + dmy(now);
    case DateShown::None:
      break;
  }
  return {};
}

std::string digitsOnly(std::string_view s) {
  std::string out;
  for (char ch : s)
    if (ch >= '0' && ch <= '9') out += ch;
  // "A-12b" gives "12"; a start with no digits at all falls back to "001".
  return out.empty() ? "001" : out;
}

// 0 and 2 pass through; 1, -1, 3 or any other value gives 1.
int alignOf(std::int64_t a) { return a == 0 || a == 2 ? static_cast<int>(a) : 1; }

// Only exactly 384 gets 30 columns; 576 or any other width gets 46.
std::int64_t sepCols(std::int64_t paper) { return paper == 384 ? 30 : 46; }

std::string sepDashes(const Config& c) {
  // SepLen 100 on 384-dot paper gives 30 dashes; a negative SepLen gives none.
  return std::string(static_cast<size_t>(std::max<std::int64_t>(0, std::min(c.SepLen, sepCols(c.Paper)))), '-');
}

bool blankText(std::string_view s) { return trimSpace(textOnly(s)).empty(); }

bool hasText(const std::vector<Line>& lines, bool top) {
  return std::ranges::any_of(lines, [&](const Line& l) { return l.Top == top && !blankText(l.Text); });
}

std::string text2Line(const Config& c) {
  std::string text = c.Text2;
  std::ranges::replace(text, '\n', ' ');
  std::string joined;
  for (std::string_view w : splitWords(text)) {
    const std::string word = textOnly(w);
    // A word of only control characters is empty after textOnly and is skipped, so it adds no
    // extra space.
    if (word.empty()) continue;
    if (!joined.empty()) joined += ' ';
    joined += word;
  }
  return joined;
}

namespace {

// Utf8 is mapped to Cp1258; every other Kind is used as set. Both the sent bytes and the previewed
// line go through this.
Encoding siraEncoding(const Config& c) { return c.Kind == Encoding::Utf8 ? Encoding::Cp1258 : c.Kind; }

}  // namespace

Bytes text2Bytes(const Config& c) { return encodeVN(text2Line(c), siraEncoding(c)); }

bool siraTextFits(std::string_view text) { return text.size() <= kSiraTextMax; }

std::string siraTextCount(const Config& c) {
  const Bytes text = text2Bytes(c);
  // The count is of encoded bytes, not characters, since the 48-byte limit applies to what is
  // sent.
  std::string msg = fillMsg("Văn bản hãng 2: %d/%d byte", {std::to_string(text.size()), std::to_string(kSiraTextMax)});
  if (!siraTextFits(text)) msg += " – QUÁ DÀI, hãy rút ngắn";
  return msg;
}

std::string text2Printed(const Config& c) { return printedVN(text2Line(c), siraEncoding(c)); }

Config tuvoConfig(const Config& c) {
  Config t = c;
  t.Mode = PrintKind::Image;
  // Only TimeAndDate changes; Date and None stay as they are.
  if (t.DateMode == DateShown::TimeAndDate) t.DateMode = DateShown::Date;
  return t;
}

}  // namespace qv
