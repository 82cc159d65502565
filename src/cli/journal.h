#pragma once
// The journal lines of quorvan-cli send: one for every printer a job went
// to (or was meant for), in the journal beside the settings file it was
// programmed from (journal/journal.h).
#include <chrono>
#include <mutex>
#include <set>
#include <string>

#include "cli/args.h"
#include "ticket/programmes.h"

namespace qv::cli {

class JobJournal {
 public:
  // `on` false (--no-journal): nothing is written.
  JobJournal(const Args& a, Job job, bool on) : command_(a.command()), job_(job), on_(on) {}

  // Appends the line of one printer: `error` is empty on success, else the
  // error's message. A journal that cannot be written fails nothing; it is
  // named once on standard error. Safe to call from several threads.
  void note(const std::string& settingsPath, const std::string& printer, const std::string& error,
            std::chrono::milliseconds took);

 private:
  std::string command_;
  Job job_;
  bool on_;
  std::mutex mutex_;
  std::set<std::string> warned_;
};

// The time since `start`, in whole milliseconds.
std::chrono::milliseconds since(std::chrono::steady_clock::time_point start);

}  // namespace qv::cli
