#pragma once
// The text rules of the form, free of Windows: how typed values are read and
// how numbers are shown.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// A point size for its box: one decimal (exact value rounded to nearest,
// ties to even), with a trailing ".0" dropped: 12 → "12", 10.5 → "10.5".
std::string fmtPt(double pt);

// A typed point size: trimmed, "," read as ".", then the whole text must be
// a decimal number (an optional sign, digits, fraction, exponent). Nothing
// when it does not parse or lies outside 6..200.
std::optional<double> parsePt(std::string_view typed);

// A typed whole number: trimmed, optional sign, decimal digits only, within
// 64 bits. Nothing otherwise ("90a", "", "1.5").
std::optional<std::int64_t> parseWhole(std::string_view typed);

// Whether a print queue's name looks like a receipt printer: contains, in
// any letter case, pos, 80, 58, thermal, receipt, xp-, xprinter, gprinter
// or gl.
bool looksThermal(std::string_view name);

// The entry to select among `names` for the saved queue: the exact (case
// sensitive) match, else the first that looks thermal, else the first.
// Nothing for an empty list.
std::optional<size_t> pickPrinter(const std::vector<std::string>& names, const std::string& saved);

}  // namespace qv
