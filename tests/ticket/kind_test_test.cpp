/*
 * Checks the encoding test print: how the Sira sample sentence is encoded in code page 1258 and
 * without diacritics, and which steps buildKindTest returns for each model and configured
 * encoding. For Sira the result is two setup steps and one print step that holds two sections. For
 * Pelo and Tuvo there are three sections, each built by kindSection. Every section after the first
 * is preceded by the cmdMode setup of its own encoding, and the setup for the configured kind
 * comes last. Each section is compared against textParts, so it carries the same ticket text the
 * real programme would build.
 */
#include "ticket/kind_test.h"

#include <gtest/gtest.h>

#include "fixtures.h"
#include "text/vn.h"
#include "ticket/pelo.h"
#include "ticket/programmes.h"
#include "ticket/text_body.h"

namespace qv {
namespace {

using std::chrono::milliseconds;
using testing_ticket::blankConfig;
using testing_ticket::hx;
using testing_ticket::kNow;
using testing_ticket::stepsText;
using testing_ticket::textConfig;
using enum Encoding;

TEST(KindTest, SiraSampleInBothEncodings) {
  // Pinning both lengths makes any edit of the sample or of the code page table fail here, before
  // the hex checks.
  EXPECT_EQ(siraSample.size(), 79u);
  const Bytes k0 = encodeVN(siraSample, Cp1258);
  EXPECT_EQ(k0.size(), 55u);
  // The en dash is the code page's byte 96, and a hyphen without diacritics.
  EXPECT_TRUE(toHex(k0).starts_with("53f4ec207468fdec")) << toHex(k0);
  // The middle bytes are searched for, not read at a fixed offset, so only their order around the
  // dash is pinned.
  EXPECT_NE(toHex(k0).find("6e209620e3e2f0"), std::string::npos) << toHex(k0);
  EXPECT_TRUE(toHex(k0).ends_with("ddecddf20d0a")) << toHex(k0);
  // Every byte of the plain form is ASCII, so it can be compared as an ordinary string.
  EXPECT_EQ(encodeVN(siraSample, Plain), "So thu tu cua ban - aadeoou AAEEOOOOUU\r\n");
}

TEST(KindTest, SiraSteps) {
  Config c = textConfig(Plain);
  c.Brand = Model::Sira;
  // Even with the kind set to Plain, the Sira kind test carries the two 700 ms setup steps. Sira's
  // own upload drops them for Plain.
  const Steps steps = buildKindTest(c, kNow);
  ASSERT_EQ(steps.size(), 3u);
  EXPECT_EQ(stepsText(Steps(steps.begin(), steps.begin() + 2)), "700 1b4e0300\n700 1f1b1fff150a\n");
  EXPECT_EQ(steps[2].wait, milliseconds(300));
  // The Sira print has only the code page and plain sections, in that order, built from siraSample
  // rather than from the ticket lines.
  EXPECT_EQ(steps[2].data, "\x1B\x40=== KIEU 1: CP1258 ===\r\n" + encodeVN(siraSample, Cp1258) +
                               "=== KIEU 3: KHONG DAU ===\r\n" + encodeVN(siraSample, Plain) + "\x1B\x64\x03" +
                               Bytes("\x1D\x56\x42\x00", 4));
}

TEST(KindTest, SectionsAndSetupForPeloAndTuvo) {
  struct Case {
    Model brand;
    Encoding kind;
    size_t steps;
  } cases[] = {{Model::Pelo, Cp1258, 8}, {Model::Pelo, Utf8, 7},  {Model::Pelo, Plain, 6},
               {Model::Tuvo, Cp1258, 8}, {Model::Tuvo, Plain, 6}, {Model::Pelo, Encoding{9}, 6}};
  for (const auto& cs : cases) {
    Config c = textConfig(cs.kind);
    c.Brand = cs.brand;
    const Steps steps = buildKindTest(c, kNow);
    ASSERT_EQ(steps.size(), cs.steps) << cs.brand << "/" << cs.kind;
    // The plain section comes first and needs no setup before it.
    Steps want{kindSection(c, "KIEU 3: KHONG DAU", Plain, kNow)};
    for (const step& s : cmdMode(Cp1258)) want.push_back(s);
    want.push_back(kindSection(c, "KIEU 1: CP1258", Cp1258, kNow));
    for (const step& s : cmdMode(Utf8)) want.push_back(s);
    want.push_back(kindSection(c, "KIEU 2: UTF-8", Utf8, kNow));
    // The closing setup puts the printer back on the configured kind.
    for (const step& s : cmdMode(cs.kind)) want.push_back(s);
    EXPECT_EQ(stepsText(steps), stepsText(want));
  }
}

TEST(KindTest, SectionIsTheWholeTicketInThatEncoding) {
  Config c = textConfig(Cp1258);
  c.Mode = PrintKind::Image;  // the image kind still gets printer text here, without logo or QR
  c.Logo = "/nonexistent/logo.png";
  c.QR = "QRDATA";
  // Only the digits of Start, here 007, appear between the parts.
  c.Start = "N-007";
  const step s = kindSection(c, "KIEU 1: CP1258", Cp1258, kNow);
  const TextParts p = textParts(c, Cp1258, kNow);
  EXPECT_EQ(s.wait, milliseconds(300));
  EXPECT_EQ(toHex(s.data), toHex("\x1B\x40=== KIEU 1: CP1258 ===\r\n" + p.before + "007" + p.after + "\x1B\x64\x03" +
                                 Bytes("\x1D\x56\x42\x00", 4)));
  EXPECT_EQ(s.data.find("QRDATA"), Bytes::npos);
}

TEST(KindTest, BlankSettingsStillPrintThreeSections) {
  const Steps steps = buildKindTest(blankConfig(), kNow);
  int sections = 0;
  for (const step& s : steps) {
    // Setup steps lack the section header and are skipped, so only sections are counted.
    if (!s.data.starts_with("\x1B\x40=== KIEU ")) continue;
    ++sections;
    EXPECT_NE(s.data.find("\x1B\x21\x40"
                          "001\x1B\x33\x02"),
              Bytes::npos)
        << toHex(s.data);
  }
  EXPECT_EQ(sections, 3);
}

}  // namespace
}  // namespace qv
