// The saved file's exact text, and that what is written reads back.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <limits>
#include <random>
#include <string>

#include "base/utf8.h"
#include "settings/config.h"
#include "settings/json_text.h"

namespace qv {
namespace {

// QUORVAN_TEST_DATA is a macro naming the test data folder; binary mode keeps line ends as stored,
// so the byte-for-byte comparisons hold on Windows too; a missing file fails the test but still
// returns an empty string.
std::string dataFile(const char* name) {
  std::ifstream in(std::string(QUORVAN_TEST_DATA) + "/settings/" + name, std::ios::binary);
  EXPECT_TRUE(in) << name;
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Every kind of escape and number form the writer has to get right.
Config oddConfig() {
  Config c = defaultConfig();
  c.ConnType = Link::Tcp;
  // The embedded double quotes must come out escaped, and the non-ASCII letters must come out as
  // raw UTF-8.
  c.Printer = "XP-80C \"Quầy 1\"";
  c.Host = "10.0.0.7";
  // Loading keeps a negative port, so the writer has to produce the minus sign.
  c.Port = -1;
  c.Logo = "C:\\Logo\\a<b>&c.png";
  // Tab, newline, carriage return, low control bytes, DEL, slash, backspace and form feed each
  // need the exact escape form that escapes.json holds.
  c.Lines[0].Text = "A\tB\nC\r\x01\x1f\x7f/\b\f";
  c.Lines[0].Pt = 10.5;
  // Invalid UTF-8: a stray byte and a multibyte sequence cut short; after one load the test below
  // expects one replacement character for the stray byte and two for the cut sequence.
  c.Lines[1].Text = "bad \xff byte, cut \xe1\xbb";
  c.Lines[1].Font = "";
  c.Lines[1].Pt = 0.1;
  c.Lines[1].Bold = false;
  c.Lines[1].Italic = true;
  c.Lines[1].Align = 0;
  // 1e21 is the smallest value here that the number writer puts in exponent form, as "1e+21" in
  // the Numbers test.
  c.Lines[2].Pt = 1e21;
  c.Lines[2].Align = 2;
  c.Lines[3].Pt = 1.0 / 3;
  // Angle brackets and ampersands must never appear raw in the output, as the Strings test also
  // requires, so the writer escapes them.
  c.Label.Text = "</script> & <b>";
  c.Label.Font = "Times New Roman";
  c.Label.Pt = 12.25;
  c.Label.Italic = true;
  c.Label.Align = -3;
  c.Label.Top = false;
  c.Start = "0099";
  c.QR = "https://x.vn/?a=1&b=2";
  // Both ends of the 64-bit range have to be written exactly, with no conversion through double.
  c.BackMM = std::numeric_limits<std::int64_t>::min();
  c.TextPos = std::numeric_limits<std::int64_t>::max();
  // Ten bytes with an embedded NUL, which the length argument keeps inside the string.
  c.Text2 = std::string("\xF0\x9F\x98\x80 \0 end", 10);
  c.LastUpload = "2024-05-31";
  c.ModelSet = true;
  c.Brand = Model::Tuvo;
  return c;
}

TEST(Format, DefaultsByteForByte) { EXPECT_EQ(configJson(defaultConfig()), dataFile("defaults.json")); }

TEST(Format, EscapesAndNumbersByteForByte) { EXPECT_EQ(configJson(oddConfig()), dataFile("escapes.json")); }

TEST(Format, EmptyLinesWriteAnEmptyArrayThatLoadsAsDefaults) {
  Config c = defaultConfig();
  c.Lines.clear();
  std::string text = configJson(c);
  // An empty Lines vector is written as "[]" on a line of its own, and loading that gives the four
  // default lines back.
  EXPECT_NE(text.find("\"lines\": [],\n"), std::string::npos);
  // true tells configFromText that the text was really read; with false the text is ignored, as
  // the load tests show.
  EXPECT_EQ(configFromText(text, true), defaultConfig());
}

// A record an operator could have made: every field away from its default
// but inside what loading keeps.
Config operatorConfig() {
  Config c = defaultConfig();
  // The comma operator chains several assignments into one statement.
  c.ConnType = Link::Tcp, c.Printer = "EPSON TM-T82", c.Host = "printer.local", c.Port = 9101, c.Paper = 384;
  c.Mode = PrintKind::Text, c.Logo = "D:\\Ảnh\\logo.png", c.LogoWidth = 80, c.LogoAlign = 2;
  c.Lines[0] = {"BỆNH VIỆN ĐA KHOA", "Tahoma", 18.5, false, true, 0, false};
  c.Lines[3].Text = "";
  c.Label = {"MỜI", "Arial", 9, false, false, 2, true};
  // The spaces around the QR text must survive both saving and loading.
  c.Start = "A-100", c.NumW = 8, c.NumH = 1, c.QR = "  https://example.vn  ", c.QRSize = 12, c.QRAlign = 0;
  c.QRPos = QRPlace::Top, c.NumMethod = NumberSize::Factors, c.BackMM = 30, c.BackCmd = PullBack::EscE;
  c.DateMode = DateShown::None, c.Sep = false, c.SepLen = 48, c.AutoDaily = false, c.Kind = Encoding::Plain;
  c.LastUpload = "2025-01-02", c.ModelSet = true, c.Brand = Model::Sira, c.Copies = 2;
  c.TextPos = 3, c.QueueIP = "192.168.0.50", c.Text2 = "Xin chào";
  return c;
}

TEST(RoundTrip, ValidRecordsLoadBackUnchanged) {
  for (const Config& c : {defaultConfig(), operatorConfig()}) {
    EXPECT_EQ(configFromText(configJson(c), true), c) << configJson(c);
  }
}

// The choices the file may hold beyond their named values are written
// back as the numbers they were.
TEST(RoundTrip, UnnamedChoiceNumbersAreSavedAsRead) {
  // Numbers that no named choice stands for, including the largest 64-bit value for brand.
  const std::string odd = R"({"mode": -4, "qrPos": 9, "numMethod": 7, "backCmd": 2, "dateMode": 3, "kind": -1,
      "brand": 9223372036854775807})";
  const std::string saved = configJson(configFromText(odd, true));
  // Each value is looked for with its trailing comma, so it must be written as the same integer
  // and as a member followed by more.
  for (const char* kept : {R"("mode": -4,)", R"("qrPos": 9,)", R"("numMethod": 7,)", R"("backCmd": 2,)",
                           R"("dateMode": 3,)", R"("kind": -1,)", R"("brand": 9223372036854775807,)"})
    EXPECT_NE(saved.find(kept), std::string::npos) << kept << "\n" << saved;
}

TEST(RoundTrip, OddRecordSettlesAfterOneSave) {
  // The first save and load turn invalid bytes into replacement characters; after that the record
  // is a fixed point, which the last check shows.
  Config once = configFromText(configJson(oddConfig()), true);
  EXPECT_EQ(once.Lines[1].Text, "bad \xEF\xBF\xBD byte, cut \xEF\xBF\xBD\xEF\xBF\xBD");
  EXPECT_EQ(once.Text2, oddConfig().Text2);  // NUL survives as \u0000
  EXPECT_EQ(once.Logo, oddConfig().Logo);
  EXPECT_EQ(configFromText(configJson(once), true), once);
}

// The writer must give the shortest decimal that parses back to the same double: -0 keeps its
// sign, and 5e-324 and 1.7976931348623157e308 are the smallest subnormal and the largest finite
// double.
TEST(Numbers, ShortestFormThatReadsBack) {
  struct {
    double v;
    const char* text;
  } const cases[] = {
      {16, "16"},
      {10.5, "10.5"},
      {0.1, "0.1"},
      {6, "6"},
      {200, "200"},
      {-0.0, "-0"},
      {1e21, "1e+21"},
      {123456789.125, "123456789.125"},
      {1.0 / 3, "0.3333333333333333"},
      {5e-324, "5e-324"},
      {1.7976931348623157e308, "1.7976931348623157e+308"},
  };
  for (auto c : cases) {
    std::string out;
    appendJsonNumber(out, c.v);
    EXPECT_EQ(out, c.text);
    auto doc = parseJson(out);
    ASSERT_TRUE(doc && doc->is_number()) << out;
    // Exact equality with no tolerance, since the shortest form has to read back bit for bit.
    EXPECT_EQ(doc->get<double>(), c.v) << out;
  }
}

TEST(Numbers, NonFiniteIsWrittenAsNullAndLoadsAsTheRowSize) {
  Config c = defaultConfig();
  // Infinity and NaN have no JSON form, so both are written as null; on load a null pt is refused
  // and each row takes its default size, which makes the whole record equal to the defaults.
  c.Lines[0].Pt = std::numeric_limits<double>::infinity();
  c.Label.Pt = std::nan("");
  std::string text = configJson(c);
  EXPECT_NE(text.find("\"pt\": null"), std::string::npos);
  EXPECT_EQ(configFromText(text, true), defaultConfig());
}

TEST(Strings, AnyBytesGiveValidJsonThatReadsBackAsUtf8) {
  // A fixed seed, so any failure repeats with the same strings.
  std::mt19937 rng(12345);
  // Quotes, backslash, the characters that must be escaped, control bytes, valid multibyte
  // characters, invalid and cut sequences, a literal backslash-u text that has to stay text, and
  // the empty piece.
  const std::string pieces[] = {"\"",
                                "\\",
                                "<",
                                ">",
                                "&",
                                "\n",
                                "\x01",
                                "\x7f",
                                "ố",
                                "😀",
                                "\xff",
                                "\xc3",
                                "\xed\xa0\x80",
                                "\xe1\xbb",
                                "\xf4\x90\x80\x80",
                                "a",
                                "/",
                                "\\u0041",
                                ""};
  for (int round = 0; round < 300; ++round) {
    std::string s;
    // From 0 to 11 pieces in each round, so the empty string is tested too.
    int n = static_cast<int>(rng() % 12);
    for (int i = 0; i < n; ++i) s += pieces[rng() % std::size(pieces)];
    std::string json;
    appendJsonString(json, s);
    auto doc = parseJson(json);
    ASSERT_TRUE(doc && doc->is_string()) << json;
    // Expected: the text decoded with the program's UTF-8 rule.
    std::string want;
    // The expectation is built with the program's own UTF-8 decoder and encoder, separately from
    // the JSON writer under test.
    for (char32_t cp : codePoints(s)) appendUtf8(want, cp);
    EXPECT_EQ(doc->get<std::string>(), want) << json;
    EXPECT_EQ(json.find_first_of("<>&"), std::string::npos) << json;
  }
}

}  // namespace
}  // namespace qv
