/*
 * Stream operators that let gtest print each settings enum by name, and a value outside its names
 * as its number.
 */
#pragma once
// The settings' choices by name in test messages ("Model::Sira"), and a
// number outside the named values as the number it is ("Model{5}").
#include <cstddef>
#include <cstdint>
#include <ostream>

#include "settings/choices.h"

namespace qv {

// The value is cast to int64 so a negative one prints with its sign; it indexes names only when 0
// <= n < N. Example: Model value 1 prints "Model::Sira", and 5 with N = 3 prints "Model{5}".
template <class E, std::size_t N>
std::ostream& printChoice(std::ostream& os, const char* type, E v, const char* const (&names)[N]) {
  const auto n = static_cast<std::int64_t>(v);
  if (n >= 0 && static_cast<std::size_t>(n) < N) return os << type << "::" << names[n];
  return os << type << "{" << n << "}";
}

// Each names list must follow the enumerators in value order from zero, because the value indexes
// the list directly; a different order prints the wrong name.
inline std::ostream& operator<<(std::ostream& os, Link v) { return printChoice(os, "Link", v, {"Tcp", "Spool"}); }
inline std::ostream& operator<<(std::ostream& os, Model v) {
  return printChoice(os, "Model", v, {"Pelo", "Sira", "Tuvo"});
}
inline std::ostream& operator<<(std::ostream& os, PrintKind v) {
  return printChoice(os, "PrintKind", v, {"Image", "Text"});
}
inline std::ostream& operator<<(std::ostream& os, Encoding v) {
  return printChoice(os, "Encoding", v, {"Cp1258", "Utf8", "Plain"});
}
inline std::ostream& operator<<(std::ostream& os, QRPlace v) {
  return printChoice(os, "QRPlace", v, {"BelowNumber", "End", "Top"});
}
inline std::ostream& operator<<(std::ostream& os, DateShown v) {
  return printChoice(os, "DateShown", v, {"None", "Date", "TimeAndDate"});
}
inline std::ostream& operator<<(std::ostream& os, NumberSize v) {
  return printChoice(os, "NumberSize", v, {"Factors", "Double", "Printer"});
}
inline std::ostream& operator<<(std::ostream& os, PullBack v) {
  return printChoice(os, "PullBack", v, {"EscK", "EscE"});
}

}  // namespace qv
