/*
 * Builds the journal's file names and lines. lineOf joins the time stamp, the job, printer and
 * outcome fields (each passed through field) and the duration (seconds). write sends that line
 * through append to the path pathFor derives from the settings file.
 */
#include "journal/journal.h"

#include <algorithm>
#include <cstdio>

#include "base/utf8.h"

namespace qv::journal {

namespace {

// The suffix is matched without regard to letter case and needs a name before it. "Site.JSON"
// matches, while ".json" alone does not, so its journal is ".json.log".
bool endsWithJson(std::string_view p) {
  constexpr std::string_view ext = ".json";
  if (p.size() <= ext.size()) return false;
  const std::string_view tail = p.substr(p.size() - ext.size());
  for (size_t i = 0; i < ext.size(); ++i) {
    char c = tail[i];
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != ext[i]) return false;
  }
  return true;
}

// A field as one piece of a line: the separator and the line feed are what
// a reader splits on, so no field may bring its own.
std::string field(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    const char32_t c = nextCodePoint(text, i);
    appendUtf8(out, c < 0x20 || c == 0x7F ? U' ' : c);
  }
  return out;
}

std::string seconds(std::chrono::milliseconds took) {
  // Negative durations count as 0, and tenths are cut, not rounded: 1234 ms gives "1.2 s", 1999
  // gives "1.9 s", 50 gives "0.0 s".
  const auto ms = std::max<std::chrono::milliseconds::rep>(took.count(), 0);
  return std::to_string(ms / 1000) + "." + std::to_string(ms % 1000 / 100) + " s";
}

std::string stamp(const LocalTime& t) {
  char buf[16];
  std::snprintf(buf, sizeof buf, ":%02d", t.second);
  return ymd(t) + " " + hhmm(t) + buf;
}

}  // namespace

std::string pathFor(std::string_view settingsPath) {
  std::string out(settingsPath);
  // Drops exactly the five characters of ".json": "site.json" becomes "site.log", while "site.txt"
  // becomes "site.txt.log".
  if (endsWithJson(settingsPath)) out.resize(out.size() - 5);
  return out + ".log";
}

std::string oldPathFor(std::string_view journalPath) { return std::string(journalPath) + ".1"; }

std::string_view jobName(Job job, bool daily) {
  switch (job) {
    case Job::Upload:
      return daily ? "nạp lại hằng ngày" : "nạp lên máy in";
    case Job::Test:
      return "in thử 1 phiếu";
    case Job::KindTest:
      return "in thử 3 kiểu";
    case Job::QueueOff:
      break;
  }
  // Reached for Job::QueueOff through its break, and for any value the switch does not name.
  return "tắt chế độ lấy số";
}

std::string failed(std::string_view message) { return "Lỗi: " + std::string(message); }

std::string lineOf(const Entry& e) {
  constexpr std::string_view sep = " | ";
  std::string line = stamp(e.when);
  // Each field follows a " | " separator, in the order job, printer, outcome.
  for (std::string_view f : {std::string_view(e.job), std::string_view(e.printer), std::string_view(e.outcome)})
    line.append(sep).append(field(f));
  line.append(sep).append(seconds(e.took)).append("\n");
  return line;
}

Status write(const std::string& settingsPath, const Entry& e) { return append(pathFor(settingsPath), lineOf(e)); }

}  // namespace qv::journal
