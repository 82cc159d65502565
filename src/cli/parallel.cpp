#include "cli/parallel.h"

#include <algorithm>
#include <atomic>
#include <thread>
#include <vector>

namespace qv::cli {

void forEachParallel(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work) {
  std::atomic<std::size_t> next{0};
  auto worker = [&] {
    for (std::size_t i = next++; i < count; i = next++) work(i);
  };
  // The threads are joined before the counter and work go out of scope.
  std::vector<std::jthread> threads(std::min(std::max<std::size_t>(limit, 1), count));
  for (auto& t : threads) t = std::jthread(worker);
}

}  // namespace qv::cli
