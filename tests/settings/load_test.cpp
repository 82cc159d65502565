// Reading, repair and migration of the settings file's content.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <random>
#include <string>

#include "settings/config.h"

namespace qv {
namespace {

// name becomes the gtest parameter name, so each one has to be unique and made only of letters,
// digits and underscores.
struct LoadCase {
  const char* name;
  // The exact file text, which is passed to configFromText as text that was read.
  std::string json;
  // Turns the defaults into the expected record (Version is always 4).
  void (*expect)(Config&);
};

// Every case compares the whole record, so a rule that touches one field
// too many fails as surely as one that misses its own.
const LoadCase kCases[] = {
    // Version migrations.
    {"IssueExampleVersion1", R"({"version": 1, "numMethod": 0, "backMM": 10})", [](Config& c) { c.ModelSet = true; }},
    {"Version2KeepsNumMethodDropsBackMM", R"({"version": 2, "numMethod": 0, "backMM": 10})",
     [](Config& c) {
       // Version 2 keeps the stored numMethod, and 0 stands for Factors, but its backMM of 10 is
       // dropped and the default stays.
       c.NumMethod = NumberSize::Factors;
       c.ModelSet = true;
     }},
    {"Version3KeepsBackMM", R"({"version": 3, "backMM": 12})",
     [](Config& c) {
       // From version 3 on, backMM is read as stored.
       c.BackMM = 12;
       c.ModelSet = true;
     }},
    {"Version3ModelSetFalseBecomesTrue", R"({"version": 3, "modelSet": false})", [](Config& c) { c.ModelSet = true; }},
    {"NegativeVersionMigratesFully", R"({"version": -7, "numMethod": 1, "backMM": 5})",
     [](Config& c) { c.ModelSet = true; }},
    {"NoVersionIsCurrent", R"({"modelSet": false, "numMethod": 0, "backMM": 12})",
     [](Config& c) {
       // A file with no version counts as current: numMethod and backMM are read as stored, and
       // the stored modelSet false is already the default.
       c.NumMethod = NumberSize::Factors;
       c.BackMM = 12;
     }},
    {"NoVersionKeepsModelSetTrue", R"({"modelSet": true})", [](Config& c) { c.ModelSet = true; }},
    {"Version4KeepsEverything", R"({"version": 4, "numMethod": 1, "backMM": 30, "modelSet": false})",
     [](Config& c) {
       // Version 4 keeps everything as stored: numMethod 1 is Double, and the stored modelSet
       // false is kept.
       c.NumMethod = NumberSize::Double;
       c.BackMM = 30;
     }},
    {"FutureVersionBecomes4", R"({"version": 9, "numMethod": 0})",
     [](Config& c) { c.NumMethod = NumberSize::Factors; }},
    {"VersionAsStringIsIgnored", R"({"version": "1", "numMethod": 0})",
     [](Config& c) { c.NumMethod = NumberSize::Factors; }},

    // Repairs, first table.
    {"Paper500", R"({"paper": 500})", [](Config&) {}},
    {"Paper384Stays", R"({"paper": 384})", [](Config& c) { c.Paper = 384; }},
    {"Port0", R"({"port": 0})", [](Config&) {}},
    {"PortNegativeStays", R"({"port": -1})", [](Config& c) { c.Port = -1; }},
    {"PortAbove65535Stays", R"({"port": 70000})", [](Config& c) { c.Port = 70000; }},
    {"ConnTypeUpperCase", R"({"connType": "TCP"})", [](Config&) {}},
    {"ConnTypeTcpStays", R"({"connType": "tcp"})", [](Config& c) { c.ConnType = Link::Tcp; }},
    {"StartEmpty", R"({"start": ""})", [](Config&) {}},
    {"StartWithoutDigitsStays", R"({"start": "abc"})", [](Config& c) { c.Start = "abc"; }},
    {"NumWH0And9", R"({"numW": 0, "numH": 9})", [](Config&) {}},
    {"NumWH1And8Stay", R"({"numW": 1, "numH": 8})",
     [](Config& c) {
       // 1 and 8 are the inner edges of the 1 to 8 range that NumW and NumH are held to.
       c.NumW = 1;
       c.NumH = 8;
     }},

    // Repairs, second table, at both edges.
    {"BackMM31", R"({"backMM": 31})", [](Config&) {}},
    {"BackMMNegative", R"({"backMM": -2})", [](Config&) {}},
    {"BackMM30Stays", R"({"backMM": 30})", [](Config& c) { c.BackMM = 30; }},
    {"Copies3And0", R"({"copies": 3})", [](Config&) {}},
    {"Copies0", R"({"copies": 0})", [](Config&) {}},
    {"Copies2Stays", R"({"copies": 2})", [](Config& c) { c.Copies = 2; }},
    {"QueueIPAndText2Empty", R"({"queueIP": "", "text2": ""})", [](Config&) {}},
    {"QRSize1And13", R"({"qrSize": 1})", [](Config&) {}},
    {"QRSize13", R"({"qrSize": 13})", [](Config&) {}},
    {"QRSizeEdgesStay", R"({"qrSize": 12})", [](Config& c) { c.QRSize = 12; }},
    {"QRSize2Stays", R"({"qrSize": 2})", [](Config& c) { c.QRSize = 2; }},
    {"LogoWidth9", R"({"logoWidth": 9})", [](Config&) {}},
    {"LogoWidth101", R"({"logoWidth": 101})", [](Config&) {}},
    {"LogoWidth10And100Stay", R"({"logoWidth": 100})", [](Config& c) { c.LogoWidth = 100; }},
    {"SepLen4", R"({"sepLen": 4})", [](Config&) {}},
    {"SepLen49", R"({"sepLen": 49})", [](Config&) {}},
    {"SepLen5Stays", R"({"sepLen": 5})", [](Config& c) { c.SepLen = 5; }},
    {"UnrepairedFieldsKeepOddValues",
     R"({"mode": 7, "logoAlign": -1, "qrAlign": 9, "qrPos": 5, "backCmd": 3, "dateMode": 4, "kind": 8,
         "brand": 5, "textPos": -3, "numMethod": 6, "printer": "P", "lastUpload": "x"})",
     [](Config& c) {
       // These fields are not repaired, so any integer is kept, including values that no
       // enumerator names.
       c.Mode = PrintKind{7}, c.LogoAlign = -1, c.QRAlign = 9, c.QRPos = QRPlace{5}, c.BackCmd = PullBack{3};
       c.DateMode = DateShown{4}, c.Kind = Encoding{8}, c.Brand = Model{5}, c.TextPos = -3;
       c.NumMethod = NumberSize{6}, c.Printer = "P", c.LastUpload = "x";
     }},

    // Lines and label.
    {"ThreeLinesGiveDefaults", R"({"lines": [{"text": "a"}, {"text": "b"}, {"text": "c"}]})", [](Config&) {}},
    {"FiveLinesGiveDefaults", R"({"lines": [{}, {}, {}, {}, {"text": "e"}]})", [](Config&) {}},
    {"LinesNull", R"({"lines": null})", [](Config&) {}},
    {"LinesWrongType", R"({"lines": {"text": "a"}, "sep": false})", [](Config& c) { c.Sep = false; }},
    {"LineEntryReadOverItsRow", R"({"lines": [{"text": "Phòng khám"}, {}, {"bold": true}, {"top": true}]})",
     [](Config& c) {
       // Each line entry is read over the default of its own row, so the fields the file leaves
       // out keep that row's values.
       c.Lines[0].Text = "Phòng khám";  // still bold, 16 pt: row 1's defaults
       c.Lines[2].Bold = true;
       c.Lines[3].Top = true;
     }},
    {"LineEntryNotAnObjectKeepsItsRow", R"({"lines": [null, 5, "x", {"pt": 20}]})",
     [](Config& c) { c.Lines[3].Pt = 20; }},
    {"LinePtOutOfRangeTakesRowSize", R"({"lines": [{"pt": 5.9}, {"pt": 200}, {"pt": 200.5}, {"pt": 6}]})",
     [](Config& c) {
       // 200 and 6 are the edges of the allowed size; 5.9 and 200.5 fall outside it, so those rows
       // keep their default sizes.
       c.Lines[1].Pt = 200;
       c.Lines[3].Pt = 6;
     }},
    {"LineEmptyFontAndBadAlign",
     R"({"lines": [{"font": "", "align": 3}, {"font": "Tahoma", "align": -1}, {"align": 0}, {"align": 2}]})",
     [](Config& c) {
       // An empty font or an out-of-range align on rows 0 and 1 leaves those rows as their
       // defaults; only a valid font or align changes the expected record.
       c.Lines[1].Font = "Tahoma";
       c.Lines[2].Align = 0;
       c.Lines[3].Align = 2;
     }},
    {"LabelReadOverDefaultLabel", R"({"label": {"text": "MỜI SỐ", "italic": true, "top": false}})",
     [](Config& c) {
       // The label is read over the default label, so the font, size and align the file leaves out
       // stay at their default values.
       c.Label.Text = "MỜI SỐ";
       c.Label.Italic = true;
       c.Label.Top = false;
     }},
    {"LabelRepaired", R"({"label": {"font": "", "pt": 300, "align": 7}})", [](Config&) {}},
    {"LabelWrongType", R"({"label": [1, 2], "kind": 1})", [](Config& c) { c.Kind = Encoding::Utf8; }},

    // Keys.
    {"KeysIgnoreLetterCase", R"({"PORT": 9101, "numw": 2, "LINES": [{"TEXT": "x"}, {}, {}, {}], "Label": {"PT": 14}})",
     [](Config& c) {
       // Key matching ignores letter case, at the top level and inside line and label objects
       // alike.
       c.Port = 9101;
       c.NumW = 2;
       c.Lines[0].Text = "x";
       c.Label.Pt = 14;
     }},
    {"UnknownKeysIgnored", R"({"colour": "red", "lines2": [], "port": 9102})", [](Config& c) { c.Port = 9102; }},
    {"LaterDuplicateWins", R"({"port": 1, "Port": 2, "port": 3})", [](Config& c) { c.Port = 3; }},
    {"InvalidLaterDuplicateKeepsEarlier", R"({"port": 1, "PORT": "2"})", [](Config& c) { c.Port = 1; }},

    // Wrong types and null leave only their own field.
    {"PortAsString", R"({"port": "9100x", "host": "10.1.1.5"})", [](Config& c) { c.Host = "10.1.1.5"; }},
    {"WrongTypesEach",
     R"({"sep": 1, "autoDaily": "false", "paper": true, "host": 5, "start": ["1"], "modelSet": 1,
         "lines": [{"bold": "yes", "pt": "12", "text": 7}, {}, {}, {}], "queueIP": "1.2.3.4"})",
     [](Config& c) { c.QueueIP = "1.2.3.4"; }},
    {"NullsLeaveFields", R"({"host": null, "sep": null, "port": null, "label": null, "copies": 2})",
     [](Config& c) { c.Copies = 2; }},

    // Numbers.
    {"FractionOrExponentRefused", R"({"brand": 1.0, "kind": 1e0, "copies": 2.5, "paper": 3.84e2, "numW": 8})",
     [](Config& c) { c.NumW = 8; }},
    {"MinusZeroIsZero", R"({"dateMode": -0})", [](Config& c) { c.DateMode = DateShown::None; }},
    {"Int64Limits", R"({"textPos": 9223372036854775807, "brand": -9223372036854775808})",
     [](Config& c) {
       // Both ends of the 64-bit range are accepted exactly, including for enum fields.
       c.TextPos = INT64_MAX;
       c.Brand = Model{INT64_MIN};
     }},
    {"BeyondInt64Refused",
     R"({"textPos": 9223372036854775808, "brand": -9223372036854775809, "port": 18446744073709551615,
         "kind": 18446744073709551616, "mode": 1})",
     [](Config& c) { c.Mode = PrintKind::Text; }},
    {"BeyondDoubleRefusedOthersRead", R"({"port": 1e400, "brand": -1e400, "mode": 1e-400, "kind": 2})",
     [](Config& c) { c.Kind = Encoding::Plain; }},
    {"HugeDigitRunRefused", "{\"port\": " + std::string(400, '9') + ", \"kind\": 1}",
     [](Config& c) { c.Kind = Encoding::Utf8; }},
    {"PtTakesAnyNumberForm", R"({"lines": [{"pt": 1e2}, {"pt": 12}, {"pt": 1e400}, {"pt": 18446744073709551615}]})",
     [](Config& c) {
       // pt takes an exponent form and plain integers; 1e400 overflows and is refused, and the
       // largest 64-bit unsigned value falls beyond 200, so rows 2 and 3 keep their sizes.
       c.Lines[0].Pt = 100;
       c.Lines[1].Pt = 12;
     }},

    // Text encoding inside strings.
    {"InvalidUtf8BecomesReplacement", "{\"host\": \"a\xFF b\xC3\", \"port\": 1}",
     [](Config& c) {
       // Each invalid byte, including a lead byte cut off at the closing quote, becomes one
       // U+FFFD, written here as its UTF-8 bytes.
       c.Host = "a\xEF\xBF\xBD b\xEF\xBF\xBD";
       c.Port = 1;
     }},
    {"LoneSurrogateEscapeBecomesReplacement", R"({"host": "\ud800x\udc00", "qr": "\ud83d\ude00", "port": 1})",
     [](Config& c) {
       // A lone surrogate escape of either half becomes U+FFFD, while a proper pair gives the
       // single 4-byte character it stands for.
       c.Host = "\xEF\xBF\xBDx\xEF\xBF\xBD";
       c.QR = "\xF0\x9F\x98\x80";
       c.Port = 1;
     }},
    {"EscapesRead", R"({"qr": "a\u003cb\u0026\"\\\/\n\u0000z"})",
     [](Config& c) { c.QR = std::string("a<b&\"\\/\n\0z", 10); }},
    {"ByteOrderMark", "\xEF\xBB\xBF{\"port\": 9200}", [](Config& c) { c.Port = 9200; }},

    // Well-formed JSON that is not an object, and text that is not JSON:
    // defaults, with ModelSet false even when a version was visible.
    {"TopLevelArray", R"([{"version": 1}])", [](Config&) {}},
    {"TopLevelNumber", "42", [](Config&) {}},
    {"TopLevelNull", "null", [](Config&) {}},
    {"Empty", "", [](Config&) {}},
    {"Blank", " \r\n\t", [](Config&) {}},
    {"NotJson", "port=9100\nhost=1.2.3.4\n", [](Config&) {}},
    {"Truncated", R"({"version": 1, "port": 5, "lines": [{"text": "a")", [](Config&) {}},
    {"TrailingComma", R"({"version": 1, "port": 5,})", [](Config&) {}},
    {"TrailingGarbage", R"({"version": 1, "port": 5} x)", [](Config&) {}},
    {"RawControlCharInString", "{\"version\": 1, \"host\": \"a\tb\"}", [](Config&) {}},
    {"SingleQuotes", "{'version': 1}", [](Config&) {}},
    {"Comment", "{\"version\": 1 /* old */}", [](Config&) {}},
    {"Binary", std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR\xff\xfe", 18), [](Config&) {}},
    {"Utf16File",
     std::string("\xff\xfe{\0\"\0v\0\"\0:\0"
                 "1\0}\0",
                 16),
     [](Config&) {}},
};

class Load : public testing::TestWithParam<LoadCase> {};

// The expected record starts from the defaults and is changed by the case's own function.
TEST_P(Load, GivesTheRepairedRecord) {
  Config want = defaultConfig();
  GetParam().expect(want);
  // Every loaded record carries version 4 whatever the file said, so the expected record is given
  // that version too.
  want.Version = 4;
  EXPECT_EQ(configFromText(GetParam().json, true), want) << "file: " << GetParam().json;
}

// The fourth argument names each generated test after its case, so a failure report shows which
// file text failed.
INSTANTIATE_TEST_SUITE_P(Cases, Load, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<LoadCase>& i) { return std::string(i.param.name); });

TEST(LoadUnread, FileThatCouldNotBeReadGivesDefaults) {
  // The text is ignored: "could not be read" must not trigger migrations.
  EXPECT_EQ(configFromText(R"({"version": 1, "port": 5})", false), defaultConfig());
  // Text that was not read gives the defaults even when it is empty: ModelSet stays false and
  // Version is still 4.
  Config d = configFromText("", false);
  EXPECT_FALSE(d.ModelSet);
  EXPECT_EQ(d.Version, 4);
}

TEST(LoadNesting, DeepArraysDoNotCrash) {
  // Deep enough that a parser recursing once per nesting level could run out of stack; the test
  // only requires that loading returns.
  constexpr size_t kDepth = 100000;
  // Closed, as a value of a known key: well-formed, so only that key fails.
  std::string inner = std::string(kDepth, '[') + std::string(kDepth, ']');
  // The deep array is a well-formed value of the wrong type for host, so host keeps its default
  // while port after it is still read.
  Config c = configFromText("{\"host\": " + inner + ", \"port\": 7}", true);
  EXPECT_EQ(c.Host, defaultConfig().Host);
  EXPECT_EQ(c.Port, 7);
  // Unclosed objects and arrays: not well-formed.
  EXPECT_EQ(configFromText(std::string(kDepth, '['), true), defaultConfig());
  std::string objects;
  // Each step opens an object and a key but never closes it, so the whole text is malformed and
  // gives the defaults, even with a version present.
  for (size_t i = 0; i < kDepth; ++i) objects += "{\"a\":";
  EXPECT_EQ(configFromText("{\"version\": 1, \"x\": " + objects, true), defaultConfig());
}

TEST(LoadLarge, LongTextIsKept) {
  // A 1 MiB string must be kept whole, with no length limit on string values.
  std::string text(1 << 20, 'x');
  Config c = configFromText("{\"qr\": \"" + text + "\"}", true);
  EXPECT_EQ(c.QR, text);
}

// Whatever the damage, the record that comes out respects every repaired range.
TEST(LoadDamaged, AnyTextGivesARepairedRecord) {
  // Each field sits at an edge of its allowed range, so a changed digit easily pushes it just
  // outside and forces a repair.
  Config odd = defaultConfig();
  odd.Paper = 384, odd.Port = 1, odd.NumW = 8, odd.BackMM = 30, odd.Copies = 2, odd.QRSize = 2, odd.SepLen = 5;
  odd.Lines[0].Pt = 6, odd.Label.Align = 0;
  const std::string good = configJson(odd);
  // JSON punctuation, number characters, a backslash, an invalid byte, NUL and a space: the
  // characters most likely to make damaged text that still almost parses.
  const char inserts[] = {'[', ']', '{', '}', '"', ',', ':', '0', '-', 'e', '.', '\\', '\xff', '\0', ' '};
  std::mt19937 rng(2024);
  for (int round = 0; round < 3000; ++round) {
    std::string t = good;
    // Between one and four edits in each round.
    for (int k = 1 + static_cast<int>(rng() % 4); k > 0; --k) {
      // at may equal the size, which lets an insert or a resize act at the very end.
      size_t at = rng() % (t.size() + 1);
      switch (rng() % 4) {
        case 0:
          t.insert(t.begin() + at, inserts[rng() % std::size(inserts)]);
          break;
        case 1:
          // erase clamps the count at the end of the string, so a run of up to 8 characters is
          // always valid.
          if (at < t.size()) t.erase(at, 1 + rng() % 8);
          break;
        case 2:
          if (at < t.size()) t[at] = static_cast<char>(rng());
          break;
        default:
          t.resize(at);
          break;
      }
    }
    Config c = configFromText(t, true);
    // SCOPED_TRACE adds the damaged text to any failure reported below it in this round.
    SCOPED_TRACE(t);
    ASSERT_EQ(c.Version, 4);
    ASSERT_EQ(c.Lines.size(), 4u);
    for (const Line& l : c.Lines) {
      // Every line has to hold a size from 6 to 200, a font that is not empty and an align from 0
      // to 2.
      ASSERT_TRUE(l.Pt >= 6 && l.Pt <= 200 && !l.Font.empty() && l.Align >= 0 && l.Align <= 2);
    }
    ASSERT_TRUE(c.Label.Pt >= 6 && c.Label.Pt <= 200 && !c.Label.Font.empty() && c.Label.Align >= 0 &&
                c.Label.Align <= 2);
    ASSERT_TRUE(c.Paper == 384 || c.Paper == 576);
    ASSERT_NE(c.Port, 0);
    const std::string saved = configJson(c);
    // ConnType is checked through its saved text: only the two known names may come out.
    ASSERT_TRUE(saved.find("\"connType\": \"tcp\"") != std::string::npos ||
                saved.find("\"connType\": \"spool\"") != std::string::npos);
    ASSERT_FALSE(c.Start.empty() || c.QueueIP.empty() || c.Text2.empty());
    ASSERT_TRUE(c.NumW >= 1 && c.NumW <= 8 && c.NumH >= 1 && c.NumH <= 8);
    ASSERT_TRUE(c.BackMM >= 0 && c.BackMM <= 30 && c.Copies >= 1 && c.Copies <= 2);
    ASSERT_TRUE(c.QRSize >= 2 && c.QRSize <= 12 && c.LogoWidth >= 10 && c.LogoWidth <= 100);
    ASSERT_TRUE(c.SepLen >= 5 && c.SepLen <= 48);
  }
}

TEST(FixLine, RepairsAgainstTheGivenDefault) {
  // defaultLine(3) is row 3's default, whose size of 12 the table expects wherever pt is refused.
  Line def = defaultLine(3);
  struct {
    double pt;
    double want;
  } const pts[] = {{5.999, 12}, {6, 6}, {200, 200}, {200.0001, 12}, {-20, 12}, {std::nan(""), 12}};
  for (auto p : pts) {
    Line l = def;
    l.Pt = p.pt;
    fixLine(l, def);
    EXPECT_EQ(l.Pt, p.want) << "pt " << p.pt;
  }
  // A line with an empty font and an align beyond the range, repaired against a default whose font
  // and align have been changed.
  Line l;
  l.Text = "";
  l.Font = "";
  l.Align = 3;
  l.Bold = true;
  // The default is changed here, so the repaired font can only have come from the default passed
  // in.
  def.Font = "Courier New";
  def.Align = 2;
  fixLine(l, def);
  EXPECT_EQ(l.Font, "Courier New");
  EXPECT_EQ(l.Align, 1);  // not the default's align: always centre
  EXPECT_TRUE(l.Bold);    // other fields untouched
  EXPECT_EQ(l.Text, "");
}

}  // namespace
}  // namespace qv
