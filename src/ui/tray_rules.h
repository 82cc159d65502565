#pragma once
// What the window's notification-area icon tells, free of Windows: its
// tooltip, whether it shows the failed state, and when a balloon is asked
// for. Only uploads count (the operator's and the daily re-upload): they are
// what keeps the printer's date and numbering right.
//
// A failed daily re-upload asks for a warning balloon once per streak of
// failures (the retries every 30 seconds stay silent); the first upload that
// succeeds after an announced failure asks for a balloon that says so. The
// icon shows the failed state from any failed upload until one succeeds.
#include <optional>
#include <string>
#include <string_view>

#include "base/clock.h"

namespace qv {

struct TrayState {
  std::string tip;      // the tooltip, at most kTipUnits UTF-16 units
  bool failed = false;  // the icon shows the failed state
  bool warned = false;  // a failed daily re-upload was announced
  bool operator==(const TrayState&) const = default;
};

struct Balloon {
  bool warning = false;  // a warning; otherwise information
  std::string title;     // at most kBalloonTitleUnits UTF-16 units
  std::string text;      // at most kBalloonTextUnits UTF-16 units
  bool operator==(const Balloon&) const = default;
};

// The sizes of the shell's fields, less their terminating NUL.
inline constexpr size_t kTipUnits = 127;
inline constexpr size_t kBalloonTitleUnits = 63;
inline constexpr size_t kBalloonTextUnits = 255;

// text cut to at most `units` UTF-16 units, ending in "…" when cut; never
// between the halves of a surrogate pair.
std::string fitUnits(std::string_view text, size_t units);

// Before any upload of this run: "Đã nạp ngày DD/MM/YYYY" from the
// settings' last-upload date (YYYY-MM-DD), or "Chưa nạp mẫu phiếu lên máy
// in" when there is none (or it is not such a date).
TrayState trayAtStart(const std::string& lastUpload);

// An upload ended at `when`: `error` is empty on success, else the message
// the status line showed after "Lỗi: ". Updates the state; the balloon to
// ask for, if any.
std::optional<Balloon> afterUpload(TrayState& s, bool daily, const std::string& error, const LocalTime& when);

}  // namespace qv
