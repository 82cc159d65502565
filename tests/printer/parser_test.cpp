// The byte-stream interpreter on small fixtures: immediate printing, stored
// images, and input that is unknown, truncated, oversized or random.
#include <gtest/gtest.h>

#include <random>
#include <string>

#include "helpers.h"
#include "printer.h"

namespace qv::printer {
namespace {

using testing::dots;
using testing::entries;
using testing::hx;
using testing::send;

// The stream, then a full cut (GS V 0): the one slip it printed.
Slip printOne(Printer& p, const Bytes& stream) {
  send(p, stream + hx("1D 56 00"));
  auto slips = p.takeSlips();
  EXPECT_EQ(slips.size(), 1u);
  return slips.empty() ? Slip{} : slips[0];
}

struct Case {
  const char* name;
  const char* hex;       // the stream (text bytes as hex too)
  const char* expected;  // the slip's entries without source markers
};

const Case kLines[] = {
    {"plain_left", "41 42 0A", "text left 1x1 | AB\ncut full\n"},
    {"centre_bold_double", "1B 61 31 1B 21 48 1D 21 11 41 0D 0A", "text centre 2x2 bold | A\ncut full\n"},
    {"right_by_number", "1B 61 02 41 0A", "text right 1x1 | A\ncut full\n"},
    // ESC ! sets the size afresh: the 4 × 4 of GS ! does not outlive it.
    {"esc_bang_resets_gs_size", "1D 21 33 41 0A 1B 21 40 42 0A", "text left 4x4 | A\ntext left 1x1 | B\ncut full\n"},
    {"esc_bang_double_bits", "1B 21 38 41 0A", "text left 2x2 bold | A\ncut full\n"},
    // ESC a takes effect at the beginning of a line only.
    {"align_mid_line_waits", "41 1B 61 31 42 0A 43 0A", "text left 1x1 | AB\ntext centre 1x1 | C\ncut full\n"},
    {"esc_at_resets", "1B 61 31 1B 21 48 1B 40 41 0A", "text left 1x1 | A\ncut full\n"},
    {"esc_at_clears_the_line", "41 42 1B 40 43 0A", "text left 1x1 | C\ncut full\n"},
    {"gs_size_over_8_ignored", "1D 21 88 41 0A",
     "note GS ! with a size above 8 skipped: 1D 21 88\ntext left 1x1 | A\ncut full\n"},
    {"cr_alone_prints_nothing", "41 0D 42 0A", "text left 1x1 | AB\ncut full\n"},
    {"unknown_esc_noted_once", "1B 7A 07 41 0A",
     "note unknown bytes skipped: 1B 7A 07 (2 commands or bytes)\ntext left 1x1 | A\ncut full\n"},
    {"unmodelled_known_command", "1B 45 01 41 0A",
     "note command not modelled skipped: 1B 45 01\ntext left 1x1 | A\ncut full\n"},
    // ESC K counts dots, ESC e lines of the spacing in force: 8 lines of
    // 2 dots after ESC 3 2, 2 of the default 30, 3 of 24.
    {"reverse_feeds", "41 0A 1B 4B 10 1B 33 02 1B 65 08", "text left 1x1 | A\nreverse 16\nreverse 16\ncut full\n"},
    {"esc_e_default_spacing", "41 0A 1B 65 02", "text left 1x1 | A\nreverse 60\ncut full\n"},
    {"esc_e_set_spacing", "41 0A 1B 33 18 1B 65 03", "text left 1x1 | A\nreverse 72\ncut full\n"},
    {"esc_e_after_esc_at", "41 0A 1B 33 18 1B 40 1B 65 01", "text left 1x1 | A\nreverse 30\ncut full\n"},
    {"fs_p_missing_image", "0A 1C 70 01 30", "note FS p 1: no such stored image\ncut full\n"},
    {"fs_p_with_text_waiting", "41 1C 70 01 30 0A",
     "note FS p 1 ignored: the line buffer holds text\ntext left 1x1 | A\ncut full\n"},
    // 49 characters of 12 dots do not fit 576 dots: the line wraps.
    {"long_line_wraps",
     "31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 38 39 30 31 32 33 34 35 36 37 "
     "38 39 30 31 32 33 34 35 36 37 38 39 0A",
     "text left 1x1 | 123456789012345678901234567890123456789012345678\ntext left 1x1 | 9\ncut full\n"},
};

class Lines : public ::testing::TestWithParam<Case> {};

TEST_P(Lines, Transcript) {
  Printer p;
  EXPECT_EQ(entries(printOne(p, hx(GetParam().hex))), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Printer, Lines, ::testing::ValuesIn(kLines),
                         [](const auto& i) { return std::string(i.param.name); });

// Where lines land: each line feeds max(line spacing, its height).
struct Height {
  const char* name;
  const char* hex;
  int height;
};

const Height kHeights[] = {
    {"default_spacing", "0A 0A", 60},
    {"tight_spacing_text_keeps_its_height", "1B 33 02 41 0A 41 0A", 48},
    {"tight_spacing_empty_lines", "1B 33 02 0A 0A 0A", 6},
    {"esc_2_restores", "1B 33 02 1B 32 0A", 30},
    {"quadruple_number", "1D 21 33 41 0A", 96},
    {"esc_d", "1B 64 03", 90},
    {"reverse_stops_at_the_top", "0A 1B 4B FF 0A", 30},
    {"cut_b_feeds_past_the_cutter", "0A 1D 56 42 10", 30 + 24 + 16},
};

class Heights : public ::testing::TestWithParam<Height> {};

TEST_P(Heights, SlipHeight) {
  Printer p;
  send(p, hx(GetParam().hex) + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].paper.H, GetParam().height);
}

INSTANTIATE_TEST_SUITE_P(Printer, Heights, ::testing::ValuesIn(kHeights),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Printer, EveryCutIsOneSlipAndACutWithNothingPrintedIsNone) {
  Printer p;
  send(p, hx("41 0A 1D 56 42 00 1D 56 00 1B 69 42 0A 1B 6D"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 2u);
  EXPECT_EQ(entries(slips[0]), "text left 1x1 | A\ncut partial\n");
  EXPECT_EQ(entries(slips[1]), "text left 1x1 | B\ncut partial\n");
}

TEST(Printer, TextIsBurntInsideItsCellsAtTheAlignedPlace) {
  Printer p;
  const Slip s = printOne(p, hx("1B 61 32 49 0A"));  // "I", right-aligned
  ASSERT_EQ(s.paper.W, 576);
  int minX = 576, maxX = -1, ink = 0;
  for (int y = 0; y < s.paper.H; ++y)
    for (int x = 0; x < 576; ++x)
      if (s.paper.Black(x, y)) minX = std::min(minX, x), maxX = std::max(maxX, x), ++ink;
  EXPECT_GT(ink, 20);
  EXPECT_GE(minX, 576 - 12);
  EXPECT_LE(maxX, 575);
}

// FS q with two images, then FS p of each; the dots land where the column
// format puts them.
TEST(Printer, StoredImagesPrintDotForDot) {
  // Image 1: 8 × 16 dots (x 1, y 2), dot (0,0) and dot (0,9); image 2:
  // 8 × 8, the right-most column black.
  Bytes def =
      hx("1C 71 02  01 00 02 00") + hx("80 40") + Bytes(14, '\0') + hx("01 00 01 00") + Bytes(7, '\0') + hx("FF");
  Printer p;
  const SessionReport r = send(p, def);
  EXPECT_EQ(r.stored, std::vector<std::string>{"stored images (8x16, 8x8)"});
  const Slip s = printOne(p, hx("1C 70 01 30 1C 70 02 31"));
  EXPECT_EQ(entries(s), "image 1 8x16 at 0,0\nimage 2 16x8 at 0,16\ncut full\n");
  EXPECT_EQ(dots(s.paper, 0, 0, 2, 11), "#.\n..\n..\n..\n..\n..\n..\n..\n..\n#.\n..\n");
  // Double width: column 7 becomes columns 14 and 15.
  EXPECT_EQ(dots(s.paper, 12, 16, 4, 1), "..##\n");
  EXPECT_EQ(s.paper.H, 24);
}

TEST(Printer, ImageDefinitionInPiecesEqualsInOne) {
  Bytes def = hx("1C 71 01 02 00 03 00");
  for (int i = 0; i < 48; ++i) def += static_cast<char>(i * 37);
  Printer whole, bytewise;
  send(whole, def);
  send(bytewise, def, 1);
  ASSERT_EQ(whole.stored().images.size(), 1u);
  EXPECT_EQ(whole.stored().images, bytewise.stored().images);
}

// An FS q whose sizes no printer takes is refused: the images stored before
// stay, the declared data is skipped, and what follows it prints.
struct Refusal {
  const char* name;
  const char* header;    // FS q and the first image's sizes
  std::size_t dataSkip;  // the data bytes that the header declares
};

const Refusal kRefusals[] = {
    {"zero_width", "1C 71 01 00 00 01 00", 0},
    {"zero_height", "1C 71 01 01 00 00 00", 0},
    {"too_wide", "1C 71 01 00 04 01 00", 8 * 1024},
    {"too_tall", "1C 71 01 01 00 21 01", 8 * 289},
    {"second_image_too_tall", "1C 71 02 01 00 01 00 00 00 00 00 00 00 00 00 01 00 21 01", 8 * 289},
    // Two images within the per-image limits but over the memory together.
    {"over_the_memory", "1C 71 02 FF 03 20 01", 8 * 1023 * 288 + 4 + 8 * 1023 * 288},
};

class Refusals : public ::testing::TestWithParam<Refusal> {};

TEST_P(Refusals, KeepTheOldImagesAndStayInStep) {
  const Refusal& c = GetParam();
  Printer p;
  send(p, hx("1C 71 01 01 00 01 00 FF FF FF FF FF FF FF FF"));
  const std::vector<NvImage> before = p.stored().images;
  Bytes stream = hx(c.header);
  if (std::string_view(c.name) == "over_the_memory") {
    stream += Bytes(8 * 1023 * 288, '\0') + hx("FF 03 20 01") + Bytes(8 * 1023 * 288, '\0');
  } else {
    stream += Bytes(c.dataSkip, '\x41');
  }
  const SessionReport r = send(p, stream + "OK\n" + hx("1D 56 00"), 4096);
  EXPECT_EQ(r.refused, 1u);
  EXPECT_TRUE(r.stored.empty());
  EXPECT_EQ(p.stored().images, before);
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(testing::texts(slips[0]), "OK\n");
}

INSTANTIATE_TEST_SUITE_P(Printer, Refusals, ::testing::ValuesIn(kRefusals),
                         [](const auto& i) { return std::string(i.param.name); });

TEST(Printer, HugeDeclaredImageIsSkippedWithoutHoldingIt) {
  // 65535 × 65535 units declare 34 GB; the stream ends long before.
  Printer p;
  Session s(p, "test");
  s.receive(hx("1C 71 01 FF FF FF FF"));
  const Bytes mb(1 << 20, '\x41');
  for (int i = 0; i < 8; ++i) s.receive(mb);
  s.finish();
  EXPECT_EQ(s.report().refused, 1u);
  EXPECT_EQ(s.report().dropped, 0u);
  EXPECT_TRUE(p.stored().images.empty());
  EXPECT_TRUE(p.takeSlips().empty());
}

// A command cut off by the end of its stream is dropped whole and changes
// nothing; the next stream starts clean.
const char* const kTruncated[] = {
    "1B",
    "1B 61",
    "1D 56 42",
    "1C 70 01",
    "1C 71 01 02 00 01 00 FF",
    "1F 1B 16 0E 01 00 01 E9 07 03 05 00 00 00 00 05 41 42",
    "1F 1B 1F 84 01 01 00",
    "1F 1B 1F 84 02 1B 40 40 63 6E 74",
    "1F 1B 6C 0A 00",
    "1F 5B 41 00 42 00 31 00 00",
};

class Truncated : public ::testing::TestWithParam<const char*> {};

TEST_P(Truncated, IsDroppedAndChangesNothing) {
  Printer p;
  const Bytes cut = hx(GetParam());
  const SessionReport r = send(p, "A" + cut);
  EXPECT_EQ(r.dropped, cut.size());
  EXPECT_TRUE(r.stored.empty());
  EXPECT_EQ(p.stored(), Stored{});
  // The next connection is not read as the rest of the dropped command.
  send(p, "B\n" + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(testing::texts(slips[0]), "AB\n");
  EXPECT_NE(entries(slips[0]).find("note incomplete command at the end of the input dropped: " + hexBytes(cut)),
            std::string::npos);
}

INSTANTIATE_TEST_SUITE_P(Printer, Truncated, ::testing::ValuesIn(kTruncated));

TEST(Printer, TemplateWithoutEndIsRefusedAfterItsLimit) {
  Printer p;
  const SessionReport r = send(p, hx("1F 1B 1F 84 02") + Bytes(5000, 'x'));
  EXPECT_EQ(r.refused, 1u);
  EXPECT_TRUE(p.stored().tuvo.templ.empty());
}

// Random bytes in random pieces: never a crash, and the outcome does not
// depend on how the stream was cut into pieces.
TEST(Printer, RandomStreamsGiveTheSameResultInAnyPieces) {
  std::mt19937 rng(20250305);
  for (int round = 0; round < 200; ++round) {
    Bytes stream(rng() % 3000, '\0');
    // Mostly command introducers and small values, so that commands happen.
    const char alphabet[] = "\x1B\x1D\x1C\x1F\x0A\x0D\x40\x61\x21\x70\x71\x56\x5B\x16\x84\x01\x02\x00\xFF";
    for (char& c : stream) c = rng() % 3 ? alphabet[rng() % (sizeof alphabet - 1)] : static_cast<char>(rng());
    Printer whole, pieces;
    send(whole, stream);
    {
      Session s(pieces, "test");
      for (size_t at = 0; at < stream.size();) {
        const size_t n = 1 + rng() % 64;
        s.receive(std::string_view(stream).substr(at, n));
        at += n;
      }
    }
    whole.tearOff("end");
    pieces.tearOff("end");
    const auto a = whole.takeSlips(), b = pieces.takeSlips();
    ASSERT_EQ(a.size(), b.size()) << "round " << round;
    for (size_t i = 0; i < a.size(); ++i) {
      EXPECT_EQ(a[i].entries, b[i].entries) << "round " << round;
      EXPECT_EQ(a[i].paper.Bits, b[i].paper.Bits) << "round " << round;
    }
    EXPECT_EQ(whole.stored(), pieces.stored()) << "round " << round;
  }
}

TEST(Printer, PaperBetweenCutsIsLimited) {
  Options o;
  o.maxPaper = 1000;
  Printer p(o);
  Bytes stream;
  for (int i = 0; i < 100; ++i) stream += hx("1B 64 FF");
  send(p, stream + "A\n" + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(slips[0].paper.H, 1000);
  EXPECT_NE(entries(slips[0]).find("note paper limit of 1000 dots reached"), std::string::npos);
}

TEST(Printer, TearOffKeepsUncutPaper) {
  Printer p;
  send(p, "A\n");
  EXPECT_TRUE(p.takeSlips().empty());
  p.tearOff("shutdown");
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(entries(slips[0]), "text left 1x1 | A\ntorn off without a cut\n");
  p.tearOff("again");
  EXPECT_TRUE(p.takeSlips().empty());
}

}  // namespace
}  // namespace qv::printer
