/*
 * Assembles the ESC/POS bytes of a printer-text ticket from small command builders. textParts
 * chains textLine, textSep, backFeed and numSize into the part before the printer's number, ending
 * with the number's size command. The part after it restores spacing, centring and plain size.
 */
#include "ticket/text_body.h"

#include <algorithm>

#include "base/utf8.h"
#include "text/vn.h"
#include "text/words.h"

namespace qv {

Bytes escAlign(std::int64_t a) { return Bytes{'\x1B', '\x61', static_cast<char>(0x30 + a)}; }

Bytes escSize(bool bold, std::int64_t w, std::int64_t h) {
  Bytes out{'\x1B', '\x21', static_cast<char>(bold ? 0x48 : 0x40)};
  // GS ! puts width − 1 in the high nibble and height − 1 in the low: w 2, h 3 gives 0x12, while
  // 1×1 gives 0 and is left out.
  const std::int64_t n = (clamp8(w) - 1) * 16 + (clamp8(h) - 1);
  if (n != 0) out += Bytes{'\x1D', '\x21', static_cast<char>(n)};
  return out;
}

Bytes numSize(const Config& c) {
  switch (c.NumMethod) {
    case NumberSize::Double: {
      int n = 0x48;
      // 0x20 and 0x10 add double width and double height to the bold 0x48, so NumW 2, NumH 1 gives
      // 0x68.
      if (c.NumW >= 2) n += 0x20;
      if (c.NumH >= 2) n += 0x10;
      return Bytes{'\x1B', '\x21', static_cast<char>(n)};
    }
    case NumberSize::Printer:
      return Bytes("\x1B\x21\x40", 3);
    case NumberSize::Factors:
      break;
  }
  return escSize(true, c.NumW, c.NumH);  // Factors, and any other number
}

std::optional<std::uint16_t> startNumber(std::string_view s) {
  const std::string digits = digitsOnly(s);
  std::uint32_t v = 0;
  for (char ch : digits) {
    v = v * 10 + static_cast<std::uint32_t>(ch - '0');
    // Checking after each digit bounds v by 65535 × 10 + 9, far inside uint32.
    if (v > 65535) return std::nullopt;  // also stops before any overflow
  }
  return static_cast<std::uint16_t>(v);
}

Bytes textSep(const Config& c) { return escAlign(1) + escSize(false, 1, 1) + sepDashes(c) + "\n"; }

Bytes textLine(const Line& l, Encoding kind) {
  if (blankText(l.Text)) return {};
  const std::int64_t f = ptMul(l.Pt);
  return escAlign(l.Align) + escSize(l.Bold, f, f) + encodeVN(textOnly(l.Text), kind) + "\r\n";
}

Bytes backFeed(std::int64_t mm, PullBack cmd) {
  if (mm <= 0) return {};
  // mm is capped first so that the product cannot overflow.
  const std::int64_t m = std::min<std::int64_t>(mm, 255);
  // EscE counts 4 per mm and ESC K 8 per mm: 30 mm gives 120 and 240, and 40 mm gives 160 and a
  // capped 255.
  if (cmd == PullBack::EscE) return Bytes{'\x1B', '\x65', static_cast<char>(std::min<std::int64_t>(4 * m, 255))};
  return Bytes{'\x1B', '\x4B', static_cast<char>(std::min<std::int64_t>(8 * m, 255))};
}

TextParts textParts(const Config& c, Encoding kind, const LocalTime& now) {
  TextParts p;
  for (const Line& l : c.Lines)
    if (l.Top) p.before += textLine(l, kind);
  if (hasText(c.Lines, true) && c.Sep) p.before += textSep(c);
  p.before += textLine(c.Label, kind);  // directly above the number, whatever its Top
  p.before += lineTight + backFeed(c.BackMM, c.BackCmd) + escAlign(1) + numSize(c);

  // The line feed ends the number's line while the spacing is still tight.
  p.after = lineTight + "\n" + lineDefault + escAlign(1) + escSize(false, 1, 1);
  if (const std::string date = dateText(c.DateMode, now); !date.empty()) p.after += encodeVN(date, kind) + "\r\n";
  if (hasText(c.Lines, false) && c.Sep) p.after += textSep(c);
  for (const Line& l : c.Lines)
    if (!l.Top) p.after += textLine(l, kind);
  p.after += escAlign(0) + escSize(false, 1, 1);
  return p;
}

}  // namespace qv
