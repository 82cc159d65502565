/*
 * Sends SIGINT and SIGTERM to a handler that only sets the flag given to onStop, and makes writes
 * to a closed pipe fail instead of ending the process.
 */
#include <signal.h>

#include "signals.h"

namespace qv::printer {

namespace {

// Null until onStop runs, so a signal arriving earlier sets nothing.
std::atomic<bool>* stopFlag = nullptr;
extern "C" void onSignal(int) {
  if (stopFlag) *stopFlag = true;
}

}  // namespace

void onStop(std::atomic<bool>* flag) {
  stopFlag = flag;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: poll returns at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

void ignoreBrokenPipes() { ::signal(SIGPIPE, SIG_IGN); }

}  // namespace qv::printer
