#include "cli/parallel.h"

#include <algorithm>
#include <atomic>
#include <system_error>
#include <vector>

namespace qv::cli {

std::size_t forEachParallel(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work,
                            const ThreadStart& start) {
  if (count == 0) return 0;
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  const std::size_t wanted = std::min(std::max<std::size_t>(limit, 1), count);
  // The threads are joined before the counter and work go out of scope.
  std::vector<std::jthread> threads;
  threads.reserve(wanted);
  for (std::size_t k = 0; k < wanted; ++k) {
    try {
      threads.push_back(start ? start(worker) : std::jthread(worker));
    } catch (const std::system_error&) {
      // The system has no thread to spare now: trying more would only fail
      // again, and the ones running take the rest of the work.
      break;
    }
  }
  if (threads.empty()) worker();
  return std::max<std::size_t>(threads.size(), 1);
}

}  // namespace qv::cli
