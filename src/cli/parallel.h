#pragma once
// Work spread over a bounded number of threads.
#include <cstddef>
#include <functional>

namespace qv::cli {

// Calls work(i) once for every i below count, on at most `limit` threads at
// a time (at least one), and returns when every call has returned. Calls
// for different i run concurrently; work must not throw.
void forEachParallel(std::size_t count, std::size_t limit, const std::function<void(std::size_t)>& work);

}  // namespace qv::cli
