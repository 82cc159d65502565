/*
 * Gives the Printer its public calls, each forwarded to the Engine that holds the print and stored
 * state. takeSlips and takeStoredChanged return what is pending and reset it in one step. Also
 * formats bytes as hex for notes, and formats a slip's transcript body.
 */
#include "printer.h"

#include <cstdio>
#include <utility>

#include "engine.h"

namespace qv::printer {

// Each byte is two digits, high nibble first, so "\x1B\x40" gives "1B 40".
std::string hexBytes(std::string_view b, std::size_t max) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (size_t i = 0; i < b.size() && i < max; ++i) {
    if (i) out += ' ';
    out += digits[detail::u8(b[i]) >> 4];
    out += digits[detail::u8(b[i]) & 15];
  }
  if (b.size() > max) out += " …";
  return out;
}

Printer::Printer(Options o, Stored s) : e_(std::make_unique<detail::Engine>(std::move(o), std::move(s))) {}

Printer::~Printer() = default;

std::vector<Slip> Printer::takeSlips() { return std::exchange(e_->slips, {}); }

const Stored& Printer::stored() const { return e_->s; }

bool Printer::takeStoredChanged() { return std::exchange(e_->changed, false); }

void Printer::tearOff(const std::string& why) {
  detail::Engine& e = *e_;
  // The line still being filled is printed first, so that it lands on the torn-off slip.
  e.flushLine();
  e.source = why;
  e.finishSlip(why, "torn off without a cut");
}

std::string transcriptBody(const Slip& s) {
  char when[64];
  std::snprintf(when, sizeof when, "%04d-%02d-%02d %02d:%02d:%02d", s.printed.year, s.printed.month, s.printed.day,
                s.printed.hour, s.printed.minute, s.printed.second);
  std::string out = "printed " + std::string(when) + "\n";
  out += "cut by " + s.source + "\n";
  if (!s.number.empty()) out += "number " + s.number + "\n";
  // The header ends in an empty line before the entries, one per line.
  out += "paper " + std::to_string(s.paper.W) + "x" + std::to_string(s.paper.H) + " dots\n\n";
  for (const std::string& line : s.entries) out += line + "\n";
  return out;
}

}  // namespace qv::printer
