/*
 * Keeps the tooltip and balloon texts within the shell's UTF-16 limits and tracks failure
 * announcements across uploads. afterUpload changes the TrayState that trayAtStart made, so the
 * warned flag carries one streak of failures from call to call.
 */
#include "ui/tray_rules.h"

#include <cstdio>
#include <utility>

#include "base/utf8.h"

namespace qv {

namespace {

constexpr std::string_view kEllipsis = "…";  // one UTF-16 unit

std::string uploadedAt(const LocalTime& t) { return hhmm(t) + " " + dmy(t); }

}  // namespace

std::string fitUnits(std::string_view text, size_t units) {
  if (toUtf16(text).size() <= units) return std::string(text);
  std::string out;
  size_t used = 0;
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    const size_t width = c > 0xFFFF ? 2 : 1;
    // The ellipsis takes one unit: with units 5, "abcdefg" keeps "abcd" and becomes "abcd…".
    if (used + width + 1 > units) break;  // room for the ellipsis
    appendUtf8(out, c);
    used += width;
  }
  return out + std::string(kEllipsis);
}

TrayState trayAtStart(const std::string& lastUpload) {
  TrayState s;
  int y = 0, m = 0, d = 0, n = 0;
  // %n counts the characters read; both tests of 10 require the three numbers to fill exactly ten
  // characters, so trailing text is refused.
  if (std::sscanf(lastUpload.c_str(), "%4d-%2d-%2d%n", &y, &m, &d, &n) == 3 && n == 10 && lastUpload.size() == 10) {
    s.tip = "Đã nạp ngày " + dmy(LocalTime{y, m, d});
  } else {
    s.tip = "Chưa nạp mẫu phiếu lên máy in";
  }
  return s;
}

std::optional<Balloon> afterUpload(TrayState& s, bool daily, const std::string& error, const LocalTime& when) {
  if (error.empty()) {
    s.tip = "Đã nạp lúc " + uploadedAt(when);
    s.failed = false;
    // Clears warned; a balloon follows only when a failure had been announced.
    if (!std::exchange(s.warned, false)) return std::nullopt;
    return Balloon{false, "Đã nạp lại được mẫu phiếu", "Đã nạp lúc " + uploadedAt(when) + "."};
  }
  s.tip = fitUnits("Lỗi: " + error, kTipUnits);
  s.failed = true;
  // A failure outside the daily re-upload, or a repeat within an announced streak, still marks
  // failed but asks for no balloon.
  if (!daily || s.warned) return std::nullopt;
  s.warned = true;
  return Balloon{true, "Không nạp lại được mẫu phiếu",
                 fitUnits("Lỗi: " + error + "\nPhiếu in ra vẫn mang ngày cũ cho tới khi nạp được; chương trình tự "
                          "thử lại sau mỗi 30 giây.",
                          kBalloonTextUnits)};
}

}  // namespace qv
