#include "ui/form_rules.h"

#include <gtest/gtest.h>

#include "text/words.h"

namespace qv {
namespace {

TEST(FmtPt, OneDecimalTiesToEvenWithoutTrailingZero) {
  struct Case {
    double pt;
    const char* shown;
  };
  const Case cases[] = {
      {12, "12"},      {10.5, "10.5"},  {0.25, "0.2"}, {0.75, "0.8"},
      {10.25, "10.2"}, {10.35, "10.3"},                                  // 10.35 is stored just below the tie
      {6, "6"},        {199.96, "200"}, {11.04, "11"}, {72.45, "72.5"},  // 72.45 is stored just above
  };
  for (const auto& c : cases) EXPECT_EQ(fmtPt(c.pt), c.shown) << c.pt;
}

TEST(ParsePt, AcceptsDecimalCommaAndRefusesOutOfRangeOrJunk) {
  struct Case {
    const char* typed;
    std::optional<double> pt;
  };
  const Case cases[] = {
      {"10,5", 10.5},
      {"10.5", 10.5},
      {" 12 ", 12.0},
      {"6", 6.0},
      {"200", 200.0},
      {"+14", 14.0},
      {"1e1", 10.0},
      {"5", {}},
      {"5.99", {}},
      {"250", {}},
      {"200.01", {}},
      {"abc", {}},
      {"", {}},
      {"  ", {}},
      {"12pt", {}},
      {"1,2,3", {}},
      {"nan", {}},
      {"inf", {}},
      {"-12", {}},
      {"0x10", {}},
      {"\xC2\xA0"
       "9\xE3\x80\x80",
       9.0},  // no-break and ideographic spaces
  };
  for (const auto& c : cases) EXPECT_EQ(parsePt(c.typed), c.pt) << '"' << c.typed << '"';
}

TEST(ParseWhole, DecimalDigitsOnly) {
  struct Case {
    const char* typed;
    std::optional<std::int64_t> v;
  };
  const Case cases[] = {
      {"9100", 9100}, {" 9101 ", 9101}, {"0", 0},     {"-5", -5},  {"+7", 7},
      {"90a", {}},    {"", {}},         {"1.5", {}},  {"1e3", {}}, {"99999999999999999999", {}},
      {"--5", {}},    {"+-5", {}},      {"0x1F", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(parseWhole(c.typed), c.v) << '"' << c.typed << '"';
}

TEST(TrimSpace, RemovesUnicodeWhiteSpaceAtBothEndsOnly) {
  EXPECT_EQ(trimSpace("  a b \t\r\n"), "a b");
  EXPECT_EQ(trimSpace("\xE2\x80\x83Số 1\xC2\xA0"), "Số 1");  // em space, no-break space
  EXPECT_EQ(trimSpace(" \t "), "");
  EXPECT_EQ(trimSpace("Đ"), "Đ");
}

TEST(PickPrinter, SavedThenThermalLookingThenFirst) {
  struct Case {
    std::vector<std::string> queues;
    std::string saved;
    std::optional<size_t> pick;
  };
  const Case cases[] = {
      {{"XP-80C", "Kho"}, "Kho", 1},                          // saved wins over thermal-looking
      {{"Microsoft Print to PDF", "XP-58"}, "Gone", 1},       // saved gone: thermal-looking
      {{"Fax", "Microsoft XPS Document Writer"}, "Gone", 0},  // nothing matches: first
      {{"Fax", "Office Laser 1580"}, "", 1},                  // 58 inside a model number
      {{"POS-80", "XP-58"}, "xp-58", 0},                      // saved name is case-sensitive
      {{}, "Kept", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(pickPrinter(c.queues, c.saved), c.pick) << c.saved;
}

TEST(LooksThermal, AnyListedWordInAnyCase) {
  for (const char* yes :
       {"POS58", "Printer 80mm", "THERMAL", "My Receipt", "xp-", "XPrinter", "GPrinter GP-L80", "Gl label", "GL"})
    EXPECT_TRUE(looksThermal(yes)) << yes;
  for (const char* no : {"Fax", "Microsoft XPS Document Writer", "Canon LBP", "Brother 2270", ""})
    EXPECT_FALSE(looksThermal(no)) << no;
}

}  // namespace
}  // namespace qv
