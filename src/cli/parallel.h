#pragma once
// Work spread over a bounded number of threads.
#include <cstddef>
#include <functional>
#include <thread>

namespace qv::cli {

// How a worker thread is started: as std::jthread's constructor, which
// throws std::system_error when the system cannot start one more (a limit
// on processes or memory). Tests put a start that fails in its place.
using ThreadStart = std::function<std::jthread(std::function<void()>)>;

// Calls work(i) once for every i below count, on at most `limit` threads at
// a time (at least one), and returns when every call has returned. Calls
// for different i run concurrently; work must not throw. A thread that
// cannot be started is done without: the threads that did start share all
// the work, and when none could, the calling thread does it alone. Returns
// how many threads did the work (1 for the calling thread alone; 0 when
// count is 0).
std::size_t forEachParallel(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work,
                            const ThreadStart& start = {});

}  // namespace qv::cli
