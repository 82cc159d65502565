#pragma once
// The encoding test print: the ticket text in each encoding, so that the
// operator can see which one the printer shows correctly.
#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// Model Sira's sample line (UTF-8), printed in code page 1258 and unaccented.
inline constexpr std::string_view siraSample = "Số thứ tự của bạn – ăâđêôơư ẮẶẾỆỐỘỚỢỨỰ\r\n";

// One section of the test for Model Pelo and Model Tuvo (300 ms): ESC @,
// "=== label ===" and the whole printer-text ticket in encoding kind, with
// the start number where the counter goes, then feed and cut.
step kindSection(const Config& c, std::string_view label, Encoding kind, const LocalTime& now);

// buildKindTest (ticket/programmes.h) builds, for Model Sira, the two set-up
// steps and one step with the sample in code page 1258 and without
// diacritics; for every other model the sections "KIEU 3: KHONG DAU",
// "KIEU 1: CP1258" and "KIEU 2: UTF-8", each preceded by the set-up of its
// table (none for the first), and finally the set-up of the configured Kind
// again: 6 + 2, 6 + 1 or 6 steps.

}  // namespace qv
