// The control port's protocol, answered against a scripted printer, and the
// port file that tells a client where a printer listens.
#include "control.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_folder.h"

namespace qv::printer {
namespace {

using std::chrono::milliseconds;

// Each Press is what one press hands back to the FEED reply: a log line, the slips written, an
// error text and a flag. kLost carries an error and no slip. kUnsaved differs from kTicket only in
// that flag, which the FeedStateUnsaved case expects to end FEED with the state-not-saved error
// after one press.
const Press kTicket{"FEED: ticket 0001", {"out/phieu-0001.png"}, "", true};
const Press kTicket2{"FEED: ticket 0002", {"out/phieu-0002.png"}, "", true};
const Press kBlank{"FEED: no programme, paper fed", {}, "", true};
const Press kLost{"FEED: ticket 0002", {}, "cannot write out/phieu-0002.png", true};
const Press kUnsaved{"FEED: ticket 0001", {"out/phieu-0001.png"}, "", false};

// One control line, the script the hooks follow for it, and what answerControl must reply and do.
struct Case {
  const char* name;
  const char* line;
  std::vector<std::optional<Press>> presses;  // what each press gives; nullopt: the printer stops
  bool settled;                               // what settle reports
  const char* reply;
  int pressed;   // presses made
  bool stopped;  // STOP asked
};

// In FeedStopping the nullopt press still counts as made (pressed is 2) while the reply says 1 of
// 3. In FeedSlipLost the third press is never made. In FeedBlankPressesGrouped the two equal blank
// lines after the ticket fold into one line ending in (2 presses).
const Case kCases[] = {
    {"Stop", "STOP", {}, true, "OK stopping\n", 0, true},
    {"Sync", "SYNC", {}, true, "OK\n", 0, false},
    {"SyncLate",
     "SYNC",
     {},
     false,
     "ERR the printer is still reading or printing what was sent before SYNC (more than 3 s)\n",
     0,
     false},
    {"FeedOnce", "FEED", {kTicket}, true, "OK 1 out/phieu-0001.png\n", 1, false},
    // A FEED that could not read everything before it still presses.
    {"FeedUnsettled", "FEED 1", {kTicket}, false, "OK 1 out/phieu-0001.png\n", 1, false},
    {"FeedBlankPressesGrouped",
     "FEED 3",
     {kTicket, kBlank, kBlank},
     true,
     "OK 3 out/phieu-0001.png\nFEED: no programme, paper fed (2 presses)\n",
     3,
     false},
    {"FeedSlipLost",
     "FEED 3",
     {kTicket, kLost, kTicket2},
     true,
     "ERR press 2 of 3: cannot write out/phieu-0002.png; the ticket was not printed and its number is not used up; "
     "slips written before: out/phieu-0001.png\n",
     2,
     false},
    {"FeedStopping",
     "FEED 3",
     {kTicket, std::nullopt},
     true,
     "ERR stopping after 1 of 3 presses; slips written before: out/phieu-0001.png\n",
     2,
     false},
    {"FeedStateUnsaved",
     "FEED 2",
     {kUnsaved, kTicket2},
     true,
     "ERR the state cannot be saved to st/printer-state.json; the printer stops\n",
     1,
     false},
    {"FeedZero", "FEED 0", {}, true, "ERR FEED takes a count of 1 to 1000\n", 0, false},
    {"FeedTooMany", "FEED 1001", {}, true, "ERR FEED takes a count of 1 to 1000\n", 0, false},
    {"FeedNotANumber", "FEED 2x", {}, true, "ERR FEED takes a count of 1 to 1000\n", 0, false},
    {"Lowercase", "feed", {}, true, "ERR unknown command (FEED [n], SYNC or STOP)\n", 0, false},
    {"Empty", "", {}, true, "ERR unknown command (FEED [n], SYNC or STOP)\n", 0, false},
};

// Lets gtest name a failing Case by its name instead of dumping its bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

class Answer : public ::testing::TestWithParam<Case> {};

TEST_P(Answer, RepliesAndActsAsAsked) {
  const Case& c = GetParam();
  int pressed = 0;
  bool stopped = false;
  // Every limit settle was given, so the check below can tell whether it ran, how often and with
  // which wait.
  std::vector<Clock::duration> settled;
  const ControlHooks hooks{
      .statePath = "st/printer-state.json",
      .stop = [&] { stopped = true; },
      .settle =
          [&](Clock::duration limit) {
            settled.push_back(limit);
            return c.settled;
          },
      .press = [&]() -> std::optional<Press> {
        // Reports an extra press with a message before at() throws out of range for the missing
        // entry.
        EXPECT_LT(static_cast<size_t>(pressed), c.presses.size()) << "pressed more often than asked";
        return c.presses.at(static_cast<size_t>(pressed++));
      },
  };
  EXPECT_EQ(answerControl(c.line, hooks), c.reply);
  EXPECT_EQ(pressed, c.pressed);
  EXPECT_EQ(stopped, c.stopped);
  // FEED and SYNC act on what was sent before them: they settle first, once.
  const std::string line = c.line;
  // SYNC settles with kSyncWait even when it times out. A case that pressed settles once with
  // kFeedWait, even if settle reported false. STOP, bad counts and unknown lines never settle.
  if (line == "SYNC")
    EXPECT_EQ(settled, std::vector<Clock::duration>{kSyncWait});
  else if (c.pressed > 0)
    EXPECT_EQ(settled, std::vector<Clock::duration>{kFeedWait});
  else
    EXPECT_TRUE(settled.empty());
}

INSTANTIATE_TEST_SUITE_P(Control, Answer, ::testing::ValuesIn(kCases),
                         [](const auto& i) { return std::string(i.param.name); });

// writePortFile is given two ports, and readControlPort returns the second, 40002.
TEST(PortFile, WrittenPortsAreReadBack) {
  const test::ScratchFolder dir("quorvan-printer-ports");
  const std::string path = (dir / "ports").string();
  ASSERT_TRUE(writePortFile(path, 40001, 40002));
  const auto port = readControlPort(path);
  ASSERT_TRUE(port) << port.error().msg;
  EXPECT_EQ(*port, 40002);
}

TEST(PortFile, AFileNamingNoUsablePortIsRefused) {
  const test::ScratchFolder dir("quorvan-printer-ports");
  // Only a line "control N" with N from 1 to 65535 names the port. It may lack its newline, and
  // other lines before it are passed over. 0, 65536, trailing letters and an empty file are all
  // refused with one message.
  struct Text {
    const char* text;
    std::optional<int> port;
  } const texts[] = {
      {"control 9101", 9101},
      {"print 1\ncontrol 65535\n", 65535},
      {"print 9100\n", std::nullopt},
      {"control 0\n", std::nullopt},
      {"control 65536\n", std::nullopt},
      {"control 91x\n", std::nullopt},
      {"", std::nullopt},
  };
  const std::string path = (dir / "ports").string();
  for (const Text& t : texts) {
    // Truncating makes each text the whole file, instead of following the one before.
    std::ofstream(path, std::ios::binary | std::ios::trunc) << t.text;
    const auto port = readControlPort(path);
    if (t.port) {
      EXPECT_EQ(port.value_or(-1), *t.port) << t.text;
    } else {
      ASSERT_FALSE(port) << t.text;
      EXPECT_EQ(port.error().msg, "the port file " + path + " names no control port") << t.text;
    }
  }
  // A file that cannot be opened gets its own message, apart from one that names no port.
  const std::string missing = (dir / "missing").string();
  const auto none = readControlPort(missing);
  ASSERT_FALSE(none);
  EXPECT_EQ(none.error().msg, "cannot read the port file " + missing);
}

}  // namespace
}  // namespace qv::printer
