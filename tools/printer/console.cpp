#include "console.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace qv::printer {

namespace {

// Set once a line of the log could not be written: the log is said to be
// lost once only, and the exit status says so at the end.
bool logLost = false;

}  // namespace

void warnLine(const std::string& s) {
  std::fprintf(stderr, "%s\n", s.c_str());
  std::fflush(stderr);
}

void logLine(const std::string& s) {
  errno = 0;
  if (std::fprintf(stdout, "%s\n", s.c_str()) >= 0 && std::fflush(stdout) == 0) return;
  if (!logLost)
    warnLine(std::string("quorvan-printer: cannot write the log to standard output") +
             (errno ? std::string(" (") + std::strerror(errno) + ")" : "") + "; printing on without it");
  logLost = true;
  std::clearerr(stdout);
}

bool logComplete() { return !logLost; }

}  // namespace qv::printer
