#pragma once
// Small pure rules of the ticket that the printer programmes and the renderer
// both follow: the size factor of a point size, the date line, the start
// number's digits, the separator's length, which lines have text, Model
// Sira's text as sent and Model Tuvo's view of the settings. They live here,
// below the programmes, so that the preview draws exactly what is sent.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "settings/config.h"

namespace qv {

// v limited to 1..8.
std::int64_t clamp8(std::int64_t v);

// The character size factor (1..8) of a point size: dots at 203 dpi in
// multiples of the 24-dot character height, rounded.
std::int64_t ptMul(double pt);

// The date line: Date "Ngày dd/mm/yyyy", TimeAndDate "HH:MM  ngày dd/mm/yyyy",
// None (and a number outside the named ones) empty.
std::string dateText(DateShown mode, const LocalTime& now);

// The ASCII digits of s in order (leading zeros kept); "001" when none.
std::string digitsOnly(std::string_view s);

// An alignment setting (Align, LogoAlign, QRAlign) as the rasteriser takes
// it: 0 left, 2 right, any other value centre (1). Decided on the 64-bit
// value, so that 4294967296 or 4294967298 are centred like every other
// value out of range rather than narrowed to 0 or 2.
int alignOf(std::int64_t a);

// Dashes that fit on a line: 30 on 58 mm paper (384 dots), else 46.
std::int64_t sepCols(std::int64_t paper);

// The dashes of the printer-text separator rule: min(SepLen, sepCols(Paper)),
// never below 0. The preview draws the same rule.
std::string sepDashes(const Config& c);

// True when s shows nothing: white space and control characters only.
bool blankText(std::string_view s);

// True when a line with Top == top has a text that is not blank.
bool hasText(const std::vector<Line>& lines, bool top);

// Model Sira's Text2 as the printer prints it: line feeds become spaces,
// runs of white space one space, no blanks at either end, control
// characters dropped (textOnly).
std::string text2Line(const Config& c);

// text2Line encoded with Kind (Utf8 as Cp1258, since these printers have no
// UTF-8 table): Model Sira's text as sent.
Bytes text2Bytes(const Config& c);

// The longest text Model Sira's programme takes, in bytes once encoded.
inline constexpr std::size_t kSiraTextMax = 48;

// True when Model Sira's text as sent (text2Bytes) is at most kSiraTextMax
// bytes: the programme refuses a longer one.
bool siraTextFits(std::string_view text);

// The count of Model Sira's text that the form and quorvan-cli preview show:
// "Văn bản hãng 2: %d/48 byte", %d being text2Bytes' size, followed by
// " – QUÁ DÀI, hãy rút ngắn" when the text does not fit.
std::string siraTextCount(const Config& c);

// What the printer prints for text2Bytes (printedVN, text/vn.h): the
// preview draws this line.
std::string text2Printed(const Config& c);

// The settings as Model Tuvo uses them: always the image kind, and
// TimeAndDate becomes Date, since the printer prints its own date without
// the time. Everything else, Lines included, is copied unchanged.
Config tuvoConfig(const Config& c);

}  // namespace qv
