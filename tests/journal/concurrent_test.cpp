// Writers at the same moment: threads of this process (as the window's
// jobs) and processes of their own with several threads each (as a
// scheduled quorvan-cli send serving printers in parallel), round after
// round, with the journal rotating under them.
#include <gtest/gtest.h>

#include <filesystem>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "journal_lines.h"
#include "scratch_folder.h"

#ifdef _WIN32
#include <windows.h>

#include "base/wintext.h"
#else
#include <spawn.h>
#include <sys/wait.h>
extern char** environ;
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

std::string readFile(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// A journal_writer process.
class Writer {
 public:
  explicit Writer(const std::vector<std::string>& args) {
#ifdef _WIN32
    std::wstring cmd = L"\"" + u16(JOURNAL_WRITER) + L"\"";
    for (const auto& a : args) cmd += L" \"" + u16(a) + L"\"";
    STARTUPINFOW si{};
    si.cb = sizeof si;
    PROCESS_INFORMATION pi{};
    if (CreateProcessW(nullptr, cmd.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &si, &pi)) {
      CloseHandle(pi.hThread);
      process_ = pi.hProcess;
    }
#else
    std::vector<std::string> all{JOURNAL_WRITER};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (auto& a : all) argv.push_back(a.data());
    argv.push_back(nullptr);
    if (posix_spawn(&pid_, JOURNAL_WRITER, nullptr, nullptr, argv.data(), environ) != 0) pid_ = -1;
#endif
  }
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  // The exit status; -1 when the process did not start or did not end well.
  int wait() {
#ifdef _WIN32
    if (!process_) return -1;
    WaitForSingleObject(process_, INFINITE);
    DWORD code = 0;
    GetExitCodeProcess(process_, &code);
    CloseHandle(process_);
    process_ = nullptr;
    return static_cast<int>(code);
#else
    if (pid_ < 0) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
#endif
  }
  ~Writer() { wait(); }

 private:
#ifdef _WIN32
  HANDLE process_ = nullptr;
#else
  pid_t pid_ = -1;
#endif
};

struct Round {
  int threads = 3;         // in this process
  int processes = 3;       // each with cliThreads threads
  int cliThreads = 2;
  int lines = 12;          // per writer
  long long limit = 8192;  // the rotation limit
};

// Writes one round into a fresh folder; what the journal and its old file
// hold afterwards, one after the other.
struct Written {
  std::string old, current;
  std::vector<std::string> writers;
};

Written writeRound(const Round& r, const fs::path& folder) {
  const std::string log = (folder / "fendral.log").string(), go = (folder / "go").string();
  Written w;
  std::vector<std::unique_ptr<Writer>> processes;
  for (int p = 0; p < r.processes; ++p) {
    const std::string tag = "cli" + std::to_string(p);
    for (int t = 0; t < r.cliThreads; ++t) w.writers.push_back(tag + "-" + std::to_string(t));
    processes.push_back(std::make_unique<Writer>(std::vector<std::string>{
        log, go, tag, std::to_string(r.lines), std::to_string(r.cliThreads), std::to_string(r.limit)}));
  }
  std::vector<int> failed(static_cast<size_t>(r.threads), 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < r.threads; ++t) {
    w.writers.push_back("window-" + std::to_string(t));
    threads.emplace_back([&, t] {
      test::waitForFile(go);
      failed[static_cast<size_t>(t)] = test::writeLines(log, "window-" + std::to_string(t), r.lines, r.limit);
    });
  }
  std::ofstream(go) << "go";
  for (auto& t : threads) t.join();
  for (int f : failed) EXPECT_EQ(f, 0) << "lines a thread could not write";
  for (auto& p : processes) EXPECT_EQ(p->wait(), 0) << "lines a process could not write";
  w.old = readFile(journal::oldPathFor(log));
  w.current = readFile(log);
  return w;
}

// Each line of a journal text as (writer, number); a line that is not
// exactly that writer's line of that number (torn, or mixed with another)
// fails the test.
std::vector<std::pair<std::string, int>> linesOf(const std::string& text) {
  std::vector<std::pair<std::string, int>> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    // "2026-12-16 00:00:SS | job | writer | …": the seconds are the number.
    const auto job = line.find(" | "), writer = line.find(" | ", job + 3), end = line.find(" | ", writer + 3);
    const std::string name = end == std::string::npos ? "" : line.substr(writer + 3, end - writer - 3);
    const int seq = line.size() > 19 ? std::atoi(line.substr(17, 2).c_str()) : -1;
    EXPECT_EQ(line + "\n", test::lineFor(name, seq)) << "a torn or mixed line";
    out.emplace_back(name, seq);
  }
  return out;
}

TEST(JournalWriters, NeverMixALineNorLoseOneAcrossARotation) {
  const Round r;
#ifdef _WIN32
  const int rounds = 15;  // processes start slowly under Wine
#else
  const int rounds = 60;
#endif
  int rotated = 0;
  for (int round = 0; round < rounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round));
    test::ScratchFolder folder("quorvan-journal-writers");
    const Written w = writeRound(r, folder.path());
    rotated += !w.old.empty();
    EXPECT_LE(static_cast<long long>(w.old.size()), r.limit);
    EXPECT_LE(static_cast<long long>(w.current.size()), r.limit);

    // Every line of every writer is there once, each writer's in its own
    // order, the old file's before the current one's.
    std::map<std::string, int> next;
    for (const auto& [writer, seq] : linesOf(w.old + w.current)) {
      EXPECT_EQ(seq, next[writer]) << writer;
      next[writer] = seq + 1;
    }
    for (const auto& writer : w.writers) EXPECT_EQ(next[writer], r.lines) << writer;
    if (HasFailure()) break;
  }
  EXPECT_EQ(rotated, rounds) << "each round's lines pass the limit once";
}

}  // namespace
}  // namespace qv
