#pragma once
// The files of start-up: the state file, found or refused, and the folders
// the printer writes in. The state file is never replaced or half read
// here: a missing file means a new, empty printer; a damaged one is moved
// aside under a name of its own before anything is saved over it; anything
// else that is not a readable regular file stops the printer with the
// reason.
#include <cstddef>
#include <string>

#include "base/error.h"
#include "lock.h"
#include "stored.h"

namespace qv::printer {

// The largest state file read: one with the whole image memory stored is
// about 9 MiB (the images as hex).
inline constexpr std::size_t kMaxStateFile = std::size_t{16} << 20;
// Damaged copies kept beside a state file: PATH.damaged, PATH.damaged.1, …
// up to PATH.damaged.99, the names the settings file's copies take too.
inline constexpr int kMaxDamagedCopies = 99;

struct LoadedState {
  Stored stored;
  std::string log;       // for the console: what was found
  bool warning = false;  // log is a warning (a damaged file was moved aside)
};

// Reads the state file at path. Fails, with an English message naming the
// path and changing nothing, when something other than a regular file is
// there (a folder, FIFO or device), when it cannot be read, when it is
// larger than kMaxStateFile, or when it is damaged and cannot be moved aside
// (every copy name taken, or the move failed).
Result<LoadedState> loadState(const std::string& path);

// One printer to a state file: the lock that quorvan-printer holds for its
// lifetime on "PATH.lock" beside the state file (its symbolic links
// followed). The lock file and not the state file: every save renames a
// new state file over the old one, and a lock would go with the old one.
// The lock file is never deleted: a printer starting meanwhile would lock
// a file that the next one no longer sees. Fails, with an English message
// naming the state file, when another printer holds it or the lock file
// cannot be made.
Result<FileLock> lockState(const std::string& path);

// One line on what a state holds: model, numbering, images, table.
std::string describe(const Stored& s);

// Creates folder (and its parents) when missing and checks that a new file
// can be made in it, by making and deleting one of a name nothing else
// uses. Fails with an English message.
Status canWriteIn(const std::string& folder);

// The folder a file path lies in ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace qv::printer
