#include "ui/form_rules.h"

#include <gtest/gtest.h>

#include "choice_names.h"
#include "text/words.h"
#include "ui/choice_lists.h"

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

// The model list shows the settings' model, the clamped number of one the
// file holds beyond the models, and the placeholder until one is chosen;
// picking an item gives its model back.
TEST(ModelList, ItemOfTheSettingsAndModelOfAnItem) {
  struct Shown {
    bool modelSet;
    Model brand;
    int item;
  };
  const Shown shown[] = {
      {false, Model::Tuvo, kNoModelItem},
      {true, Model::Pelo, 1},
      {true, Model::Sira, 2},
      {true, Model::Tuvo, 3},
      {true, Model{7}, 3},
      {true, Model{-1}, 1},
  };
  for (const Shown& k : shown) EXPECT_EQ(modelItemOf(k.modelSet, k.brand), k.item) << k.brand;

  struct Picked {
    int item;
    std::optional<Model> model;
  };
  const Picked picked[] = {{-1, std::nullopt}, {kNoModelItem, std::nullopt},
                           {1, Model::Pelo},   {2, Model::Sira},
                           {3, Model::Tuvo},   {4, Model::Tuvo}};
  for (const Picked& k : picked) EXPECT_EQ(modelAtItem(k.item), k.model) << k.item;

  for (Model m : {Model::Pelo, Model::Sira, Model::Tuvo}) EXPECT_EQ(modelAtItem(modelItemOf(true, m)), m) << m;
}

// A list of a choice's numbers shows a number beyond its items as the
// nearest item, and no selection reads as the first.
TEST(ChoiceList, NumbersClampToTheItems) {
  EXPECT_EQ(itemOf(PrintKind{7}, PrintKind::Text), 1);
  EXPECT_EQ(itemOf(Encoding{-1}, Encoding::Plain), 0);
  EXPECT_EQ(itemOf(DateShown::Date, DateShown::TimeAndDate), 1);
  EXPECT_EQ(choiceAt(-1, QRPlace::Top), QRPlace::BelowNumber);
  EXPECT_EQ(choiceAt(2, NumberSize::Printer), NumberSize::Printer);
  EXPECT_EQ(choiceAt(5, PullBack::EscE), PullBack::EscE);
  EXPECT_EQ(linkAt(linkItem(Link::Tcp)), Link::Tcp);
  EXPECT_EQ(linkAt(linkItem(Link::Spool)), Link::Spool);
  EXPECT_EQ(linkAt(-1), Link::Spool);
}

}  // namespace
}  // namespace qv
