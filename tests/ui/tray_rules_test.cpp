// What the notification-area icon tells: its tooltip, its failed state, and
// the balloons of a failing and recovering daily re-upload.
#include "ui/tray_rules.h"

#include <gtest/gtest.h>

#include <string>

#include "base/utf8.h"

namespace qv {
namespace {

// trayAtStart accepts only a date written exactly as year-month-day and shows it as
// day/month/year; an empty date, a date already in day/month/year order or one with trailing
// characters all give the not-yet-uploaded tip, and no start is failed or warned.
TEST(TrayRules, StartsFromTheLastUploadDate) {
  const std::pair<std::string, std::string> cases[] = {
      {"2026-12-15", "Đã nạp ngày 15/12/2026"},
      {"", "Chưa nạp mẫu phiếu lên máy in"},
      {"15/12/2026", "Chưa nạp mẫu phiếu lên máy in"},
      {"2026-12-15x", "Chưa nạp mẫu phiếu lên máy in"},
  };
  for (const auto& [last, tip] : cases) {
    const TrayState s = trayAtStart(last);
    EXPECT_EQ(s.tip, tip) << last;
    EXPECT_FALSE(s.failed);
    EXPECT_FALSE(s.warned);
  }
}

// One night and morning of a site, upload by upload.
TEST(TrayRules, OneBalloonPerStreakOfFailedReuploadsAndOneForTheRecovery) {
  // The kind of balloon a step expects, compared with what afterUpload returns: no balloon, a
  // warning one or an information one.
  enum Ask { none, warning, information };
  struct Step {
    const char* what;
    bool daily;
    std::string error;
    Ask ask;
    std::string tip;
  };
  const std::string off = "không kết nối được 192.168.1.21:9100 – kiểm tra IP / cáp mạng";
  // Only a failing daily re-upload that starts a streak warns, so step two and the different error
  // of step three stay silent. The first success after a warned streak informs, even by hand (step
  // six). A failing manual upload never warns and does not count as a warned streak, so step eight
  // is silent and step ten warns again.
  const Step steps[] = {
      {"midnight, the printer is off", true, off, warning, "Lỗi: " + off},
      {"the retry 30 s later", true, off, none, "Lỗi: " + off},
      {"another error on a retry", true, "không mở được file logo logo.png", none,
       "Lỗi: không mở được file logo logo.png"},
      {"the printer is on again", true, "", information, "Đã nạp lúc 00:05 16/12/2026"},
      {"the next night fails again", true, off, warning, "Lỗi: " + off},
      {"the operator uploads by hand", false, "", information, "Đã nạp lúc 00:05 16/12/2026"},
      {"the operator's upload fails", false, off, none, "Lỗi: " + off},
      {"and succeeds on the next click", false, "", none, "Đã nạp lúc 00:05 16/12/2026"},
      {"the operator's upload fails again", false, off, none, "Lỗi: " + off},
      {"then the daily re-upload fails", true, off, warning, "Lỗi: " + off},
  };
  // The state is carried from step to step, so each expectation depends on every step before it
  // and reordering the table changes the balloons.
  TrayState s = trayAtStart("2026-12-15");
  for (const auto& k : steps) {
    SCOPED_TRACE(k.what);
    // Every step uses the same local time, which is why each success tip reads "00:05 16/12/2026",
    // in hour:minute day/month/year order.
    const std::optional<Balloon> b = afterUpload(s, k.daily, k.error, LocalTime{2026, 12, 16, 0, 5, 0});
    EXPECT_EQ(b ? (b->warning ? warning : information) : none, k.ask);
    EXPECT_EQ(s.tip, k.tip);
    // The failed flag follows only whether the error is empty, for daily and manual uploads alike.
    EXPECT_EQ(s.failed, !k.error.empty()) << "the icon's failed state";
    if (b && b->warning) {
      EXPECT_EQ(b->title, "Không nạp lại được mẫu phiếu");
      // rfind at position 0 is a prefix test: the warning text must begin with "Lỗi: ", the error
      // and a newline, and whatever follows is not checked.
      EXPECT_EQ(b->text.rfind("Lỗi: " + k.error + "\n", 0), 0u) << b->text;
    }
    if (b && !b->warning) {
      // The information balloon carries the success tip followed by a full stop.
      EXPECT_EQ(*b, (Balloon{false, "Đã nạp lại được mẫu phiếu", "Đã nạp lúc 00:05 16/12/2026."}));
    }
  }
}

TEST(TrayRules, LongErrorsAreCutToTheShellsFields) {
  TrayState s;
  const std::string error(400, 'x');
  const std::optional<Balloon> b = afterUpload(s, true, error, LocalTime{});
  ASSERT_TRUE(b);
  // The tip is cut to exactly kTipUnits UTF-16 units: "Lỗi: " takes 5 units and "…" one, which
  // leaves kTipUnits - 6 of the x's.
  EXPECT_EQ(toUtf16(s.tip).size(), kTipUnits);
  EXPECT_EQ(s.tip, "Lỗi: " + std::string(kTipUnits - 6, 'x') + "…");
  // The balloon text fills its field exactly, while the fixed title only has to fit within its own
  // limit.
  EXPECT_EQ(toUtf16(b->text).size(), kBalloonTextUnits);
  EXPECT_LE(toUtf16(b->title).size(), kBalloonTitleUnits);
}

// fitUnits counts UTF-16 units rather than bytes and never splits a surrogate pair. "ab", the pair
// and "c" make 5 units; keeping the pair with "…" would need 5, so the result is "ab…", 3 units.
// "a", the pair, "cd" becomes "a", the pair and "…", exactly 4.
TEST(TrayRules, FitUnitsCutsWholeCharacters) {
  struct Case {
    std::string text;
    size_t units;
    std::string want;
  };
  const std::string pair = "\xF0\x9F\x96\xA8";  // U+1F5A8, two UTF-16 units
  const Case cases[] = {
      {"ngắn", 4, "ngắn"},
      {"ngắn", 3, "ng…"},
      {"ab" + pair, 4, "ab" + pair},
      {"ab" + pair + "c", 4, "ab…"},  // the pair would leave no room for "…"
      {"a" + pair + "cd", 4, "a" + pair + "…"},
      {"", 0, ""},
  };
  for (const auto& c : cases) EXPECT_EQ(fitUnits(c.text, c.units), c.want) << c.text << " in " << c.units;
}

}  // namespace
}  // namespace qv
