/*
 * Reads and writes the form's typed numbers with to_chars and from_chars, so neither depends on
 * the locale, and picks the print queue to select. Both parsers trim, drop a single leading '+',
 * and accept only when the whole text is consumed.
 */
#include "ui/form_rules.h"

#include <charconv>

#include "text/words.h"

namespace qv {

std::string fmtPt(double pt) {
  // to_chars rounds the exact binary value, ties to even, whatever the
  // locale, which printf does not promise on every C runtime.
  char buf[400];
  // The buffer has room for the longest fixed form of any double; 12 gives "12.0", which the next
  // step cuts to "12".
  auto r = std::to_chars(buf, buf + sizeof buf, pt, std::chars_format::fixed, 1);
  std::string s(buf, r.ptr);
  if (s.ends_with(".0")) s.resize(s.size() - 2);
  return s;
}

namespace {

// from_chars takes no leading '+', which people type.
std::string_view dropPlus(std::string_view s) {
  // A '+' is dropped only before something other than a sign, so "+-5" and "++5" keep it and fail
  // to parse, and a lone "+" fails too.
  if (s.size() > 1 && s[0] == '+' && s[1] != '-' && s[1] != '+') s.remove_prefix(1);
  return s;
}

}  // namespace

std::optional<double> parsePt(std::string_view typed) {
  std::string t(trimSpace(typed));
  for (char& c : t)
    if (c == ',') c = '.';
  std::string_view s = dropPlus(t);
  double v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
  // "12pt" fails here, because the parse stops before "pt".
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  // Written as a negated range so that NaN, which from_chars can read, is refused along with
  // infinities.
  if (!(v >= 6 && v <= 200)) return std::nullopt;
  return v;
}

std::optional<std::int64_t> parseWhole(std::string_view typed) {
  std::string_view s = dropPlus(trimSpace(typed));
  std::int64_t v = 0;
  auto r = std::from_chars(s.data(), s.data() + s.size(), v, 10);
  if (s.empty() || r.ec != std::errc() || r.ptr != s.data() + s.size()) return std::nullopt;
  return v;
}

bool looksThermal(std::string_view name) {
  std::string lower(name);
  for (char& c : lower)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  for (const char* word : {"pos", "80", "58", "thermal", "receipt", "xp-", "xprinter", "gprinter", "gl"})
    if (lower.find(word) != std::string::npos) return true;
  return false;
}

std::optional<size_t> pickPrinter(const std::vector<std::string>& names, const std::string& saved) {
  if (names.empty()) return std::nullopt;
  for (size_t i = 0; i < names.size(); ++i)
    if (names[i] == saved) return i;
  for (size_t i = 0; i < names.size(); ++i)
    if (looksThermal(names[i])) return i;
  return 0;
}

}  // namespace qv
