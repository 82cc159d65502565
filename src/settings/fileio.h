#pragma once
// The file operations behind the settings file, one implementation per
// platform (fileio_posix.cpp, fileio_win.cpp). Paths are UTF-8 everywhere; a
// path that contains a NUL character names no file, so every operation fails
// on it instead of acting on a shorter path.
#include <optional>
#include <string>
#include <string_view>

namespace qv::files {

// Folder of the running executable, without a trailing separator; nothing
// when the platform cannot tell.
std::optional<std::string> exeFolder();

// The user's configuration folder: the roaming application-data folder on
// Windows; $XDG_CONFIG_HOME (when absolute) or $HOME/.config elsewhere.
// Nothing when it cannot be found. The folder need not exist.
std::optional<std::string> userConfigFolder();

// dir + separator + name; name alone when dir is empty.
std::string joinPath(std::string_view dir, std::string_view name);

// True when something (file, folder, link target) exists at path.
bool exists(const std::string& path);

// Opens path for writing, creating it when missing, then closes and deletes
// it. True when the open succeeded.
bool canCreate(const std::string& path);

// Creates path and any missing parents. Failures are ignored.
void makeFolders(const std::string& path);

// The whole content of a regular file; nothing when it cannot be read.
std::optional<std::string> readAll(const std::string& path);

// Creates or truncates path, writes data and flushes it to the disk.
// False on any failure (the file may then hold part of the data).
bool writeDurable(const std::string& path, std::string_view data);

// Renames from over to in one step, replacing an existing file, and makes
// the rename durable. False when it failed; to is then untouched.
bool replace(const std::string& from, const std::string& to);

// Deletes a file; failures are ignored.
void remove(const std::string& path);

// The two file steps of a save; tests put a failing one in place of either.
struct SaveSteps {
  bool (*write)(const std::string& path, std::string_view data) = writeDurable;
  bool (*replace)(const std::string& from, const std::string& to) = files::replace;
};

// Writes text to "<path>.tmp" and, only when that fully succeeded, replaces
// path with it. On any failure the ".tmp" file is deleted and path is left
// exactly as it was. True when path now holds text.
bool saveText(std::string_view text, const std::string& path, const SaveSteps& steps = {});

}  // namespace qv::files
