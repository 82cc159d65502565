/*
 * Runs the queue that the Spool class declares. post appends a job under m_ and wakes the thread;
 * run takes jobs in order and writes each one outside the lock. Each result goes to done_, which
 * takeWritten empties and waitWritten watches. When no thread could be started, post writes each
 * slip itself. The destructor lets the thread finish the queue before joining it.
 */
#include "spool.h"

#include <chrono>
#include <exception>
#include <system_error>
#include <utility>

namespace qv::printer {

// thread_ is assigned in the constructor body, after every member has been initialised, so run
// never sees a mutex or queue that is not yet built.
Spool::Spool(SlipWriter& w) : w_(w) {
  try {
    thread_ = std::thread([this] { run(); });
  } catch (const std::system_error&) {
    // No thread: post writes each slip itself.
  }
}

// stopping_ is set under m_, so run cannot check its condition, miss the change and then wait for
// ever.
Spool::~Spool() {
  {
    const std::lock_guard lock(m_);
    stopping_ = true;
  }
  posted_.notify_all();
  if (thread_.joinable()) thread_.join();
}

void Spool::post(int owner, PackedSlip s, std::string what) {
  Job j{owner, std::move(s), std::move(what)};
  if (!thread_.joinable()) {
    Written done = write(j);
    const std::lock_guard lock(m_);
    done_.push_back(std::move(done));
    return;
  }
  {
    const std::lock_guard lock(m_);
    jobs_.push_back(std::move(j));
  }
  posted_.notify_one();
}

std::vector<Spool::Written> Spool::takeWritten() {
  const std::lock_guard lock(m_);
  return std::exchange(done_, {});
}

std::size_t Spool::waiting() const {
  const std::lock_guard lock(m_);
  // busy_ counts the slip being written, so waiting() does not fall to 0 while a slip is still on
  // its way to the disk.
  return jobs_.size() + busy_;
}

void Spool::waitWritten(int ms) {
  std::unique_lock lock(m_);
  // This returns at once when done_ already holds results.
  written_.wait_for(lock, std::chrono::milliseconds(ms), [this] { return !done_.empty(); });
}

void Spool::run() {
  std::unique_lock lock(m_);
  for (;;) {
    posted_.wait(lock, [this] { return stopping_ || !jobs_.empty(); });
    // Once stopping, the thread still writes every job left in the queue; it ends only when the
    // queue is empty.
    if (jobs_.empty()) return;  // stopping, and everything written
    Job j = std::move(jobs_.front());
    jobs_.pop_front();
    ++busy_;
    lock.unlock();
    Written done = write(j);
    // Emptying j frees the packed slip before the lock is taken again.
    j = Job{};
    lock.lock();
    --busy_;
    done_.push_back(std::move(done));
    written_.notify_all();
  }
}

Spool::Written Spool::write(Job& j) {
  Written done{j.owner, std::move(j.what), fail("")};
  // Nothing may leave this thread as an exception: a slip that runs out of
  // memory is a slip not written.
  try {
    done.path = w_.write(j.slip);
  } catch (const std::exception& e) {
    done.path = fail("cannot write a slip of " + std::to_string(j.slip.W) + "x" + std::to_string(j.slip.H) +
                     " dots: " + e.what());
  }
  return done;
}

}  // namespace qv::printer
