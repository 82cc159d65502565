#pragma once
// quorvan-printer's console: the log of what it does on standard output,
// warnings and the reasons it refuses or stops on standard error.
#include <string>

namespace qv::printer {

// One line of the log on standard output, flushed. When a line cannot be
// written (a full disk, a reader gone) the printer says so once on standard
// error and prints on without it; logComplete tells it at the end.
void logLine(const std::string& s);

// One line on standard error, flushed.
void warnLine(const std::string& s);

// False once a line of the log could not be written.
bool logComplete();

}  // namespace qv::printer
