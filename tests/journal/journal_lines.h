#pragma once
// The lines the journal tests write, shared by the test and by the writer
// process: every line is known from its writer and number alone, so a
// reader can tell a whole line from a torn or mixed one.
#include <chrono>
#include <filesystem>
#include <random>
#include <string>
#include <thread>

#include "journal/journal.h"

namespace qv::test {

// Line `seq` (0 … 59: the seconds of its time) of `writer`; outcomes of
// different lengths, so that writers' lines end at different places.
inline journal::Entry entryFor(const std::string& writer, int seq) {
  journal::Entry e;
  e.when = LocalTime{2026, 12, 16, 0, 0, seq % 60};
  e.job = std::string(journal::jobName(Job::Upload, true));
  e.printer = writer;
  e.outcome = seq % 3 == 0 ? std::string(journal::kOk)
                           : journal::failed("không kết nối được 127.0.0.1:9100 – kiểm tra IP / cáp mạng #" +
                                             std::to_string(seq) + std::string(static_cast<size_t>(seq % 7) * 9, '.'));
  e.took = std::chrono::milliseconds(4000 + seq);
  return e;
}

inline std::string lineFor(const std::string& writer, int seq) { return journal::lineOf(entryFor(writer, seq)); }

// Appends lines 0 … count − 1 of `writer`, with short random pauses; the
// number of lines that failed.
inline int writeLines(const std::string& path, const std::string& writer, int count, long long limit) {
  std::minstd_rand pause(static_cast<unsigned>(std::hash<std::string>{}(writer)));
  int failed = 0;
  for (int i = 0; i < count; ++i) {
    if (!journal::append(path, lineFor(writer, i), limit)) ++failed;
    if (pause() % 4 == 0) std::this_thread::sleep_for(std::chrono::microseconds(pause() % 2000));
  }
  return failed;
}

// Waits (at most a minute) until something exists at path.
inline void waitForFile(const std::string& path) {
  for (int i = 0; i < 60000 && !std::filesystem::exists(path); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

}  // namespace qv::test
