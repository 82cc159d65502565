#pragma once
// The inside of a Printer, shared by its parts: the print state and the
// paper (engine.cpp, paper.cpp), the sessions that read its input
// (session.cpp) with their command table (commands.cpp) and set-up commands
// (setup.cpp), and FEED (feed.cpp).
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "font.h"
#include "paper.h"
#include "printer.h"

namespace qv::printer::detail {

// ESC 2: the line spacing after power-on and ESC @ (3.75 mm at 203 dpi).
inline constexpr int kDefaultSpacing = 30;
// Notes a session report keeps for the console.
inline constexpr std::size_t kReportNotes = 8;
// Combining marks kept on one character; Vietnamese needs two at most.
inline constexpr std::size_t kMaxMarks = 4;

inline std::uint8_t u8(char c) { return static_cast<std::uint8_t>(c); }

// "left", "centre" or "right" for ESC a's 0, 1, 2.
const char* alignName(int a);
// Days since 1970-01-01 of the host's date at t.
std::int64_t dayOf(const LocalTime& t);
// "DD/MM/YYYY".
std::string dmyText(const Date& d);
// A counter as the printers print it: at least three digits.
std::string counterText(int n);

struct Engine {
  Engine(Options opts, Stored stored);

  Options o;
  Stored s;
  bool changed = false;  // the stored state changed since takeStoredChanged
  Paper paper;

  // Print settings (ESC @ restores these).
  int align = 0;
  int sizeW = 1, sizeH = 1;
  bool bold = false;
  int spacing = kDefaultSpacing;

  // The line being filled; its alignment is the one in force at its first
  // character, as ESC a takes effect only at the beginning of a line.
  std::vector<Cell> cells;
  int lineW = 0;
  int lineAlign = 0;

  std::string source;               // whose bytes are being printed
  SessionReport* report = nullptr;  // the session they come from
  std::string number;               // FEED: the number of the ticket being printed
  std::vector<Slip> slips;          // cut and waiting for takeSlips (no onCut)
  bool lost = false;                // onCut lost a slip since FEED last looked

  int W() const { return paper.width(); }

  void init();
  void entry(std::string line) { paper.entry(source, std::move(line)); }
  void note(const std::string& text);
  void advance(int dots);
  void printLine();
  void flushLine();
  void text(char32_t c);
  void reverse(int dots);
  void image(int n, int m);
  void qr(const Bytes& data);
  void cut(bool partial, int feedDots);
  // Hands the paper over as a slip (cut by cutBy, last its final transcript
  // line), to onCut or to the waiting slips.
  void finishSlip(const std::string& cutBy, const std::string& last);
};

}  // namespace qv::printer::detail
