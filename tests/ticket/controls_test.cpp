// Control characters and decomposed letters in the texts of a settings file,
// which a pasted text or a hand-edited file can hold although the window
// cannot type them. Printer text is text only: a line holding GS V 1 cut
// every ticket in the middle, and a label holding the vendor command
// 1F 1B 16 0F switched the printer's numbering off when it was printed.
// Decomposed letters ("e" + U+0302 + U+0323) must print and draw as the
// precomposed ones.
#include <gtest/gtest.h>

#include <string>

#include "base/hex.h"
#include "fixtures.h"
#include "layout/preview.h"
#include "settings/config.h"
#include "ticket/kind_test.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

using testing_ticket::kNow;
using testing_ticket::stepsText;

struct Controls {
  const char* name;
  std::string seq;
  bool blank;  // white space as well: it still separates words where drawn
};

std::string everyOtherControl() {
  std::string s;
  for (int c = 1; c < 0x20; ++c)
    if (c < '\t' || c > '\r') s += static_cast<char>(c);
  return s + '\x7F';
}

const Controls kControls[] = {
    {"CutPaper", "\x1D" "V1", false},
    {"NumberingOff", "\x1F\x1B\x16\x0F", false},
    {"Initialise", "\x1B@", false},
    {"Delete", "\x7F", false},
    {"Nul", std::string(1, '\0'), false},
    {"EveryOtherControl", everyOtherControl(), false},
    {"Tab", "\t", true},
    {"LineFeed", "\r\n", true},
};

constexpr Encoding kEncodings[] = {Encoding::Cp1258, Encoding::Utf8, Encoding::Plain};

// Every text the printer gets, with x inside it: a top and a bottom line,
// the label, the QR text and Model Sira's text.
Config ticket(const std::string& x, Model brand, PrintKind mode, Encoding kind) {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Brand = brand;
  c.Mode = mode;
  c.Kind = kind;
  c.Lines[0].Text = "Phòng" + x + " 1";
  c.Lines[2].Text = x + "Quầy 2";
  c.Label.Text = "SỐ" + x + " THỨ TỰ";
  c.QR = " https://q.vn/" + x + "a ";
  c.Text2 = "SỐ" + x + " THỨ TỰ";
  return c;
}

std::string jobs(const Config& c) {
  std::string out;
  for (bool test : {false, true}) {
    const Result<Steps> steps = buildUpload(c, kNow, test);
    out += steps ? stepsText(*steps) : "error " + steps.error().msg;
    out += "\n";
  }
  return out + stepsText(buildKindTest(c, kNow));
}

bool samePicture(const Config& a, const Config& b) {
  const Preview p = renderPreview(a, kNow), q = renderPreview(b, kNow);
  return p.ticket.W == q.ticket.W && p.ticket.H == q.ticket.H && p.ticket.Pix == q.ticket.Pix &&
         p.message == q.message;
}

// The characters of x that are not C0 controls or DEL ("V1" of GS V 1).
std::string visible(std::string x) {
  std::erase_if(x, [](char ch) { return static_cast<unsigned char>(ch) < 0x20 || ch == 0x7F; });
  return x;
}

class ControlsInText : public testing::TestWithParam<Controls> {};

// Every job of Model Pelo's printer text and of Model Sira sends byte for
// byte what the same settings without the control characters send, and the
// preview shows that.
TEST_P(ControlsInText, PrinterTextIsSentWithout) {
  const std::string& x = GetParam().seq;
  for (Model brand : {Model::Pelo, Model::Sira})
    for (Encoding kind : kEncodings) {
      const Config dirty = ticket(x, brand, PrintKind::Text, kind),
                   clean = ticket(visible(x), brand, PrintKind::Text, kind);
      EXPECT_EQ(jobs(dirty), jobs(clean)) << "brand " << brand << " kind " << kind;
      EXPECT_TRUE(samePicture(dirty, clean)) << "brand " << brand << " kind " << kind;
    }
}

// What the image kind draws (Model Pelo and Model Tuvo) leaves them out too.
// A QR code drawn as an image is data and keeps them, so it is left empty.
TEST_P(ControlsInText, ImageKindDrawsWithout) {
  if (GetParam().blank) GTEST_SKIP() << "white space separates the words it stands between";
  const std::string& x = GetParam().seq;
  for (Model brand : {Model::Pelo, Model::Tuvo}) {
    Config dirty = ticket(x, brand, PrintKind::Image, Encoding::Cp1258);
    Config clean = ticket(visible(x), brand, PrintKind::Image, Encoding::Cp1258);
    dirty.QR = clean.QR = "";
    EXPECT_EQ(jobs(dirty), jobs(clean)) << "brand " << brand;
    EXPECT_TRUE(samePicture(dirty, clean)) << "brand " << brand;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, ControlsInText, testing::ValuesIn(kControls),
                         [](const testing::TestParamInfo<Controls>& i) { return std::string(i.param.name); });

// A ticket whose texts are decomposed prints and draws exactly like the same
// ticket written with precomposed letters, in every model, kind and encoding.
TEST(DecomposedText, PrintsAndDrawsAsComposed) {
  const auto spelled = [](bool decomposed, Model brand, PrintKind mode, Encoding kind) {
    Config c = ticket("", brand, mode, kind);
    const std::string viet = decomposed ? "Vie\u0302\u0323t Nam \u01A1\u0300 D\u0323" : "Việt Nam ờ Ḍ";
    c.Lines[0].Text = viet;
    c.Lines[2].Text = viet;
    c.Label.Text = viet;
    c.Text2 = viet;
    return c;
  };
  for (Model brand : {Model::Pelo, Model::Sira, Model::Tuvo})
    for (PrintKind mode : {PrintKind::Image, PrintKind::Text})
      for (Encoding kind : kEncodings) {
        const Config a = spelled(true, brand, mode, kind), b = spelled(false, brand, mode, kind);
        EXPECT_EQ(jobs(a), jobs(b)) << brand << " " << mode << " " << kind;
        EXPECT_TRUE(samePicture(a, b)) << brand << " " << mode << " " << kind;
      }
}

}  // namespace
}  // namespace qv
