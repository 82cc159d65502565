#pragma once
// The file operations of the virtual printer's start-up that must neither
// block nor replace anything, one implementation per platform
// (disk_posix.cpp, disk_win.cpp). Paths are UTF-8; a path holding a NUL
// character names no file. Error texts are English and say what failed.
#include <cstddef>
#include <optional>
#include <string>

#include "base/error.h"

namespace qv::printer::disk {

// The content of the regular file at path, or nothing when nothing is there.
// Fails for anything else that is there: a folder, FIFO or device (never
// opened in a way that could block or have an effect), a file that cannot
// be read, or one of more than maxBytes.
Result<std::optional<std::string>> readRegular(const std::string& path, std::size_t maxBytes);

// Renames from to `to` only when nothing is at `to` yet; the check and the
// rename are one step wherever the system allows. False when `to` is
// taken (nothing changed); fails when the rename itself fails.
Result<bool> renameToNew(const std::string& from, const std::string& to);

// Creates folder (and its parents) when missing and checks that a new file
// can be made in it, by making and deleting one of a name nothing else
// uses.
Status canWriteIn(const std::string& folder);

// The folder a file path lies in ("." for a bare name).
std::string folderOf(const std::string& path);

}  // namespace qv::printer::disk
