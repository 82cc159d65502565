#pragma once
// Shared settings and helpers of the ticket tests.
#include <string>

#include "base/clock.h"
#include "base/hex.h"
#include "choice_names.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv::testing_ticket {

// 5 March 2025, 09:07 local time.
inline const LocalTime kNow{2025, 3, 5, 9, 7, 0};

// The defaults as printer text for a chosen model.
inline Config textConfig(Encoding kind = Encoding::Cp1258) {
  Config c = defaultConfig();
  c.Mode = PrintKind::Text;
  c.ModelSet = true;
  c.Kind = kind;
  return c;
}

inline Line makeLine(std::string text, double pt, bool top, bool bold = false, std::int64_t align = 1) {
  Line l;
  l.Text = std::move(text);
  l.Font = "Arial";
  l.Pt = pt;
  l.Bold = bold;
  l.Align = align;
  l.Top = top;
  return l;
}

// A settings record without any text: blank lines and label, no date.
inline Config blankConfig() {
  Config c = textConfig();
  for (Line& l : c.Lines) l.Text = " \t";
  c.Label.Text = "";
  c.DateMode = DateShown::None;
  return c;
}

// The hex of a string given as readable pieces: hex("1b 61", "31") = "1b6131".
inline std::string hx(std::initializer_list<const char*> pieces) {
  std::string out;
  for (const char* p : pieces)
    for (const char* q = p; *q; ++q)
      if (*q != ' ') out += *q;
  return out;
}

// A step list one step a line, "<wait ms> <hex>", as quorvan-cli steps prints it.
inline std::string stepsText(const Steps& steps) {
  std::string out;
  for (const step& s : steps) out += std::to_string(s.wait.count()) + " " + toHex(s.data) + "\n";
  return out;
}

}  // namespace qv::testing_ticket
