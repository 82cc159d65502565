#pragma once
// The print connections' slips on their way to the disk: a thread of their
// own writes them one at a time, in the order they were posted, so that the
// loop serving the ports never waits for a PNG encoder or a disk. FEED's
// slips do not queue here: they are written where FEED is pressed, through
// the same SlipWriter, which numbers the slips of both.
//
// What waits is bounded by the caller: a slip waits packed (PackedSlip),
// and the printer posts at most one per print connection at a time.
#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "base/error.h"
#include "output.h"

namespace qv::printer {

class Spool {
 public:
  // Starts the writing thread. When no thread can be started (a process
  // limit), slips are written at once by post instead: slower, nothing lost.
  explicit Spool(SlipWriter& w);
  Spool(const Spool&) = delete;
  Spool& operator=(const Spool&) = delete;
  // Writes every slip still waiting, then ends the thread.
  ~Spool();

  // What became of a slip.
  struct Written {
    int owner = 0;             // as posted
    std::string what;          // as posted: what the log says of the slip
    Result<std::string> path;  // the picture's path, or why it was not written
  };

  // Queues a slip; owner and what come back with it from takeWritten.
  void post(int owner, PackedSlip s, std::string what);
  // The slips written, or failed, since the last call, in the order posted.
  std::vector<Written> takeWritten();
  // Slips posted and not yet written.
  std::size_t waiting() const;
  // Returns once a slip was written that takeWritten has not given yet, or
  // after ms milliseconds.
  void waitWritten(int ms);

 private:
  struct Job {
    int owner;
    PackedSlip slip;
    std::string what;
  };
  void run();
  Written write(Job& j);

  SlipWriter& w_;
  mutable std::mutex m_;
  std::condition_variable posted_, written_;
  std::deque<Job> jobs_;
  std::size_t busy_ = 0;  // jobs taken off the queue and not yet written
  std::vector<Written> done_;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace qv::printer
