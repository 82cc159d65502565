// The journal's lines, where it goes, appending and rotation, and a journal
// that cannot be written.
#include "journal/journal.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "scratch_folder.h"

namespace qv {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Reads the whole file as raw bytes; a missing file gives an empty string because the stream fails
// to open.
std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A .json ending in any letter case is replaced by .log; any other name gets .log appended,
// including a bare ".json" and a folder named with .json. The old journal adds ".1".
TEST(JournalPath, IsBesideTheSettingsFile) {
  struct Case {
    const char* settings;
    const char* journal;
  };
  const Case cases[] = {
      {"fendral.json", "fendral.log"},
      {"/srv/quorvan/site.json", "/srv/quorvan/site.log"},
      {"C:\\Users\\a\\AppData\\Roaming\\Nalvoro\\fendral.json", "C:\\Users\\a\\AppData\\Roaming\\Nalvoro\\fendral.log"},
      {"SITE.JSON", "SITE.log"},
      // Never the settings file itself, whatever it is called.
      {"site.conf", "site.conf.log"},
      {"site.log", "site.log.log"},
      {"settings", "settings.log"},
      {".json", ".json.log"},
      {"folder.json/site", "folder.json/site.log"},
  };
  for (const auto& c : cases) EXPECT_EQ(journal::pathFor(c.settings), c.journal) << c.settings;
  EXPECT_EQ(journal::oldPathFor("fendral.log"), "fendral.log.1");
}

TEST(JournalLine, HoldsTimeJobPrinterOutcomeAndDuration) {
  journal::Entry e;
  e.when = LocalTime{2026, 12, 16, 0, 0, 30};
  e.job = std::string(journal::jobName(Job::Upload, true));
  e.printer = "192.168.1.21:9100";
  e.outcome = journal::failed("không kết nối được 192.168.1.21:9100 – kiểm tra IP / cáp mạng");
  e.took = 4049ms;
  EXPECT_EQ(journal::lineOf(e),
            "2026-12-16 00:00:30 | nạp lại hằng ngày | 192.168.1.21:9100 | "
            "Lỗi: không kết nối được 192.168.1.21:9100 – kiểm tra IP / cáp mạng | 4.0 s\n");

  struct Case {
    Job job;
    bool daily;
    const char* printer;
    std::chrono::milliseconds took;
    const char* line;
  };
  // Durations are cut to tenths, not rounded: 999 ms gives 0.9 and 12345 ms gives 12.3. A negative
  // duration prints as 0.0.
  const Case cases[] = {
      {Job::Upload, false, "XP-80C", 12345ms, "2026-12-16 00:00:30 | nạp lên máy in | XP-80C | OK | 12.3 s\n"},
      {Job::Test, false, "POS-58 (USB)", 0ms, "2026-12-16 00:00:30 | in thử 1 phiếu | POS-58 (USB) | OK | 0.0 s\n"},
      {Job::KindTest, false, "h:1", 999ms, "2026-12-16 00:00:30 | in thử 3 kiểu | h:1 | OK | 0.9 s\n"},
      {Job::QueueOff, false, "h:1", -5ms, "2026-12-16 00:00:30 | tắt chế độ lấy số | h:1 | OK | 0.0 s\n"},
  };
  for (const auto& c : cases) {
    e.job = std::string(journal::jobName(c.job, c.daily));
    e.printer = c.printer;
    e.outcome = std::string(journal::kOk);
    e.took = c.took;
    EXPECT_EQ(journal::lineOf(e), c.line);
  }
}

// A queue name or an error text never breaks a line in two nor leaves
// anything but UTF-8 in the file.
TEST(JournalLine, FieldsStayOneValidLine) {
  struct Case {
    std::string printer, outcome, want;
  };
  // CR, LF, tab, DEL and NUL each become one space, so "\r\n" gives two spaces; each invalid or
  // cut-off byte becomes U+FFFD.
  const Case cases[] = {
      {"Queue\nName", "Lỗi: a\r\nb", "Queue Name | Lỗi: a  b"},
      {"tab\there", "x\x7Fy", "tab here | x y"},
      {"bad \xFF byte", "cut \xE1\xBA", "bad \xEF\xBF\xBD byte | cut \xEF\xBF\xBD\xEF\xBF\xBD"},
      {std::string("nul\0in", 6), "OK", "nul in | OK"},
  };
  for (const auto& c : cases) {
    journal::Entry e;
    e.job = "j";
    e.printer = c.printer;
    e.outcome = c.outcome;
    // A default entry prints the time 2000-01-01 00:00:00 and 0.0 s, and the outcome is written as
    // given.
    EXPECT_EQ(journal::lineOf(e), "2000-01-01 00:00:00 | j | " + c.want + " | 0.0 s\n") << c.want;
  }
}

class JournalFile : public testing::Test {
 protected:
  // Builds paths inside the folder that each test gets from ScratchFolder.
  std::string at(const std::string& name) const { return (folder_ / name).string(); }
  test::ScratchFolder folder_{"quorvan-journal"};
};

TEST_F(JournalFile, AppendsLinesInOrderCreatingTheFile) {
  const std::string log = at("fendral.log");
  for (const char* line : {"một\n", "hai\n", "ba\n"}) ASSERT_TRUE(journal::append(log, line));
  EXPECT_EQ(readFile(log), "một\nhai\nba\n");
  // append without a limit argument: three short lines leave no old file.
  EXPECT_FALSE(fs::exists(journal::oldPathFor(log)));
}

TEST_F(JournalFile, WriteGoesBesideTheSettingsFile) {
  journal::Entry e;
  e.job = "j";
  e.printer = "p";
  e.outcome = "OK";
  // write takes the settings path and derives the journal path from it; it creates only the log,
  // never the settings file.
  ASSERT_TRUE(journal::write(at("site.json"), e));
  EXPECT_EQ(readFile(at("site.log")), journal::lineOf(e));
  EXPECT_FALSE(fs::exists(at("site.json")));
}

// The journal moves to .1 before a line would take it past the limit: the
// file never grows past it, and only one old file is kept.
TEST_F(JournalFile, RotatesBeforeALineWouldPassTheLimit) {
  const std::string log = at("fendral.log");
  auto line = [](int i) { return "line " + std::to_string(i) + std::string(9, '.') + "\n"; };  // 16 bytes
  const std::int64_t limit = 3 * 16;
  std::string all[8];
  for (int i = 1; i <= 7; ++i) {
    ASSERT_TRUE(journal::append(log, line(i), limit));
    all[i] = line(i);
  }
  EXPECT_EQ(readFile(journal::oldPathFor(log)), all[4] + all[5] + all[6]);
  EXPECT_EQ(readFile(log), all[7]);
  EXPECT_FALSE(fs::exists(log + ".2"));
}

TEST_F(JournalFile, ALineLongerThanTheLimitIsWrittenWhole) {
  const std::string log = at("fendral.log");
  const std::string big(100, 'x');
  // 101 bytes into an empty journal are written whole; the next line would pass 50, so the big
  // line moves to .1.
  ASSERT_TRUE(journal::append(log, big + "\n", 50));
  EXPECT_EQ(readFile(log), big + "\n") << "an empty journal is not rotated";
  ASSERT_TRUE(journal::append(log, "next\n", 50));
  EXPECT_EQ(readFile(log), "next\n");
  EXPECT_EQ(readFile(journal::oldPathFor(log)), big + "\n");
}

// Nothing stands in the way of the line when the old journal cannot be
// replaced: the journal only grows past the limit.
TEST_F(JournalFile, ARotationThatCannotHappenLeavesTheJournalGrowing) {
  const std::string log = at("fendral.log");
  // A non-empty folder at .1 cannot be replaced. The second line (11 + 12 bytes > 12) should
  // rotate, but the append still succeeds and the line is added.
  fs::create_directories(journal::oldPathFor(log) + "/kept");
  ASSERT_TRUE(journal::append(log, "first line\n", 12));
  ASSERT_TRUE(journal::append(log, "second line\n", 12));
  EXPECT_EQ(readFile(log), "first line\nsecond line\n");
}

TEST_F(JournalFile, AJournalThatCannotBeWrittenIsAnError) {
  // folder.log is a directory, and nothing can be created under the regular file plain-file; both
  // appends must fail with the message that names the path.
  std::ofstream(at("plain-file")) << "x";
  fs::create_directories(at("folder.log"));
  for (const std::string& path : {at("folder.log"), at("plain-file") + "/sub/fendral.log"}) {
    const Status r = journal::append(path, "line\n");
    ASSERT_FALSE(r) << path;
    EXPECT_EQ(r.error().msg, "không ghi được nhật ký " + path);
  }
  // A failed append must leave the directory in its place.
  EXPECT_TRUE(fs::is_directory(at("folder.log")));
}

}  // namespace
}  // namespace qv
