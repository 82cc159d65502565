// The codecs between the settings and the form's controls, and the fields
// that bind them to the record.
#include "ui/form_fields.h"

#include <gtest/gtest.h>

#include <functional>

#include "choice_names.h"

namespace qv {
namespace {

// The three numbers are first value, step and item count, so the logo list is 20, 30, … 100. show
// maps a value to its item: 55 shows item 3. For logoWidth and pullBack, values outside the list
// clamp to the end items, while digitScale, built with false, shows no item (−1) for 0 or 9. take
// reads item i as first + i × step; no item gives the first value, and item 9 past the logo list
// gives 100.
TEST(StepList, ValuesShowTheirItemAndItemsReadAsTheirValue) {
  const StepList logoWidth{20, 10, 9};
  const StepList digitScale{1, 1, 8, false};
  const StepList pullBack{0, 2, 16};
  struct Shows {
    const char* what;
    const StepList& codec;
    std::int64_t value;
    int item;
  };
  const Shows shows[] = {
      {"logo 55% between items", logoWidth, 55, 3},
      {"logo 15% below the list", logoWidth, 15, 0},
      {"logo 10%", logoWidth, 10, 0},
      {"logo 100%", logoWidth, 100, 8},
      {"logo 250% past the list", logoWidth, 250, 8},
      {"digits ×4", digitScale, 4, 3},
      {"digits ×9: no item", digitScale, 9, -1},
      {"digits ×0: no item", digitScale, 0, -1},
      {"pull back 5 mm", pullBack, 5, 2},
      {"pull back 30 mm", pullBack, 30, 15},
      {"pull back −3 mm", pullBack, -3, 0},
  };
  for (const Shows& c : shows) EXPECT_EQ(c.codec.show(c.value), shownItem(c.item)) << c.what;

  struct Reads {
    const char* what;
    const StepList& codec;
    int item;
    std::int64_t value;
  };
  const Reads reads[] = {
      {"logo item 3", logoWidth, 3, 50},    {"logo no item", logoWidth, -1, 20},
      {"logo item 9", logoWidth, 9, 100},   {"digits no item", digitScale, -1, 1},
      {"digits item 7", digitScale, 7, 8},  {"pull back item 15", pullBack, 15, 30},
      {"pull back item 1", pullBack, 1, 2},
  };
  for (const Reads& c : reads) {
    // Starting from −99 proves that take overwrote the value.
    std::int64_t v = -99;
    c.codec.take(v, shownItem(c.item));
    EXPECT_EQ(v, c.value) << c.what;
  }
  EXPECT_EQ(logoWidth.labels("%"),
            (std::vector<std::string>{"20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"}));
  EXPECT_EQ(pullBack.labels(" mm").back(), "30 mm");
  EXPECT_EQ(pullBack.items(), 16);
}

// An item past either end of the list, and no selection, both read as the second constructor
// argument: 576 for paper, false for above.
TEST(Listed, AValueOffTheListShowsTheFirstItemAndNoItemReadsAsNone) {
  const Listed<std::int64_t, 2> paper{{576, 384}, 576};
  EXPECT_EQ(paper.show(384), shownItem(1));
  EXPECT_EQ(paper.show(500), shownItem(0));
  const Listed<bool, 2> above{{true, false}, false};  // "Trên", "Dưới"
  EXPECT_EQ(above.show(false), shownItem(1));
  struct Case {
    int item;
    std::int64_t paper;
    bool above;
  };
  for (const Case& c : {Case{0, 576, true}, Case{1, 384, false}, Case{-1, 576, false}, Case{2, 576, false}}) {
    std::int64_t p = 0;
    bool a = true;
    paper.take(p, shownItem(c.item));
    above.take(a, shownItem(c.item));
    EXPECT_EQ(p, c.paper) << c.item;
    EXPECT_EQ(a, c.above) << c.item;
  }
}

// Out-of-range numbers show as the nearest end item. No selection reads as the first item,
// BelowNumber, even though the variable held Top before.
TEST(Choice, NumbersPastTheListShowTheNearestItem) {
  const Choice<QRPlace> place{QRPlace::Top};
  EXPECT_EQ(place.items(), 3);
  EXPECT_EQ(place.show(QRPlace{9}), shownItem(2));
  EXPECT_EQ(place.show(QRPlace{-4}), shownItem(0));
  QRPlace v = QRPlace::Top;
  place.take(v, shownItem(-1));
  EXPECT_EQ(v, QRPlace::BelowNumber);
}

// Trimmed{true} keeps the old text when the typed text is blank. Whole{n} refuses anything below n
// or anything that isn't a whole number, and then keeps the setting: "4" keeps 32 under Whole{5}.
// Points takes a decimal comma and refuses sizes out of its range, such as 5 and 250, and keeps
// 11.
TEST(TextCodecs, TypedValuesAreTrimmedOrRefusedKeepingTheSetting) {
  struct Case {
    const char* typed;
    std::string trimmed, keptIfBlank;
    std::int64_t port, length;
    double pt;
  };
  // The setting before each case: "old", port 9100, length 32, 11 pt.
  const Case cases[] = {
      {"  192.168.1.5 ", "192.168.1.5", "192.168.1.5", 9100, 32, 11},
      {"   ", "", "old", 9100, 32, 11},
      {" 9101 ", "9101", "9101", 9101, 9101, 11},
      {"0", "0", "0", 9100, 32, 11},
      {"5", "5", "5", 5, 5, 11},
      {"4", "4", "4", 4, 32, 11},
      {"10,5", "10,5", "10,5", 9100, 32, 10.5},
      {"90a", "90a", "90a", 9100, 32, 11},
      {"250", "250", "250", 250, 250, 11},
  };
  for (const Case& c : cases) {
    std::string trimmed = "old", kept = "old";
    std::int64_t port = 9100, length = 32;
    double pt = 11;
    Trimmed{}.take(trimmed, shownText(c.typed));
    Trimmed{true}.take(kept, shownText(c.typed));
    Whole{1}.take(port, shownText(c.typed));
    Whole{5}.take(length, shownText(c.typed));
    Points{}.take(pt, shownText(c.typed));
    EXPECT_EQ(trimmed, c.trimmed) << c.typed;
    EXPECT_EQ(kept, c.keptIfBlank) << c.typed;
    EXPECT_EQ(port, c.port) << c.typed;
    EXPECT_EQ(length, c.length) << c.typed;
    EXPECT_EQ(pt, c.pt) << c.typed;
  }
  // Sizes are shown with a dot, and whole numbers without a decimal part.
  EXPECT_EQ(Points{}.show(10.5), shownText("10.5"));
  EXPECT_EQ(Whole{}.show(9100), shownText("9100"));
}

// Each case compares the whole record with the default plus only the expected change, so a field
// writing to any other member fails. Line index 4 is the label, and the model field also sets
// ModelSet.
TEST(Field, TakesItsOwnMemberAndNothingElse) {
  const Config before = defaultConfig();
  struct Case {
    const char* what;
    Field field;
    Shown value;
    std::function<void(Config&)> expected;
  };
  const Case cases[] = {
      {"host", field(&Config::Host, Trimmed{}), shownText(" printer "), [](Config& c) { c.Host = "printer"; }},
      {"logo width", field(&Config::LogoWidth, StepList{20, 10, 9}), shownItem(8),
       [](Config& c) { c.LogoWidth = 100; }},
      {"line 3 alignment", lineField(2, &Line::Align, StepList{0, 1, 3}), shownItem(2),
       [](Config& c) { c.Lines[2].Align = 2; }},
      {"label text", lineField(4, &Line::Text, Typed{}), shownText("QUẦY 2"),
       [](Config& c) { c.Label.Text = "QUẦY 2"; }},
      {"line 4 bold", lineField(3, &Line::Bold, Tick{}), shownTick(true), [](Config& c) { c.Lines[3].Bold = true; }},
      {"model", modelField(), shownItem(modelItem(Model::Sira)),
       [](Config& c) {
         c.Brand = Model::Sira;
         c.ModelSet = true;
       }},
  };
  for (const Case& c : cases) {
    Config got = before;
    c.field.take(got, c.value);
    Config want = before;
    c.expected(want);
    EXPECT_EQ(got, want) << c.what;
    // What the field shows for the record reads back as the record.
    Config again = got;
    // value() is safe to call here because every line these fields name exists in defaultConfig.
    c.field.take(again, c.field.show(got).value());
    EXPECT_EQ(again, got) << c.what;
  }
}

TEST(Field, ALineTheRecordLacksIsLeftAlone) {
  Config c = defaultConfig();
  c.Lines.resize(2);
  const Config before = c;
  const Field third = lineField(2, &Line::Text, Typed{});
  EXPECT_EQ(third.show(c), std::nullopt);
  third.take(c, shownText("x"));
  EXPECT_EQ(c, before);
  EXPECT_EQ(lineOfRow(c, 4), &c.Label);
  EXPECT_EQ(lineOfRow(c, 1), &c.Lines[1]);
  EXPECT_EQ(lineOfRow(c, 5), nullptr);
}

// The list has 4 items, and the placeholder shows while ModelSet is false. Picking the placeholder
// or nothing changes neither Brand nor ModelSet. Picking Tuvo sets both and shows item 3.
TEST(Field, TheModelListChangesTheModelOnlyWhenOneIsPicked) {
  const Field model = modelField();
  EXPECT_EQ(model.items, 4);
  Config c = defaultConfig();
  c.ModelSet = false;
  EXPECT_EQ(model.show(c), shownItem(kNoModelItem));
  for (int item : {kNoModelItem, -1}) {
    Config unchanged = c;
    model.take(unchanged, shownItem(item));
    EXPECT_EQ(unchanged, c) << item;
  }
  model.take(c, shownItem(modelItem(Model::Tuvo)));
  EXPECT_TRUE(c.ModelSet);
  EXPECT_EQ(c.Brand, Model::Tuvo);
  EXPECT_EQ(model.show(c), shownItem(3));
}

}  // namespace
}  // namespace qv
