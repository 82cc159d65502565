#include "state.h"

#include "disk.h"

namespace qv::printer {

namespace {

// The first free name of PATH.damaged, PATH.damaged.2, …; the file is moved
// there in the same step that finds the name free.
Result<std::string> keepDamaged(const std::string& path) {
  for (int n = 1; n <= kMaxDamagedCopies; ++n) {
    const std::string to = path + ".damaged" + (n == 1 ? "" : "." + std::to_string(n));
    auto moved = disk::renameToNew(path, to);
    if (!moved) return fail("renaming it to " + to + " failed: " + moved.error().msg);
    if (*moved) return to;
  }
  return fail(path + ".damaged up to .damaged." + std::to_string(kMaxDamagedCopies) + " are all taken");
}

}  // namespace

std::string describe(const Stored& s) {
  return std::string(modelName(s.model)) + ", numbering " + (s.numbering ? "on" : "off") + ", " +
         std::to_string(s.images.size()) + " stored images, table " + tableName(activeTable(s));
}

Result<LoadedState> loadState(const std::string& path) {
  auto text = disk::readRegular(path, kMaxStateFile);
  if (!text) return fail("cannot use the state file " + path + ": " + text.error().msg);
  if (!*text) return LoadedState{{}, "state: " + path + " (new, empty printer)", false};
  auto s = storedFromJson(**text);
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

}  // namespace qv::printer
