// The set-up commands of the three models (the 1F commands and Model Sira's
// ESC N): each is one function that applies a complete command; the table
// says which bytes begin it and how long it is.
#include <algorithm>

#include "session.h"

namespace qv::printer::detail {

namespace {

// The Model Pelo programme block, command bytes included.
constexpr std::size_t kPeloBlock = 1024;

int bcdValue(std::uint8_t b) { return (b >> 4) * 10 + (b & 15); }

std::string tableText(const Stored& st, std::string_view cmd) {
  return std::string("character table ") + tableName(activeTable(st)) + " (" + hexBytes(cmd) + ")";
}

// 1F 5B: before 00 after 00 digits 00 QR 00, padded to the block.
void peloProgramme(Parser& p, std::string_view cmd) {
  Stored& st = p.e.s;
  const std::string_view body = cmd.substr(2);
  std::string_view field[4];
  size_t at = 0;
  for (auto& f : field) {
    const size_t from = std::min(at, body.size());
    f = body.substr(from, std::min(body.find('\0', at), body.size()) - from);
    at = from + f.size() + 1;
  }
  st.pelo.set = true;
  st.pelo.before = Bytes(field[0]);
  st.pelo.after = Bytes(field[1]);
  st.pelo.next.clear();
  for (char c : field[2])
    if (c >= '0' && c <= '9') st.pelo.next += c;
  st.pelo.qr = Bytes(field[3]);
  st.model = Model::Pelo;
  st.numbering = true;
  p.stored("Model Pelo programme (start " + st.pelo.next + (st.pelo.qr.empty() ? "" : ", QR text") +
               "); numbering mode on",
           true);
}

// 1F 1B 6C n 00 00: UTF-8 (n 0A) or the single-byte tables.
void chooseUtf8(Parser& p, std::string_view cmd) {
  p.e.s.utf8 = u8(cmd[3]) == 0x0A;
  p.stored(tableText(p.e.s, cmd), false);
}

// 1F 1B 05 t 00 00: single-byte table t (used once UTF-8 is off).
void chooseTable(Parser& p, std::string_view cmd) {
  p.e.s.codePage = u8(cmd[3]);
  p.stored(tableText(p.e.s, cmd), false);
}

// 1F 1B 1F FF t 0A: Model Sira's single-byte table t.
void siraTable(Parser& p, std::string_view cmd) {
  p.e.s.utf8 = false;
  p.e.s.codePage = u8(cmd[4]);
  p.stored(tableText(p.e.s, cmd), false);
}

// 1F 1B 16 0F: numbering off, Model Pelo and Model Sira.
void numberingOff(Parser& p, std::string_view) {
  if (p.e.s.model == Model::Tuvo) {
    p.refuse("1F 1B 16 0F is not the numbering-off command of Model Tuvo; ignored");
    return;
  }
  p.e.s.numbering = false;
  p.stored("numbering mode off", false);
}

// 1F 1B 16 0E: start, copies, year, month, day, IP, text length and text.
std::size_t siraLength(std::string_view s) { return s.size() < 16 ? 0 : 16 + u8(s[15]); }

void siraProgramme(Parser& p, std::string_view cmd) {
  Stored& st = p.e.s;
  st.sira.set = true;
  st.sira.next = u8(cmd[4]) | u8(cmd[5]) << 8;
  st.sira.copies = u8(cmd[6]);
  st.sira.date = Date{u8(cmd[7]) | u8(cmd[8]) << 8, u8(cmd[9]), u8(cmd[10])};
  st.sira.setDay = dayOf(p.e.o.clock());
  for (int i = 0; i < 4; ++i) st.sira.ip[i] = u8(cmd[11 + i]);
  st.sira.text = Bytes(cmd.substr(16));
  st.model = Model::Sira;
  st.numbering = true;
  const auto& ip = st.sira.ip;
  p.stored("Model Sira programme (start " + counterText(st.sira.next) + ", " + std::to_string(st.sira.copies) +
               " copies, date " + dmyText(st.sira.date) + ", IP " + std::to_string(ip[0]) + "." +
               std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." + std::to_string(ip[3]) +
               "); numbering mode on",
           true);
}

// 1F 1B 1F 84 01 f sL sH 01 YY MM DD 00: counter and date; f 0 is the
// numbering-off command.
void tuvoCounter(Parser& p, std::string_view cmd) {
  Stored& st = p.e.s;
  if (u8(cmd[5]) == 0) {
    if (st.model && *st.model != Model::Tuvo) {
      p.refuse("1F 1B 1F 84 01 00 is the numbering-off command of Model Tuvo only; ignored");
      return;
    }
    st.numbering = false;
    p.stored("numbering mode off", false);
    return;
  }
  st.tuvo.set = true;
  st.tuvo.counter = u8(cmd[6]) | u8(cmd[7]) << 8;
  st.tuvo.date = Date{2000 + bcdValue(u8(cmd[9])), bcdValue(u8(cmd[10])), bcdValue(u8(cmd[11]))};
  st.tuvo.setDay = dayOf(p.e.o.clock());
  st.model = Model::Tuvo;
  st.numbering = true;
  p.stored("Model Tuvo counter " + std::to_string(st.tuvo.counter) + ", date " + dmyText(st.tuvo.date) +
               "; numbering mode on",
           true);
}

// 1F 1B 1F 84 05 n: copies.
void tuvoCopies(Parser& p, std::string_view cmd) {
  p.e.s.tuvo.copies = u8(cmd[5]);
  p.stored("Model Tuvo copies " + std::to_string(p.e.s.tuvo.copies), false);
}

// 1F 1B 1F 84 02 template @end: the template runs to the first "@end"
// within kMaxTemplate bytes; without one it ends there and is refused.
std::size_t templateLength(std::string_view s) {
  constexpr std::size_t kLongest = 5 + kMaxTemplate;
  const size_t end = s.find("@end", 5);
  if (end != std::string_view::npos && end + 4 <= kLongest) return end + 4;
  return s.size() < kLongest ? 0 : kLongest;
}

void tuvoTemplate(Parser& p, std::string_view cmd) {
  if (!cmd.ends_with("@end")) {
    p.refuse("Model Tuvo template without @end in " + std::to_string(kMaxTemplate) + " bytes refused");
    return;
  }
  p.e.s.tuvo.templ = Bytes(cmd.substr(5));
  p.stored("Model Tuvo template (" + std::to_string(p.e.s.tuvo.templ.size()) + " bytes)", true);
}

template <std::size_t N>
std::size_t fixed(std::string_view) {
  return N;
}

struct SetupCommand {
  std::string_view prefix;
  std::size_t (*length)(std::string_view s);  // of the whole command; 0 while unknown
  void (*apply)(Parser&, std::string_view cmd);
};

using namespace std::string_view_literals;

const SetupCommand kSetup[] = {
    {"\x1F\x5B"sv, fixed<kPeloBlock>, peloProgramme},
    {"\x1F\x1B\x6C"sv, fixed<6>, chooseUtf8},
    {"\x1F\x1B\x05"sv, fixed<6>, chooseTable},
    {"\x1F\x1B\x16\x0F"sv, fixed<4>, numberingOff},
    {"\x1F\x1B\x16\x0E"sv, siraLength, siraProgramme},
    {"\x1F\x1B\x1F\xFF"sv, fixed<6>, siraTable},
    {"\x1F\x1B\x1F\x84\x01"sv, fixed<13>, tuvoCounter},
    {"\x1F\x1B\x1F\x84\x05"sv, fixed<6>, tuvoCopies},
    {"\x1F\x1B\x1F\x84\x02"sv, templateLength, tuvoTemplate},
};

std::size_t commonPrefix(std::string_view a, std::string_view b) {
  return static_cast<std::size_t>(std::mismatch(a.begin(), a.begin() + std::min(a.size(), b.size()), b.begin()).first -
                                  a.begin());
}

}  // namespace

// A command whose first bytes match no entry is unknown up to and including
// the first byte that no command continues with.
std::size_t Parser::vendor(std::string_view s) {
  std::size_t known = 0;
  for (const SetupCommand& c : kSetup) {
    const std::size_t common = commonPrefix(s, c.prefix);
    if (common == c.prefix.size()) {
      const std::size_t len = c.length(s);
      if (len == 0 || s.size() < len) return 0;
      return setUp(s.substr(0, len), [&](std::string_view cmd) { c.apply(*this, cmd); });
    }
    if (common == s.size()) return 0;  // may still become this command
    known = std::max(known, common);
  }
  unknown(s.substr(0, known + 1));
  return known + 1;
}

void siraSetup(Parser& p, std::string_view cmd) {
  p.setUp(cmd, [&p](std::string_view c) {
    p.e.s.sira.setupN = u8(c[2]);
    p.e.s.sira.setupM = u8(c[3]);
    p.stored("Model Sira set-up " + hexBytes(c), false);
  });
}

}  // namespace qv::printer::detail
