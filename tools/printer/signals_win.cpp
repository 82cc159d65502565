/*
 * Console control events set the flag given to onStop; returning TRUE marks each event as handled.
 */
#include <windows.h>

#include "signals.h"

namespace qv::printer {

namespace {

std::atomic<bool>* stopFlag = nullptr;

BOOL WINAPI onConsole(DWORD) {
  if (stopFlag) *stopFlag = true;
  return TRUE;
}

}  // namespace

void onStop(std::atomic<bool>* flag) {
  stopFlag = flag;
  SetConsoleCtrlHandler(onConsole, TRUE);
}

void ignoreBrokenPipes() {}

}  // namespace qv::printer
