// The form's typed-number readers on any text: a point size (parsePt) and a
// whole number (parseWhole), and the point size shown back (fmtPt) for any
// double.
#include <cmath>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "fuzz.h"
#include "text/words.h"
#include "ui/form_rules.h"

namespace {

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// What parseWhole accepts: an optional sign, then decimal digits only.
bool signedDigits(std::string_view s) {
  if (!s.empty() && (s[0] == '+' || s[0] == '-')) s.remove_prefix(1);
  if (s.empty()) return false;
  for (char c : s)
    if (!isDigit(c)) return false;
  return true;
}

// A size shown in its box reads back as the same size, to the one decimal
// shown.
void checkShown(double pt) {
  const std::string shown = qv::fmtPt(pt);
  FUZZ_CHECK(!shown.empty());
  if (!(pt >= 6 && pt <= 200)) return;
  const std::optional<double> back = qv::parsePt(shown);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(std::fabs(*back - pt) <= 0.05 + 1e-9);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view typed = qv::fuzz::asText(data, size);

  const std::optional<double> pt = qv::parsePt(typed);
  if (pt) {
    FUZZ_CHECK(*pt >= 6 && *pt <= 200);
    checkShown(*pt);
  }

  const std::optional<std::int64_t> whole = qv::parseWhole(typed);
  if (whole) {
    FUZZ_CHECK(signedDigits(qv::trimSpace(typed)));
    FUZZ_CHECK(qv::parseWhole(std::to_string(*whole)) == whole);
    // A whole number in the size range is a point size too.
    if (*whole >= 6 && *whole <= 200) FUZZ_CHECK(pt == static_cast<double>(*whole));
  } else if (signedDigits(qv::trimSpace(typed))) {
    // Only a number past 64 bits is refused; it has at least 19 digits.
    FUZZ_CHECK(qv::trimSpace(typed).size() >= 19);
  }

  // The first eight bytes as a double: fmtPt takes any value, however large.
  if (size >= sizeof(double)) {
    double v = 0;
    std::memcpy(&v, data, sizeof v);
    checkShown(v);
  }
  return 0;
}
