#pragma once
// The journal: one line for every printer job, appended to a text file
// beside the settings file (NAME.log for NAME.json), so a site can tell
// afterwards what was sent where, when, and how it ended.
//
// Lines are UTF-8, one per job, each appended in a single write to a file
// opened for appending (O_APPEND / FILE_APPEND_DATA): the window and a
// scheduled quorvan-cli writing at the same moment never mix their lines.
// At kRotateBytes the journal moves to NAME.log.1 (one old file is kept);
// writers rotating at the same moment lose no line (journal_posix.cpp,
// journal_win.cpp). A journal that cannot be written never fails a job: the
// caller says so and carries on.
#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "ticket/programmes.h"

namespace qv::journal {

// The journal moves to NAME.log.1 before a line would take it past this.
inline constexpr std::int64_t kRotateBytes = std::int64_t{1} << 20;

// The journal of a settings file: its path with a final ".json" (in any
// letter case) replaced by ".log", else with ".log" appended, so the
// journal is never the settings file itself.
std::string pathFor(std::string_view settingsPath);

// The kept older journal: path + ".1".
std::string oldPathFor(std::string_view journalPath);

// The name a line gives a job; `daily` marks the window's automatic
// re-upload (only meaningful with Job::Upload).
std::string_view jobName(Job job, bool daily = false);

// The outcome of a job as the line gives it: "OK", or the error as the
// operator saw it ("Lỗi: " + message).
inline constexpr std::string_view kOk = "OK";
std::string failed(std::string_view message);

// One line of the journal.
struct Entry {
  LocalTime when;                   // when the job ended, local time
  std::string job;                  // jobName()
  std::string printer;              // host:port or the print queue's name
  std::string outcome;              // kOk or failed()
  std::chrono::milliseconds took{};  // how long the job ran
};

// "YYYY-MM-DD HH:MM:SS | job | printer | outcome | 1.2 s" and a line feed.
// Inside the fields, control characters (line breaks and tabs included)
// become spaces and bytes that are not UTF-8 become U+FFFD, so a line is
// always one valid UTF-8 line.
std::string lineOf(const Entry& e);

// Appends one whole line (from lineOf) to the journal at path, creating it
// when missing; first moves a journal that the line would take past
// `limit` bytes (and that is not empty) to oldPathFor(path), replacing the
// older one. Fails, with "không ghi được nhật ký <path>", when the line
// could not be written (a folder or special file at the path, a folder that
// cannot be written, a full disk); a failed rotation only leaves the
// journal growing.
Status append(const std::string& path, std::string_view line, std::int64_t limit = kRotateBytes);

// lineOf + append to pathFor(settingsPath).
Status write(const std::string& settingsPath, const Entry& e);

}  // namespace qv::journal
