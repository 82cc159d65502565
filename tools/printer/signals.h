#pragma once
// How the printer meets the stop requests and broken pipes of the platform
// (signals_posix.cpp: signals; signals_win.cpp: the console's events).
#include <atomic>

namespace qv::printer {

// Installs handlers for the stop requests of the platform (Ctrl+C, SIGTERM),
// which set the flag and return: the printer's loop looks at the flag.
void onStop(std::atomic<bool>* flag);

// A reader of the printer's output that goes away (a closed pipe) gives
// write errors instead of ending the printer. Nothing to do on Windows.
void ignoreBrokenPipes();

}  // namespace qv::printer
