// The state file: everything stored comes back, and a damaged file is
// refused whole instead of being half read.
#include "stored.h"

#include <gtest/gtest.h>

#include <string>

namespace qv::printer {
namespace {

// Fills every field that the equality check compares, including strings with NUL and high bytes,
// so a field lost or altered on the way through the file shows up as a mismatch.
Stored everything() {
  Stored s;
  s.utf8 = false;
  s.codePage = 0x15;
  // The explicit length 8 keeps the embedded NUL and the bytes after it, which a plain literal
  // would cut off at the NUL.
  s.images = {NvImage{1, 1, std::string("\x80\x00\x01\x02\x03\x04\x05\xFF", 8)}, NvImage{2, 1, std::string(16, 'x')}};
  s.model = Model::Tuvo;
  s.numbering = true;
  s.pelo = {true, std::string("\x1B\x61\x31\xC3\xCC", 5), "\x1B\x32", "https://x", "0042"};
  s.sira.set = true;
  s.sira.next = 65535;
  s.sira.copies = 2;
  s.sira.date = {2025, 3, 5};
  // 20152 is dayNumber of 2025-03-05 set just above: 20089 days from 1970-01-01 to 2025-01-01,
  // plus 31 + 28 + 4.
  s.sira.setDay = 20152;
  s.sira.ip = {10, 0, 0, 5};
  s.sira.text = "S\xD4\xEC";
  s.sira.setupN = 3;
  s.sira.setupM = 0;
  // 20453 is likewise dayNumber of the 2025-12-31 beside it: 20089 + 364.
  s.tuvo = {true, 99, {2025, 12, 31}, 20453, 2, "\x1B\x40@cnt\n@end"};
  return s;
}

TEST(Stored, EveryFieldSurvivesTheFile) {
  const Stored s = everything();
  auto back = storedFromJson(storedJson(s));
  ASSERT_TRUE(back.has_value()) << back.error().msg;
  EXPECT_EQ(*back, s);
  // A default-constructed Stored must round-trip too, not only the fully filled one.
  EXPECT_EQ(storedFromJson(storedJson(Stored{})).value(), Stored{});
}

// Each damage, applied to the file of everything(), must be refused.
struct Damage {
  const char* name;
  const char* from;
  const char* to;
};

// Each from must appear verbatim in storedJson(everything()), indentation and newlines included;
// only its first occurrence is replaced, so the date entries carry a second element to pick the
// sira date (2025, 3) over the tuvo date (2025, 12).
const Damage kDamages[] = {
    {"not_json", "{", "["},
    {"other_format", "quorvan-printer state 1", "quorvan-printer state 2"},
    {"bad_hex", "\"1b6131c3cc\"", "\"1b6131c3c\""},
    {"image_data_short", "\"800001020304", "\"8000010203"},
    {"image_too_wide", "\"x\": 2", "\"x\": 1024"},
    {"counter_out_of_range", "\"counter\": 99", "\"counter\": 65536"},
    {"negative_copies", "\"copies\": 2,\n    \"date\": [\n      2025,\n      3",
     "\"copies\": -1,\n    \"date\": [\n      2025,\n      3"},
    {"pelo_next_not_digits", "\"0042\"", "\"00x2\""},
    {"unknown_model", "\"tuvo\",", "\"epson\","},
    {"ip_too_short", "\"ip\": [\n      10,", "\"ip\": [\n"},
    {"string_for_number", "\"codePage\": 21", "\"codePage\": \"21\""},
    {"missing_key", "\"numbering\": true,", ""},
    // Numbers beyond what their field holds: read as a double or an
    // unsigned, they must not be converted into a value in range.
    {"ip_byte_huge", "\"ip\": [\n      10,", "\"ip\": [\n      3.3e109,"},
    {"ip_byte_fraction", "\"ip\": [\n      10,", "\"ip\": [\n      10.5,"},
    {"ip_byte_negative", "\"ip\": [\n      10,", "\"ip\": [\n      -1,"},
    {"date_beyond_int", "\"date\": [\n      2025,\n      3", "\"date\": [\n      4294967296,\n      3"},
    {"date_fraction", "\"date\": [\n      2025,\n      3", "\"date\": [\n      2025.5,\n      3"},
    {"set_day_beyond_int64", "\"setDay\": 20152", "\"setDay\": 18446744073709551615"},
    {"counter_huge", "\"counter\": 99", "\"counter\": 1e300"},
};

class Damaged : public ::testing::TestWithParam<Damage> {};

TEST_P(Damaged, IsRefused) {
  std::string text = storedJson(everything());
  const size_t at = text.find(GetParam().from);
  ASSERT_NE(at, std::string::npos) << "fixture out of date: " << GetParam().from << "\n" << text;
  // Only the first match is rewritten; an empty to deletes the text, as missing_key does.
  text.replace(at, std::string_view(GetParam().from).size(), GetParam().to);
  EXPECT_FALSE(storedFromJson(text).has_value()) << text;
}

// Each case's name field becomes its test name, so it must stay a unique identifier made of
// letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Stored, Damaged, ::testing::ValuesIn(kDamages),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Stored, DaysRunAcrossMonthsYearsAndLeapDays) {
  struct Case {
    Date from;
    int days;
    Date to;
  } cases[] = {{{2025, 3, 5}, 0, {2025, 3, 5}},  {{2025, 3, 5}, 26, {2025, 3, 31}}, {{2024, 2, 28}, 1, {2024, 2, 29}},
               {{2025, 2, 28}, 1, {2025, 3, 1}}, {{2025, 12, 31}, 1, {2026, 1, 1}}, {{1970, 1, 1}, 0, {1970, 1, 1}}};
  // Checks that dateOfDay undoes dayNumber across a month end, a leap day, a non-leap February and
  // a year end.
  for (const Case& c : cases) EXPECT_EQ(dateOfDay(dayNumber(c.from) + c.days), c.to);
  EXPECT_EQ(dayNumber({1970, 1, 1}), 0);
}

}  // namespace
}  // namespace qv::printer
