#pragma once
// The printer-text ticket body (ESC/POS) and the small building blocks that
// every programme uses. A programmed printer prints, for each ticket, the
// stored part before the number, its own counter in the size then in force,
// and the stored part after the number.
//
// All functions are pure. The settings are expected in the ranges that
// loading and the form guarantee (Align 0..2, Pt 6..200, NumW/NumH 1..8,
// BackMM 0..30, SepLen 5..48); values outside them never crash.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/bytes.h"
#include "base/clock.h"
#include "layout/ticket_rules.h"  // clamp8, ptMul, dateText, digitsOnly, sepCols, hasText
#include "settings/config.h"

namespace qv {

// ESC 3 2: line spacing of 2 dots, around the number.
inline const Bytes lineTight("\x1B\x33\x02", 3);
// ESC 2: the printer's default line spacing.
inline const Bytes lineDefault("\x1B\x32", 2);
// ESC @: initialise the printer, at the start of every printed test.
inline const Bytes escInit("\x1B\x40", 2);
// ESC d 3 and GS V 66 0: feed three lines, then feed to the cutter and cut
// partially; the end of every printed test.
inline const Bytes feedCut("\x1B\x64\x03\x1D\x56\x42\x00", 7);

// ESC a: 1B 61 (30 + a); a is 0 left, 1 centre, 2 right.
Bytes escAlign(std::int64_t a);

// ESC ! 48 (bold) or 40 (plain), then GS ! with the width and height factors
// (each clamped to 1..8) unless both are 1.
Bytes escSize(bool bold, std::int64_t w, std::int64_t h);

// The size command of the running number by NumMethod: Double ESC ! with
// the double-width/-height bits, Printer plain ESC ! 40 (the printer's own
// choice), Factors (and a number outside the named ones) escSize(true,
// NumW, NumH).
Bytes numSize(const Config& c);

// digitsOnly(s) read as a decimal number; nothing when it is above 65535,
// however many digits it has.
std::optional<std::uint16_t> startNumber(std::string_view s);

// The separator rule: centred, plain, min(SepLen, sepCols(Paper)) dashes, LF.
Bytes textSep(const Config& c);

// One text line (align, size from ptMul(Pt), the text without control
// characters (textOnly) encoded, CR LF), or no bytes at all for a blank line.
Bytes textLine(const Line& l, Encoding kind);

// The reverse feed before the number: nothing for mm <= 0, ESC e 4*mm with
// PullBack::EscE, else ESC K 8*mm; the count is capped at 255.
Bytes backFeed(std::int64_t mm, PullBack cmd);

// The two stored parts of a printer-text ticket in encoding kind: before
// the number (top lines, separator, label, spacing, back-feed, number size)
// and after it (date, separator, bottom lines, reset to left and plain).
struct TextParts {
  Bytes before;
  Bytes after;
};
TextParts textParts(const Config& c, Encoding kind, const LocalTime& now);

}  // namespace qv
