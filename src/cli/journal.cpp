/*
 * Appends each printer's outcome to the journal beside its settings file, and measures how long a
 * job took. A journal that cannot be written is reported only once per settings file, under a
 * mutex, and never fails the job.
 */
#include "cli/journal.h"

#include <cstdio>

#include "base/clock.h"
#include "journal/journal.h"

namespace qv::cli {

void JobJournal::note(const std::string& settingsPath, const std::string& printer, const std::string& error,
                      std::chrono::milliseconds took) {
  if (!on_) return;
  journal::Entry e{localNow(), std::string(journal::jobName(job_)), printer,
                   error.empty() ? std::string(journal::kOk) : journal::failed(error), took};
  const Status written = journal::write(settingsPath, e);
  if (written) return;
  std::lock_guard lock(mutex_);
  // insert(...).second is true only the first time a path is added, so repeated failures for one
  // file stay silent.
  if (warned_.insert(settingsPath).second)
    std::fprintf(stderr, "quorvan-cli %s: %s\n", command_.c_str(), written.error().msg.c_str());
}

std::chrono::milliseconds since(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - start);
}

}  // namespace qv::cli
