// A journal writer in a process of its own, as quorvan-cli send is beside
// the window: THREADS threads each append COUNT lines to the journal at
// PATH (rotating at LIMIT bytes), starting once the file GO exists.
//
// usage: journal_writer PATH GO TAG COUNT THREADS LIMIT
// A line's printer field is "TAG-THREAD", its outcome names the line's
// number (journal_test.h: entryFor). Exit status: the number of lines that
// could not be written (capped at 100), 2 for bad usage.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "journal_lines.h"

int main(int argc, char** argv) {
  if (argc != 7) {
    std::fprintf(stderr, "usage: journal_writer PATH GO TAG COUNT THREADS LIMIT\n");
    return 2;
  }
  const std::string path = argv[1], go = argv[2], tag = argv[3];
  const int count = std::atoi(argv[4]), threads = std::atoi(argv[5]);
  const long long limit = std::atoll(argv[6]);
  qv::test::waitForFile(go);
  std::vector<int> failures(static_cast<size_t>(threads), 0);
  std::vector<std::thread> pool;
  for (int t = 0; t < threads; ++t)
    pool.emplace_back([&, t] {
      failures[static_cast<size_t>(t)] = qv::test::writeLines(path, tag + "-" + std::to_string(t), count, limit);
    });
  int failed = 0;
  for (int t = 0; t < threads; ++t) {
    pool[static_cast<size_t>(t)].join();
    failed += failures[static_cast<size_t>(t)];
  }
  return failed > 100 ? 100 : failed;
}
