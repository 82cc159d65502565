#pragma once
// The state file at start-up: what a printer found there, or why it must not
// start. The file is never replaced or half read here: a missing file means
// a new, empty printer; a damaged one is kept aside under a name of its own
// before anything is saved over it; anything else that is not a readable
// regular file stops the printer with the reason.
#include <cstddef>
#include <string>

#include "base/error.h"
#include "stored.h"

namespace qv::printer {

// The largest state file read: one with the whole image memory stored is
// about 9 MiB (the images as hex).
inline constexpr std::size_t kMaxStateFile = std::size_t{16} << 20;
// Damaged copies kept beside a state file: PATH.damaged, PATH.damaged.2, …
inline constexpr int kMaxDamagedCopies = 99;

struct LoadedState {
  Stored stored;
  std::string log;       // for the console: what was found
  bool warning = false;  // log is a warning (a damaged file was kept aside)
};

// Reads the state file at path. Fails, with an English message naming the
// path and changing nothing, when something other than a regular file is
// there (a folder, FIFO or device), when it cannot be read, when it is
// larger than kMaxStateFile, or when it is damaged and cannot be kept aside
// (every copy name up to PATH.damaged.99 taken, or the rename failed).
Result<LoadedState> loadState(const std::string& path);

// One line on what a state holds: model, numbering, images, table.
std::string describe(const Stored& s);

}  // namespace qv::printer
