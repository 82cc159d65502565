// The command table: every command this printer knows, by its lead byte and
// code, with its length and what it does.
#include "session.h"

namespace qv::printer::detail {

namespace {

// GS V 65/66 first feed the last line printed past the cutter: 3 mm.
constexpr int kCutterFeed = 24;

// What a command of fixed length does once all its bytes (cmd) are there.
using Act = void (*)(Parser&, std::string_view cmd);
// A command that finds its own length in s: the bytes it took, 0 while it
// needs more.
using Take = std::size_t (*)(Parser&, std::string_view s);

// The code of a command whose lead byte alone decides.
constexpr int kLeadOnly = -1;

struct Command {
  std::uint8_t lead;
  int code;            // the second byte, or kLeadOnly
  std::size_t length;  // all its bytes (with act, or neither)
  Act act;             // neither act nor take: known but not modelled, skipped with a note
  Take take;
};

// Lead bytes followed by a code, and how many bytes an unknown code skips.
struct Lead {
  std::uint8_t byte;
  std::size_t unknown;
};

constexpr std::uint8_t kEsc = 0x1B, kGs = 0x1D, kFs = 0x1C, kDle = 0x10;
constexpr Lead kLeads[] = {{kEsc, 2}, {kGs, 2}, {kFs, 2}, {kDle, 1}};

int arg(std::string_view cmd) { return u8(cmd[2]); }

void lineFeed(Parser& p, std::string_view) { p.e.printLine(); }
void carriageReturn(Parser&, std::string_view) {}  // CR ends nothing: LF prints the line
void reset(Parser& p, std::string_view) { p.e.init(); }
void defaultSpacing(Parser& p, std::string_view) { p.e.spacing = kDefaultSpacing; }
void cutFull(Parser& p, std::string_view) { p.e.cut(false, 0); }
void cutPartial(Parser& p, std::string_view) { p.e.cut(true, 0); }
void lineSpacing(Parser& p, std::string_view cmd) { p.e.spacing = arg(cmd); }
void reverseDots(Parser& p, std::string_view cmd) { p.e.reverse(arg(cmd)); }
// ESC e n: print and reverse feed n lines of the line spacing in force
// (ESC K counts dots).
void reverseLines(Parser& p, std::string_view cmd) { p.e.reverse(arg(cmd) * p.e.spacing); }
void printImage(Parser& p, std::string_view cmd) { p.e.image(arg(cmd), u8(cmd[3])); }

void feedLines(Parser& p, std::string_view cmd) {
  p.e.flushLine();
  p.e.advance(arg(cmd) * p.e.spacing);
}

void alignment(Parser& p, std::string_view cmd) {
  const int n = arg(cmd);
  if (n <= 2 || (n >= '0' && n <= '2'))
    p.e.align = n % 0x30;
  else
    p.skipNote("ESC a with a bad parameter", cmd);
}

void printMode(Parser& p, std::string_view cmd) {
  const int n = arg(cmd);
  p.e.bold = n & 0x08;
  p.e.sizeW = (n & 0x20) ? 2 : 1;
  p.e.sizeH = (n & 0x10) ? 2 : 1;
}

void characterSize(Parser& p, std::string_view cmd) {
  const int n = arg(cmd);
  if ((n >> 4) <= 7 && (n & 15) <= 7) {
    p.e.sizeW = (n >> 4) + 1;
    p.e.sizeH = (n & 15) + 1;
  } else {
    p.skipNote("GS ! with a size above 8", cmd);
  }
}

// GS V m, and GS V m n for the cuts that feed first.
std::size_t cutCommand(Parser& p, std::string_view s) {
  if (s.size() < 3) return 0;
  const int m = arg(s);
  if (m == 0 || m == 1 || m == 48 || m == 49) {
    p.flushUnknown();
    p.e.cut(m & 1, 0);
    return 3;
  }
  if (m == 65 || m == 66) {
    if (s.size() < 4) return 0;
    p.flushUnknown();
    p.e.cut(m == 66, kCutterFeed + u8(s[3]));
    return 4;
  }
  p.unknown(s.substr(0, 3));
  return 3;
}

std::size_t defineImages(Parser& p, std::string_view s) {
  if (s.size() < 3) return 0;
  p.flushUnknown();
  return p.defineStart(s);
}

std::size_t vendor(Parser& p, std::string_view s) { return p.vendor(s); }

constexpr Command kCommands[] = {
    {0x0A, kLeadOnly, 1, lineFeed, nullptr},
    {0x0D, kLeadOnly, 1, carriageReturn, nullptr},
    {0x1F, kLeadOnly, 0, nullptr, vendor},
    {kEsc, '@', 2, reset, nullptr},
    {kEsc, '2', 2, defaultSpacing, nullptr},
    {kEsc, 'i', 2, cutFull, nullptr},
    {kEsc, 'm', 2, cutPartial, nullptr},
    {kEsc, 'a', 3, alignment, nullptr},
    {kEsc, '!', 3, printMode, nullptr},
    {kEsc, '3', 3, lineSpacing, nullptr},
    {kEsc, 'd', 3, feedLines, nullptr},
    {kEsc, 'K', 3, reverseDots, nullptr},
    {kEsc, 'e', 3, reverseLines, nullptr},
    {kEsc, 'N', 4, siraSetup, nullptr},
    {kEsc, ' ', 3, nullptr, nullptr},
    {kEsc, '-', 3, nullptr, nullptr},
    {kEsc, 'E', 3, nullptr, nullptr},
    {kEsc, 'G', 3, nullptr, nullptr},
    {kEsc, 'J', 3, nullptr, nullptr},
    {kEsc, 'M', 3, nullptr, nullptr},
    {kEsc, 'R', 3, nullptr, nullptr},
    {kEsc, 'U', 3, nullptr, nullptr},
    {kEsc, 'V', 3, nullptr, nullptr},
    {kEsc, 't', 3, nullptr, nullptr},
    {kEsc, '{', 3, nullptr, nullptr},
    {kEsc, '=', 3, nullptr, nullptr},
    {kEsc, 'c', 4, nullptr, nullptr},
    {kEsc, 'p', 5, nullptr, nullptr},
    {kGs, '!', 3, characterSize, nullptr},
    {kGs, 'V', 0, nullptr, cutCommand},
    {kGs, 'B', 3, nullptr, nullptr},
    {kGs, 'H', 3, nullptr, nullptr},
    {kGs, 'h', 3, nullptr, nullptr},
    {kGs, 'w', 3, nullptr, nullptr},
    {kGs, 'f', 3, nullptr, nullptr},
    {kGs, 'a', 3, nullptr, nullptr},
    {kGs, 'I', 3, nullptr, nullptr},
    {kGs, 'r', 3, nullptr, nullptr},
    {kGs, 'L', 4, nullptr, nullptr},
    {kGs, 'W', 4, nullptr, nullptr},
    {kFs, 'p', 4, printImage, nullptr},
    {kFs, 'q', 0, nullptr, defineImages},
    {kFs, '.', 2, nullptr, nullptr},
    {kFs, '&', 2, nullptr, nullptr},
    {kDle, 0x04, 3, nullptr, nullptr},  // DLE EOT / DLE ENQ: status requests, not answered
    {kDle, 0x05, 3, nullptr, nullptr},
};

const Command* find(std::uint8_t lead, int code) {
  for (const Command& c : kCommands)
    if (c.lead == lead && c.code == code) return &c;
  return nullptr;
}

const Lead* leadOf(std::uint8_t b) {
  for (const Lead& l : kLeads)
    if (l.byte == b) return &l;
  return nullptr;
}

}  // namespace

std::size_t Parser::step(std::string_view s) {
  const std::uint8_t b0 = u8(s[0]);
  if (b0 >= 0x20 && b0 != 0x7F) {
    flushUnknown();
    return textRun(s);
  }
  const Lead* lead = leadOf(b0);
  if (lead && s.size() < 2) return 0;
  const Command* c = find(b0, lead ? u8(s[1]) : kLeadOnly);
  if (!c) {
    const std::size_t n = lead ? lead->unknown : 1;
    unknown(s.substr(0, n));
    return n;
  }
  if (c->take) return c->take(*this, s);
  if (s.size() < c->length) return 0;
  flushUnknown();
  const std::string_view cmd = s.substr(0, c->length);
  if (c->act)
    c->act(*this, cmd);
  else
    skipNote("command not modelled", cmd);
  return c->length;
}

}  // namespace qv::printer::detail
