/*
 * Checks message placeholder filling, hex conversion in both directions, and local-time parsing,
 * formatting and date validation, each with literal inputs and expected outputs.
 */
#include <gtest/gtest.h>

#include "base/clock.h"
#include "base/error.h"
#include "base/hex.h"

namespace qv {
namespace {

TEST(FillMsg, FillsPlaceholdersInOrder) {
  EXPECT_EQ(fillMsg("không kết nối được %s:%d – kiểm tra", {"10.0.0.5", "9100"}),
            "không kết nối được 10.0.0.5:9100 – kiểm tra");
  // With one value and two placeholders, the first (%v, a letter other than s or d) is filled and
  // the second is left as written.
  EXPECT_EQ(fillMsg("a %v b %s", {"x"}), "a x b %s");
  // "%%" gives one percent sign and is not a placeholder, so "7" goes to %d.
  EXPECT_EQ(fillMsg("100%% %d", {"7"}), "100% 7");
}

TEST(Hex, RoundTrip) {
  EXPECT_EQ(toHex(std::string("\x1b\x40\x00\xff", 4)), "1b4000ff");
  EXPECT_EQ(fromHex("1B 40 00ff"), std::string("\x1b\x40\x00\xff", 4));
  // An odd digit count, a space inside a byte and non-hex letters each fail, while spaces between
  // whole bytes are accepted, as the line above shows.
  EXPECT_FALSE(fromHex("1"));
  EXPECT_FALSE(fromHex("1 b"));
  EXPECT_FALSE(fromHex("zz"));
}

TEST(Clock, FormatsAndParses) {
  LocalTime t;
  ASSERT_TRUE(parseLocalTime("2025-03-05T09:07", t));
  EXPECT_EQ(ymd(t), "2025-03-05");
  EXPECT_EQ(dmy(t), "05/03/2025");
  EXPECT_EQ(hhmm(t), "09:07");
  for (const char* bad : {"2025-02-29T10:00", "2025-13-01T10:00", "2025-01-01T24:00", "2025-01-01", "x",
                          "2025-01-01T10:00junk"})
    EXPECT_FALSE(parseLocalTime(bad, t)) << bad;
  // Seconds may be given after the minutes, and Feb 29 passes in the leap year 2024.
  EXPECT_TRUE(parseLocalTime("2024-02-29T23:59:59", t));
  EXPECT_EQ(t.second, 59);
}

TEST(Clock, ValidDatesKeepTheGregorianLeapYears) {
  struct Case {
    int year, month, day;
    bool valid;
  } const cases[] = {
      {2024, 2, 29, true},  {2025, 2, 29, false}, {2000, 2, 29, true},  {1900, 2, 29, false}, {2025, 4, 31, false},
      {2025, 12, 31, true}, {2025, 13, 1, false}, {2025, 0, 1, false},  {2025, 1, 0, false},  {1, 1, 1, true},
      {0, 1, 1, false},     {9999, 12, 31, true}, {10000, 1, 1, false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(validDate(c.year, c.month, c.day), c.valid) << c.year << "-" << c.month << "-" << c.day;
}

}  // namespace
}  // namespace qv
