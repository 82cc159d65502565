// What a stream can make the printer hold is bounded, and what it could not
// keep is said: the paper limit, the transcript, combining marks, slips per
// connection, images wider than the paper; a slip that is lost does not use
// up a number.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/utf8.h"
#include "helpers.h"
#include "paper.h"
#include "printer.h"
#include "stored.h"

namespace qv::printer {
namespace {

using testing::entries;
using testing::hx;
using testing::send;
using testing::texts;

Bytes repeat(const Bytes& b, int n) {
  Bytes out;
  for (int i = 0; i < n; ++i) out += b;
  return out;
}

TEST(Limits, NothingIsPrintedOrTranscribedPastThePaperLimit) {
  Options o;
  o.maxPaper = 1000;
  Printer p(o);
  send(p, "A\n" + repeat(hx("1B 64 FF"), 10) + repeat(Bytes("B\n"), 5000) + hx("1B 4B 40") + "C\n" + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(texts(slips[0]), "A\n");
  EXPECT_EQ(entries(slips[0]),
            "text left 1x1 | A\nnote paper limit of 1000 dots reached; the rest is not printed\ncut full\n");
  EXPECT_EQ(slips[0].paper.H, 1000);
}

TEST(Limits, TranscriptStopsAtItsLimitAndSaysSo) {
  Printer p;
  // 40 000 reverse feeds that do not move: each a transcript line.
  send(p, "A\n" + repeat(hx("1B 4B 00"), 40000) + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  std::size_t cost = 0;
  for (const std::string& e : slips[0].entries) cost += e.size() + kEntryCost;
  EXPECT_LE(cost, kMaxTranscript + 200);
  ASSERT_GE(slips[0].entries.size(), 2u);
  EXPECT_EQ(slips[0].entries.back(), "cut full");
  EXPECT_EQ(slips[0].entries[slips[0].entries.size() - 2],
            "note transcript limit of 1048576 bytes reached; the rest of this slip's lines are left out");
}

TEST(Limits, ACharacterKeepsAFewCombiningMarks) {
  Printer p;
  Bytes acute;
  appendUtf8(acute, U'\u0301');
  send(p, hx("1F 1B 6C 0A 00 00") + "A" + repeat(acute, 100000) + "\n" + hx("1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  // Á (the first mark composes), then four marks kept.
  std::u32string kept;
  for (char32_t c : codePoints(texts(slips[0]))) kept += c;
  EXPECT_EQ(kept, U"\u00C1\u0301\u0301\u0301\u0301\n");
}

TEST(Limits, ImageWiderThanThePaperIsCutOffWithANote) {
  Options o;
  o.paper = 384;
  Printer p(o);
  // One image 72 units (576 dots) across, 1 unit down, all black.
  send(p, hx("1C 71 01 48 00 01 00") + Bytes(576, '\xFF'));
  send(p, hx("1C 70 01 30 1D 56 00"));
  auto slips = p.takeSlips();
  ASSERT_EQ(slips.size(), 1u);
  EXPECT_EQ(entries(slips[0]),
            "image 1 576x8 at 0,0\nnote image 1 is 576 dots wide, the paper 384: the right 192 dots are cut off\n"
            "cut full\n");
  EXPECT_EQ(slips[0].paper.W, 384);
  EXPECT_TRUE(slips[0].paper.Black(383, 7));
}

TEST(Limits, SlipsGoToOnCutAsTheyAreCutAndOneSessionHandsOverAtMostMaxSlips) {
  Options o;
  o.maxSlips = 3;
  std::vector<std::string> cut;
  o.onCut = [&](Slip&& s) -> Status {
    cut.push_back(testing::texts(s));
    return {};
  };
  Printer p(o);
  const SessionReport r = send(p, repeat(Bytes("A\n") + hx("1D 56 00"), 5));
  EXPECT_EQ(cut, (std::vector<std::string>{"A\n", "A\n", "A\n"}));
  EXPECT_EQ(r.slips, 3u);
  EXPECT_EQ(r.notKept, 2u);
  EXPECT_TRUE(p.takeSlips().empty());
  // The next session has its own count.
  send(p, "B\n" + hx("1D 56 00"));
  EXPECT_EQ(cut.back(), "B\n");
}

// A Model Sira programme: start 41, two copies.
const char* const kSira = "1F 1B 16 0E 29 00 02 E9 07 03 05 00 00 00 00 01 41";

// What a printer made of a stream: its slips' entries and sizes, and its
// stored state.
std::string outcome(Printer& p, const std::vector<Slip>& slips) {
  std::string out;
  for (const Slip& s : slips) out += entries(s) + std::to_string(s.paper.W) + "x" + std::to_string(s.paper.H) + "\n";
  return out + storedJson(p.stored());
}

// A stream read with stopAtCut, in pieces of chunk bytes, each piece read
// on after every cut (as the printer does once the slip is written): the
// same slips and state as read at once, and it stops at every cut.
struct StopCase {
  const char* name;
  Bytes stream;
};

class StopAtCut : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopAtCut, ReadsOnToTheSameSlipsAndStopsAtEachCut) {
  const Bytes& stream = GetParam().stream;
  Printer whole;
  send(whole, stream);
  const std::string want = outcome(whole, whole.takeSlips());
  for (std::size_t chunk : {std::size_t{1}, std::size_t{5}, std::size_t{64}, stream.size()}) {
    Options o;
    o.stopAtCut = true;
    std::vector<Slip> slips;
    std::size_t stalls = 0;
    o.onCut = [&](Slip&& s) -> Status {
      slips.push_back(std::move(s));
      return {};
    };
    Printer p(o);
    Session s(p, "test");
    for (std::size_t at = 0; at < stream.size(); at += chunk) {
      s.receive(std::string_view(stream).substr(at, chunk));
      for (; s.stalled(); s.resume()) {
        ++stalls;
        ASSERT_LT(stalls, 100u);
      }
    }
    s.finish();
    EXPECT_EQ(outcome(p, slips), want) << "pieces of " << chunk;
    if (chunk == stream.size()) {
      EXPECT_EQ(stalls + 1, slips.size()) << "one stop at each cut but the last";
    }
  }
}

INSTANTIATE_TEST_SUITE_P(Streams, StopAtCut,
                         ::testing::ValuesIn(std::vector<StopCase>{
                             {"three_slips_and_text_after", repeat("A\n" + hx("1D 56 00"), 3) + "B\n" + hx("1B 69")},
                             {"feeds_between_cuts", repeat(hx("1B 33 FF 1B 64 05 1D 56 00"), 4) + hx("0A 1B 6D")},
                             {"cut_then_images_then_print",
                              "X\n" +
                                  hx("1D 56 00 1C 71 01 01 00 01 00 FF 00 FF 00 FF 00 FF 00 1C 70 01 30 1D 56 42 02") +
                                  "Y\n" + hx("1D 56 01")},
                             {"programme_after_a_cut", "Z\n" + hx("1D 56 00") + hx(kSira) + "W\n" + hx("1D 56 00")},
                         }),
                         [](const ::testing::TestParamInfo<StopCase>& i) { return std::string(i.param.name); });

TEST(Limits, BytesKeptAfterACutAreCountedUnreadWhenTheInputEnds) {
  Options o;
  o.stopAtCut = true;
  Printer p(o);
  Session s(p, "test");
  s.receive("A\n" + hx("1D 56 00") + "B\n" + hx("1D 56 00"));
  ASSERT_TRUE(s.stalled());
  s.finish();
  EXPECT_FALSE(s.stalled());
  EXPECT_EQ(s.report().unread, 5u);
  EXPECT_EQ(s.report().dropped, 0u);
  EXPECT_EQ(s.report().notes.back(), "5 bytes after a cut not read: the input ended before the printer read on");
  EXPECT_EQ(p.takeSlips().size(), 1u);
}

TEST(Limits, FeedPlaysItsWholeTicketThoughConnectionsStopAtCuts) {
  Options o;
  o.stopAtCut = true;
  Printer p(o);
  send(p, hx(kSira));
  EXPECT_EQ(p.feed(), "FEED: Model Sira ticket 041 (2 copies)");
  EXPECT_EQ(p.takeSlips().size(), 2u);
}

TEST(Limits, FeedWhoseSlipIsLostKeepsItsNumberAndPrintsNoFurtherCopy) {
  Options o;
  int calls = 0, failOn = 1;
  std::vector<std::string> numbers;
  o.onCut = [&](Slip&& s) -> Status {
    if (++calls == failOn) return fail("no paper");
    numbers.push_back(s.number);
    return {};
  };
  Printer p(o);
  send(p, hx(kSira));
  p.takeStoredChanged();
  EXPECT_EQ(p.feed(), "FEED: Model Sira ticket 041 was not printed: its slip could not be kept; the number stays");
  EXPECT_EQ(calls, 1) << "the second copy is not printed";
  EXPECT_EQ(p.stored().sira.next, 41);
  EXPECT_FALSE(p.takeStoredChanged());
  failOn = 0;
  EXPECT_EQ(p.feed(), "FEED: Model Sira ticket 041 (2 copies)");
  EXPECT_EQ(numbers, (std::vector<std::string>{"041", "041"}));
  EXPECT_EQ(p.stored().sira.next, 42);
}

TEST(Limits, FeedOfAPrinterNeverProgrammedSaysSo) {
  Printer p;
  EXPECT_EQ(p.feed(), "FEED: the printer is not programmed - paper fed");
  send(p, hx("1F 1B 1F 84 01 01 29 00 01 25 03 05 00"));  // Model Tuvo counter, no template
  EXPECT_EQ(p.feed(), "FEED: no Model Tuvo ticket programmed - paper fed");
}

}  // namespace
}  // namespace qv::printer
