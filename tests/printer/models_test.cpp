// The three models as this system programs them: the programmes of the
// ticket library sent step by step (each step its own stream, as over the
// link), then FEED.
#include <gtest/gtest.h>

#include <string>

#include "choice_names.h"
#include "helpers.h"
#include "link/link.h"
#include "printer.h"
#include "settings/config.h"
#include "text/vn.h"
#include "ticket/pelo.h"
#include "ticket/programmes.h"
#include "ticket/sira.h"

namespace qv::printer {
namespace {

using testing::at;
using testing::entries;
using testing::hx;
using testing::send;
using testing::texts;

// The time every upload is built with, and the clock a Fixture starts from.
const LocalTime kUpload = at(2025, 3, 5, 9, 7);

// Every step as its own stream; the reports of those that stored anything.
std::vector<std::string> run(Printer& p, const Steps& steps) {
  // Each step goes through its own session, so whatever the printer learns must persist in Printer
  // between sessions, as over the link. The stored lines of all reports are gathered in step
  // order.
  std::vector<std::string> stored;
  for (const step& s : steps) {
    const SessionReport r = send(p, s.data);
    stored.insert(stored.end(), r.stored.begin(), r.stored.end());
  }
  return stored;
}

// DateMode Date puts a date line on the ticket, and QR gives the Pelo slip its qr entry. The
// brand, print kind and encoding are left to each test.
Config settings(Model brand, PrintKind mode, Encoding kind) {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Brand = brand;
  c.Mode = mode;
  c.Kind = kind;
  c.DateMode = DateShown::Date;
  c.QR = "https://example.com/q";
  return c;
}

// A printer whose clock shows the given day.
struct Fixture {
  LocalTime now = kUpload;
  Options o;
  // The lambda holds this, so setting now later moves the printer's clock. A Fixture must outlive
  // its Printer and must not be copied or moved, or the clock would read a dead or stale object.
  Fixture() {
    o.clock = [this] { return now; };
  }
};

// The numbers FEED printed, one a line.
std::string numbers(const std::vector<Slip>& slips) {
  std::string out;
  for (const Slip& s : slips) out += s.number + "\n";
  return out;
}

// Each encoding gets a fresh printer. Two FEEDs number 001 and 002, and the second slip is checked
// whole.
TEST(Models, PeloPrinterTextNumbersFromTheStartWithTheOperatorsLines) {
  for (Encoding kind : {Encoding::Cp1258, Encoding::Utf8, Encoding::Plain}) {
    SCOPED_TRACE(::testing::Message() << kind);
    Fixture f;
    Printer p(f.o);
    const Config c = settings(Model::Pelo, PrintKind::Text, kind);
    run(p, buildUpload(c, kUpload, false).value());
    EXPECT_EQ(p.stored().model, Model::Pelo);
    EXPECT_TRUE(p.stored().numbering);
    p.feed();
    p.feed();
    const auto slips = p.takeSlips();
    ASSERT_EQ(slips.size(), 2u);
    EXPECT_EQ(numbers(slips), "001\n002\n");
    // What was typed, as it would read on paper in the table chosen.
    const auto shown = [&](const std::string& s) { return kind == Encoding::Plain ? encodeVN(s, Encoding::Plain) : s; };
    // The ticket is two header lines, a rule of 40 dashes, the label, the number, the date line,
    // another rule and two footer lines.
    const std::string expected = shown(c.Lines[0].Text) + "\n" + shown(c.Lines[1].Text) + "\n" + std::string(40, '-') +
                                 "\n" + shown(c.Label.Text) + "\n002\n" + shown("Ngày 05/03/2025") + "\n" +
                                 std::string(40, '-') + "\n" + shown(c.Lines[2].Text) + "\n" + shown(c.Lines[3].Text) +
                                 "\n";
    EXPECT_EQ(texts(slips[1]), expected);
    EXPECT_NE(entries(slips[1]).find("qr 6 at "), std::string::npos);
    EXPECT_NE(entries(slips[1]).find(" | https://example.com/q\n"), std::string::npos);
  }
}

struct Digits {
  const char* start;
  const char* numbers;
};

// The number keeps the start's digit count and grows past it only when it must. 0999 goes to 1000
// at four digits, 999 widens to 1000, and the non-digit prefix of A-009 is not printed.
const Digits kDigits[] = {
    {"001", "001\n002\n"},
    {"A-009", "009\n010\n"},
    {"0999", "0999\n1000\n"},
    {"999", "999\n1000\n"},
};

class PeloDigits : public ::testing::TestWithParam<Digits> {};

TEST_P(PeloDigits, CountOnKeepingTheDigitCount) {
  Printer p;
  Config c = settings(Model::Pelo, PrintKind::Text, Encoding::Plain);
  c.Start = GetParam().start;
  run(p, buildUpload(c, kUpload, false).value());
  p.feed();
  p.feed();
  EXPECT_EQ(numbers(p.takeSlips()), GetParam().numbers);
}

INSTANTIATE_TEST_SUITE_P(Models, PeloDigits, ::testing::ValuesIn(kDigits));

TEST(Models, SiraPrintsItsCopiesAndItsClockRunsOn) {
  Fixture f;
  Printer p(f.o);
  Config c = settings(Model::Sira, PrintKind::Text, Encoding::Cp1258);
  c.Start = "7";
  // With two copies each FEED yields two slips with one number, so two FEEDs give 007 twice, then
  // 008 twice.
  c.Copies = 2;
  // The queue address ends up in the stored state as four bytes.
  c.QueueIP = "10.0.0.5";
  run(p, buildUpload(c, kUpload, false).value());
  EXPECT_EQ(activeTable(p.stored()), Table::Cp1258);
  EXPECT_EQ(p.stored().sira.ip, (std::array<std::uint8_t, 4>{10, 0, 0, 5}));
  // The date line follows the printer's clock at FEED time, not the upload time.
  f.now = at(2025, 3, 7);  // two days later
  p.feed();
  p.feed();
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 4u);
  EXPECT_EQ(numbers(slips), "007\n007\n008\n008\n");
  EXPECT_EQ(texts(slips[3]), "SỐ THỨ TỰ CỦA BẠN\n008\n07/03/2025\n");
  EXPECT_NE(entries(slips[3]).find("text centre 4x4 bold | 008"), std::string::npos);
}

TEST(Models, TuvoFillsItsTemplateWithCounterAndDate) {
  Fixture f;
  Printer p(f.o);
  Config c = settings(Model::Tuvo, PrintKind::Text, Encoding::Cp1258);
  c.Start = "100";
  c.Copies = 2;
  run(p, buildUpload(c, kUpload, false).value());
  // The stored counter is one below the start (99 here), and FEED prints the next value, 100, in
  // both copies.
  EXPECT_EQ(p.stored().tuvo.counter, 99);
  EXPECT_EQ(p.stored().images.size(), 2u);
  f.now = at(2025, 3, 31);
  p.feed();
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 2u);
  EXPECT_EQ(numbers(slips), "100\n100\n");
  const std::string e = entries(slips[0]);
  // The entries open with the number and the first image. Its height in dots is eight times the
  // stored y, since one image unit down is eight rows.
  EXPECT_EQ(e.substr(0, e.find(" at ")), "number 100\nimage 1 576x" + std::to_string(8 * p.stored().images[0].y));
  EXPECT_EQ(texts(slips[0]), "100\n31/03/2025\n");
  EXPECT_NE(e.find("image 2 576x"), std::string::npos);
}

// The numbering-mode-off block of each model stops FEED from printing;
// the other model's block does not.
TEST(Models, NumberingOffStopsTheNumbering) {
  // wrongBlock sends the Pelo off steps to a Tuvo printer, which must keep numbering and print one
  // slip. Each model's own block turns numbering off, and FEED then only feeds paper.
  struct Case {
    Model brand;
    bool wrongBlock;
    bool prints;
  } cases[] = {
      {Model::Pelo, false, false}, {Model::Sira, false, false}, {Model::Tuvo, false, false}, {Model::Tuvo, true, true}};
  for (const Case& k : cases) {
    SCOPED_TRACE(::testing::Message() << k.brand << (k.wrongBlock ? " with the other block" : ""));
    Printer p;
    Config c = settings(k.brand, PrintKind::Text, Encoding::Plain);
    run(p, buildUpload(c, kUpload, false).value());
    Config off = c;
    if (k.wrongBlock) off.Brand = Model::Pelo;
    run(p, queueOffSteps(off));
    EXPECT_EQ(p.stored().numbering, k.prints);
    const std::string log = p.feed();
    EXPECT_EQ(p.takeSlips().size(), k.prints ? 1u : 0u) << log;
    if (!k.prints) {
      EXPECT_EQ(log, "FEED: numbering mode is off - paper fed");
    }
  }
}

TEST(Models, TestPrintsAndTheEncodingTestPrintAtOnce) {
  Printer p;
  Config c = settings(Model::Pelo, PrintKind::Text, Encoding::Cp1258);
  c.Start = "015";
  // The true flag makes a test print: one slip showing the start number at once, with numbering
  // left off.
  run(p, buildUpload(c, kUpload, true).value());
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_NE(texts(slips[0]).find("\n015\n"), std::string::npos);
  EXPECT_FALSE(p.stored().numbering);

  run(p, buildKindTest(c, kUpload));
  slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 3u);
  // The three slips come in the order plain, code page 1258, UTF-8, each opening with its header.
  const char* headers[] = {"=== KIEU 3: KHONG DAU ===", "=== KIEU 1: CP1258 ===", "=== KIEU 2: UTF-8 ==="};
  const Encoding kinds[] = {Encoding::Plain, Encoding::Cp1258, Encoding::Utf8};
  for (int i = 0; i < 3; ++i) {
    const std::string t = texts(slips[i]);
    EXPECT_EQ(t.substr(0, t.find('\n')), headers[i]);
    // Slips read back as UTF-8 text, so the code page 1258 and UTF-8 slips show the lines as
    // typed, and only the plain slip shows them stripped.
    const Encoding shown = kinds[i] == Encoding::Plain ? Encoding::Plain : Encoding::Utf8;
    EXPECT_NE(t.find(encodeVN(c.Lines[0].Text, shown)), std::string::npos) << t;
    EXPECT_NE(t.find(encodeVN("Ngày 05/03/2025", shown)), std::string::npos) << t;
  }
  // The configured code page 1258 is set again at the end.
  EXPECT_EQ(activeTable(p.stored()), Table::Cp1258);
}

// The stored parts are played back without obeying programme commands in
// them: a Model Sira text holding the numbering-off block prints instead.
TEST(Models, StoredPartsCannotReprogrammeThePrinter) {
  Printer p;
  // Numbering stays on after FEED plays this stream, and the slip's transcript names the skipped
  // command by its bytes.
  Bytes prog = hx("1F 1B 16 0E 01 00 01 E9 07 03 05 00 00 00 00 04") + hx("1F 1B 16 0F");
  send(p, prog);
  p.feed();
  EXPECT_TRUE(p.stored().numbering);
  const auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_NE(entries(slips[0]).find("set-up or programme command inside a stored ticket skipped: 1F 1B 16 0F"),
            std::string::npos);
}

// A restarted printer, made from the state file's text, prints the very
// ticket the old one would have printed.
TEST(Models, StateFileCarriesTheNumberingAcrossARestart) {
  for (Model brand : {Model::Pelo, Model::Sira, Model::Tuvo}) {
    SCOPED_TRACE(::testing::Message() << brand);
    Fixture f;
    Printer before(f.o);
    // Each model is programmed for image tickets and prints 001 before its state is saved, so the
    // restored printer must go on from the stored number.
    run(before, buildUpload(settings(brand, PrintKind::Image, Encoding::Cp1258), kUpload, false).value());
    before.feed();
    before.takeSlips();
    // The JSON text must round-trip to a state equal to the live one.
    auto restored = storedFromJson(storedJson(before.stored()));
    ASSERT_TRUE(restored.has_value()) << restored.error().msg;
    EXPECT_EQ(*restored, before.stored());
    // Both printers read the one Fixture clock, so their date lines match, and with them their
    // entries and dots.
    Printer after(f.o, *restored);
    before.feed();
    after.feed();
    const auto a = before.takeSlips(), b = after.takeSlips();
    ASSERT_EQ(a.size(), 1u);
    ASSERT_EQ(b.size(), 1u);
    EXPECT_EQ(b[0].number, "002");
    EXPECT_EQ(a[0].entries, b[0].entries);
    EXPECT_EQ(a[0].paper.Bits, b[0].paper.Bits);
  }
}

}  // namespace
}  // namespace qv::printer
