/*
 * Carries out the Engine's print operations. Characters gather as cells in a line buffer until the
 * next one would overflow the paper width or another operation flushes it; printLine then draws
 * the cells, burns them and moves the paper on. Stored images and QR codes are burnt straight onto
 * the paper, each with a transcript entry. cut hands the paper over through finishSlip, to onCut
 * or to the waiting slips, within the report's slip limit.
 */
#include "engine.h"

#include <algorithm>
#include <cstdio>

#include "base/utf8.h"
#include "charset.h"
#include "qr/qr.h"

namespace qv::printer::detail {

const char* alignName(int a) {
  switch (a) {
    case 1:
      return "centre";
    case 2:
      return "right";
    default:
      return "left";
  }
}

std::int64_t dayOf(const LocalTime& t) { return dayNumber(Date{t.year, t.month, t.day}); }

std::string dmyText(const Date& d) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "%02d/%02d/%04d", d.day, d.month, d.year);
  return buf;
}

std::string counterText(int n) {
  char buf[16];
  // 7 prints as "007"; 1234 keeps all four digits.
  std::snprintf(buf, sizeof buf, "%03d", n);
  return buf;
}

namespace {

// Fills in the paper width, the paper limit and the clock when they are left zero, negative or
// empty.
Options checked(Options o) {
  if (o.paper <= 0) o.paper = 576;
  if (o.maxPaper <= 0) o.maxPaper = 32768;
  if (!o.clock) o.clock = localNow;
  return o;
}

int alignedX(int paper, int width, int a) {
  // Paper 576, width 240: centred gives 168, right gives 336; anything wider than the paper starts
  // at 0.
  if (a == 1) return std::max(0, (paper - width) / 2);
  if (a == 2) return std::max(0, paper - width);
  return 0;
}

}  // namespace

Engine::Engine(Options opts, Stored stored)
    : o(checked(std::move(opts))), s(std::move(stored)), paper(o.paper, o.maxPaper) {}

void Engine::init() {
  align = 0;
  sizeW = sizeH = 1;
  bold = false;
  spacing = kDefaultSpacing;
  cells.clear();
  lineW = 0;
}

void Engine::note(const std::string& text) {
  // Notes beyond kReportNotes leave the report but still reach the paper.
  if (report && report->notes.size() < kReportNotes) report->notes.push_back(text);
  paper.note(source, text);
}

void Engine::advance(int dots) {
  if (paper.advance(dots))
    note("paper limit of " + std::to_string(paper.maxDots()) + " dots reached; the rest is not printed");
}

void Engine::printLine() {
  // An empty line still feeds one line spacing.
  if (cells.empty()) {
    advance(spacing);
    return;
  }
  if (paper.full()) {
    // Nothing more lands on this slip: spare the drawing.
    cells.clear();
    lineW = 0;
    return;
  }
  // Every character is drawn in its own cell, so the line's width is the sum of the cells' widths.
  const Mono strip = drawCells(cells);
  const Cell* tallest = &cells.front();
  std::string text;
  bool anyBold = false;
  for (const Cell& c : cells) {
    // The tallest cell gives the size in the transcript as multiples of the base cell: 24 by 48
    // dots reads "2x2".
    if (c.h > tallest->h) tallest = &c;
    anyBold = anyBold || c.bold;
    for (char32_t ch : c.text) appendUtf8(text, ch);
  }
  entry(std::string("text ") + alignName(lineAlign) + " " + std::to_string(tallest->w / kCellW) + "x" +
        std::to_string(tallest->h / kCellH) + (anyBold ? " bold" : "") + " | " + text);
  paper.burn(strip, alignedX(W(), strip.W, lineAlign), paper.y());
  cells.clear();
  lineW = 0;
  // Feeds at least the strip height, so a line taller than the spacing is not overprinted by the
  // next.
  advance(std::max(spacing, strip.H));
}

void Engine::flushLine() {
  if (!cells.empty()) printLine();
}

void Engine::text(char32_t c) {
  // A mark with no character before it on the line gets a cell of its own.
  if (c >= 0x0300 && c <= 0x036F && !cells.empty()) {
    // A combining mark goes onto the character before it.
    Cell& last = cells.back();
    // composeTone turns a lone character and its mark into one code point where it returns
    // nonzero; otherwise the mark is appended, a base plus at most kMaxMarks marks.
    if (char32_t t = last.text.size() == 1 ? composeTone(last.text[0], c) : 0) {
      last.text[0] = t;
    } else if (last.text.size() <= kMaxMarks) {
      last.text += c;
    }
    return;
  }
  Cell cell;
  cell.text = std::u32string(1, c);
  cell.w = kCellW * sizeW;
  cell.h = kCellH * sizeH;
  cell.bold = bold;
  // At 576 dots with 12-dot cells a line holds 48; the 49th prints the line and starts the next. A
  // lone cell wider than the paper is still taken.
  if (!cells.empty() && lineW + cell.w > W()) printLine();
  // The alignment is fixed when the line's first character arrives.
  if (cells.empty()) lineAlign = align;
  cells.push_back(cell);
  lineW += cell.w;
}

void Engine::reverse(int dots) {
  flushLine();
  entry("reverse " + std::to_string(dots));
  paper.reverse(dots);
}

void Engine::image(int n, int m) {
  if (!cells.empty()) {
    note("FS p " + std::to_string(n) + " ignored: the line buffer holds text");
    return;
  }
  // n counts stored images from 1.
  if (n < 1 || n > static_cast<int>(s.images.size())) {
    note("FS p " + std::to_string(n) + ": no such stored image");
    return;
  }
  if (paper.full()) return;
  const NvImage& im = s.images[n - 1];
  // Bit 0 of m doubles the width, bit 1 the height.
  const int sx = (m & 1) ? 2 : 1, sy = (m & 2) ? 2 : 1;
  // An image of x 2 and y 3 at double width is 32 dots wide and 24 high.
  const int w = 8 * im.x * sx, h = 8 * im.y * sy;
  const int x0 = alignedX(W(), w, align);
  entry("image " + std::to_string(n) + " " + std::to_string(w) + "x" + std::to_string(h) + " at " +
        std::to_string(x0) + "," + std::to_string(paper.y()));
  if (w > W())
    note("image " + std::to_string(n) + " is " + std::to_string(w) + " dots wide, the paper " + std::to_string(W()) +
         ": the right " + std::to_string(w - W()) + " dots are cut off");
  // Column format: 8·x columns of y bytes each, top band first, most
  // significant bit the top dot.
  paper.burn(x0, paper.y(), w, h, [&](int c, int r) {
    const int row = r / sy;
    // The byte is column c/sx's (row/8)-th byte, and row % 8 picks its bit from the top.
    return (u8(im.data[static_cast<size_t>(c / sx) * im.y + row / 8]) & (0x80 >> (row % 8))) != 0;
  });
  advance(h);
}

void Engine::qr(const Bytes& data) {
  flushLine();
  auto sym = EncodeQR(data);
  if (!sym) {
    note("QR code not printed: " + sym.error().msg);
    return;
  }
  if (paper.full()) return;
  // The module shrinks until the symbol fits, but never below 1: size 25, module 8, width 150 ends
  // at 6, 150 dots.
  int mod = std::max(1, o.qrModule);
  while (mod > 1 && sym->Size() * mod > W()) --mod;
  const int side = sym->Size() * mod;
  const int gap = 2 * mod;  // part of the quiet zone above and below
  advance(gap);
  // A QR code is always centred, whatever ESC a set.
  const int x0 = alignedX(W(), side, 1);
  std::string shown;
  for (char32_t ch : codePoints(data)) appendUtf8(shown, ch);
  entry("qr " + std::to_string(mod) + " at " + std::to_string(x0) + "," + std::to_string(paper.y()) + " | " + shown);
  paper.burn(x0, paper.y(), side, side, [&](int c, int r) { return sym->Get(c / mod, r / mod); });
  advance(side + gap);
}

void Engine::cut(bool partial, int feedDots) {
  flushLine();
  advance(feedDots);
  finishSlip(source, partial ? "cut partial" : "cut full");
}

void Engine::finishSlip(const std::string& cutBy, const std::string& last) {
  Slip slip;
  // When paper.cut declines there is no slip to hand over.
  if (!paper.cut(cutBy, last, slip)) return;
  slip.source = cutBy;
  slip.number = number;
  slip.printed = o.clock();
  if (report) {
    // A negative maxSlips counts as 0; slips beyond the limit are only counted in notKept.
    if (report->slips >= static_cast<std::size_t>(std::max(0, o.maxSlips))) {
      ++report->notKept;
      return;
    }
    ++report->slips;
  }
  if (!o.onCut) {
    slips.push_back(std::move(slip));
  } else if (!o.onCut(std::move(slip))) {
    lost = true;
  }
}

}  // namespace qv::printer::detail
