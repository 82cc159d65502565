#pragma once
// Slips and state on their way to the disk. A print connection's slip is
// posted to the spool and written beside the serving; FEED's, and the
// tear-off at shutdown, are written at once, so that FEED knows whether its
// ticket was printed. The state is saved whenever what the printer stores
// has changed; a state that cannot be saved stops the printer, so that
// nothing is lost. And start-up: the folders, the state file's lock and the
// state read under it.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "lock.h"
#include "output.h"
#include "printer.h"
#include "spool.h"
#include "stored.h"

namespace qv::printer {

// What start-up holds for the printer's lifetime: the state file's lock,
// and the state read under it.
struct Started {
  FileLock lock;
  Stored stored;
};

// Checks that slips can be written in out and the state file beside
// statePath, locks the state file and reads it; nothing when the printer
// cannot start (the reason is on standard error).
std::optional<Started> startUp(const std::string& out, const std::string& statePath);

class Saver {
 public:
  // Slips go to the folder out (created when missing), the state to
  // statePath.
  Saver(const std::string& out, std::string statePath);
  Saver(const Saver&) = delete;
  Saver& operator=(const Saver&) = delete;

  const std::string& slipDir() const { return w_.dir(); }
  const std::string& statePath() const { return statePath_; }

  // Queues a connection's slip for the spool's thread; collect gives owner
  // back once it is written.
  void post(int owner, Slip&& s);
  // Writes a slip at once and logs it; the error, also said on standard
  // error, when it cannot be written.
  Status write(Slip&& s);
  // Logs the slips the spool wrote, or could not write, since the last
  // call; the owner of each, as posted.
  std::vector<int> collect();
  // Slips posted and not yet written.
  std::size_t waiting() const { return spool_.waiting(); }
  // Returns once a posted slip was written, or after ms milliseconds.
  void waitWritten(int ms) { spool_.waitWritten(ms); }

  // Saves the printer's state when it has changed since the last save.
  // When it cannot be saved, says so on standard error and stateLost turns
  // true for good: the printer stops.
  void saveState(Printer& p);
  bool stateLost() const { return stateLost_; }

  // What write did between startRecord and takeRecord (one FEED press):
  // the pictures written, and the reason the last slip that could not be
  // written gave (empty when none failed).
  struct Record {
    std::vector<std::string> written;
    std::string lost;
  };
  void startRecord();
  Record takeRecord();

 private:
  SlipWriter w_;
  Spool spool_;  // after w_, which it writes through
  std::string statePath_;
  bool stateLost_ = false;
  bool recording_ = false;
  Record record_;
};

}  // namespace qv::printer
