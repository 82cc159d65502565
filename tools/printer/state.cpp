/*
 * Finds, locks and reads the state file at start-up, and checks the folders it is written in.
 * loadState turns a missing file into an empty printer. Any other read fault stops with its
 * reason. A file that does not parse is kept under a free .damaged name before starting empty.
 * lockState takes the lock file that belongs to the state file.
 */
#include "state.h"

#include <filesystem>

#include "settings/fileio.h"

namespace qv::printer {

namespace {

// The reason a state file cannot be used, for the console.
std::string why(files::ReadFault f) {
  switch (f) {
    case files::ReadFault::Denied:
      return "it cannot be read (permission denied)";
    case files::ReadFault::NotAFile:
      return "it is not a regular file (a folder, FIFO or device)";
    case files::ReadFault::TooLarge:
      return "it is larger than " + std::to_string(kMaxStateFile) + " bytes";
    case files::ReadFault::Missing:
    case files::ReadFault::Failed:
      break;
  }
  return "it cannot be read";
}

// Moves the file to the first free name of PATH.damaged, PATH.damaged.1, …
// (taken in the same step that finds it free): the damaged text is kept,
// and the state file's name is free for the new state.
Result<std::string> keepDamaged(const std::string& path) {
  // The limit of kMaxDamagedCopies + 1 covers PATH.damaged and .damaged.1 up to .damaged.99. The
  // file at path is removed only once keepFirstFree has returned the name it was kept under.
  auto kept = files::keepFirstFree(path, kMaxDamagedCopies + 1);
  if (kept) {
    files::remove(path);
    return *kept;
  }
  // A name in the error means a free name was found but keeping the file there failed. No name
  // means every copy name is taken.
  if (!kept.error().name.empty()) return fail("it could not be kept as " + kept.error().name);
  return fail(files::keptName(path, 0) + " up to .damaged." + std::to_string(kMaxDamagedCopies) + " are all taken");
}

}  // namespace

Result<FileLock> lockState(const std::string& path) {
  const auto target = files::inspect(path);
  // When inspect succeeds, the lock goes beside the file that path resolves to; otherwise it goes
  // beside path as given.
  const std::string lockPath = (target ? target->path : path) + ".lock";
  auto lock = FileLock::take(lockPath);
  if (lock) return std::move(*lock);
  if (lock.error() == FileLock::Fault::Held)
    return fail("the state file " + path + " is in use by another quorvan-printer (it holds " + lockPath +
                "); one state file serves one printer: give this one its own --state or --out");
  return fail("cannot lock the state file " + path + ": " + lockPath +
              " cannot be created or opened as a regular file");
}

std::string describe(const Stored& s) {
  return std::string(modelName(s.model)) + ", numbering " + (s.numbering ? "on" : "off") + ", " +
         std::to_string(s.images.size()) + " stored images, table " + tableName(activeTable(s));
}

Result<LoadedState> loadState(const std::string& path) {
  auto text = files::readRegular(path, static_cast<std::int64_t>(kMaxStateFile));
  if (!text && text.error() == files::ReadFault::Missing)
    return LoadedState{{}, "state: " + path + " (new, empty printer)", false};
  if (!text) return fail("cannot use the state file " + path + ": " + why(text.error()));
  auto s = storedFromJson(*text);
  if (s) return LoadedState{*s, "state: " + path + " (" + describe(*s) + ")", false};
  auto kept = keepDamaged(path);
  if (!kept)
    return fail("the state file " + path + " is " + s.error().msg + " and cannot be kept aside (" + kept.error().msg +
                "); stopping so that nothing is lost");
  return LoadedState{{},
                     "WARNING: the state file " + path + " is " + s.error().msg + "; kept as " + *kept +
                         ", starting with an empty printer",
                     true};
}

// The result of makeFolders is not looked at; the probe file reports any failure.
Status canWriteIn(const std::string& folder) {
  files::makeFolders(folder);
  files::Target probe;
  probe.path = files::joinPath(folder, ".quorvan-printer-probe");
  // Made exclusively under a name of its own, and deleted when it goes.
  if (!files::TempFile::beside(probe)) return fail("no file can be created in it");
  return {};
}

std::string folderOf(const std::string& path) {
  // The path goes through u8string, so its bytes are taken as UTF-8 rather than in the system code
  // page. For example, "out/state.json" gives "out" and "state.json" gives ".".
  const std::filesystem::path p(std::u8string(path.begin(), path.end()));
  const std::u8string folder = p.parent_path().u8string();
  return folder.empty() ? "." : std::string(folder.begin(), folder.end());
}

}  // namespace qv::printer
