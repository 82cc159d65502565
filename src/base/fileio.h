#pragma once
// The file layer: reading bounded files and saving without ever losing the
// old one, for the settings file, logos, the pictures the programs write and
// the virtual printer's state. One implementation per platform
// (fileio_posix.cpp, fileio_win.cpp) beside the portable part
// (fileio_read.cpp, fileio_save.cpp). Paths are UTF-8 everywhere; a
// path that contains a NUL character names no file, so every operation fails
// on it instead of acting on a shorter path.
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.h"

namespace qv::files {

// The running executable's path; nothing when the platform cannot tell.
std::optional<std::string> exePath();

// Folder of the running executable, without a trailing separator; nothing
// when the platform cannot tell.
std::optional<std::string> exeFolder();

// The user's configuration folder: the roaming application-data folder on
// Windows; $XDG_CONFIG_HOME (when absolute) or $HOME/.config elsewhere.
// Nothing when it cannot be found. The folder need not exist.
std::optional<std::string> userConfigFolder();

// dir + separator + name; name alone when dir is empty.
std::string joinPath(std::string_view dir, std::string_view name);

// Whether path names its file without the current folder: from the root
// ("/…" on POSIX; "\…", "/…", "\\server\…" or a drive "C:…" on Windows).
bool isAbsolute(std::string_view path);

// The folder part of path: up to its last separator ("/", and on Windows
// also "\"), which is kept only when it is the root's ("/", "C:\"); empty
// when path has no folder.
std::string folderOf(std::string_view path);

// True when something (file, folder, link target) exists at path.
bool exists(const std::string& path);

// Opens path for writing, creating it when missing, then closes and deletes
// it. True when the open succeeded.
bool canCreate(const std::string& path);

// Creates path and any missing parents. Failures are ignored.
void makeFolders(const std::string& path);

// What a file read found instead of the content.
enum class ReadFault {
  Missing,   // nothing at the path
  Denied,    // there, but this user may not read it
  NotAFile,  // a folder, a FIFO, a device: never read
  TooLarge,  // a regular file past the cap: refused unread
  Failed,    // any other error while opening or reading
};

// Files past this size are not read whole by readAll.
inline constexpr std::int64_t kMaxReadBytes = std::int64_t{16} << 20;

// A regular file open for reading from its start, read a piece at a time
// (a logo far larger than what is kept of it). What stands at the path is
// looked at before it is opened, as for readRegular. Closed when it goes.
class FileReader {
 public:
  // The file at path, when it is a regular file of at most cap bytes.
  static std::expected<FileReader, ReadFault> open(const std::string& path, std::int64_t cap);
  FileReader(FileReader&& other) noexcept : handle_(other.handle_), size_(other.size_) { other.handle_ = -1; }
  FileReader& operator=(FileReader&&) = delete;
  FileReader(const FileReader&) = delete;
  ~FileReader();

  // The size when it was opened.
  std::int64_t size() const { return size_; }
  // Up to n bytes into to: how many were read, 0 at the end of the file,
  // -1 on a read error.
  std::int64_t read(char* to, std::size_t n);

 private:
  FileReader(std::intptr_t handle, std::int64_t size) : handle_(handle), size_(size) {}
  std::intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  std::int64_t size_ = 0;
};

// The whole content of the regular file at path, when it is at most cap
// bytes. What stands at the path is checked before anything is read: a FIFO
// is opened without waiting for a writer and never read, nor is a device or
// a folder, and a file larger than cap is refused unread (at most cap + 1
// bytes are ever read, should it grow meanwhile).
std::expected<std::string, ReadFault> readRegular(const std::string& path, std::int64_t cap);

// readRegular(path, kMaxReadBytes); nothing when it failed.
std::optional<std::string> readAll(const std::string& path);

// What stands at a path, its symbolic links followed.
struct Target {
  std::string path;         // where the links lead; path itself when there are none
  bool exists = false;      // something is there (at the end of the links)
  bool regular = false;     // and it is a regular file
  bool readOnly = false;    // and it may not be replaced: no write permission for
                            // this user (for root: none at all), or Windows'
                            // read-only attribute
  std::uint32_t mode = 0;   // POSIX permission bits of the file (0 elsewhere)
  std::int64_t owner = -1;  // POSIX owner and group of the file (-1 elsewhere)
  std::int64_t group = -1;
};

// Follows the symbolic links at path (up to 40, relative targets from the
// link's folder) and looks at what they lead to. Nothing when the links loop
// or cannot be read. A link into /proc (/dev/stdout, /dev/fd/N) is not
// followed: the path is then a special file (exists, not regular).
std::optional<Target> inspect(const std::string& path);

// A file of its own for one save, created exclusively beside a target: its
// name is the target's with a random part and ".tmp" appended, and the
// creation fails rather than open anything that already exists there, a
// link included. It starts empty, open for writing, with the mode (and,
// where allowed, the owner) of the file it is to replace. It is closed, and
// deleted unless kept, when it goes.
class TempFile {
 public:
  // Nothing when no such file can be created beside target (after a few
  // names that were taken).
  static std::optional<TempFile> beside(const Target& target);
  TempFile(TempFile&& other) noexcept;
  TempFile& operator=(TempFile&&) = delete;
  TempFile(const TempFile&) = delete;
  ~TempFile();

  const std::string& path() const { return path_; }
  // Writes all of data; false on any failure.
  bool write(std::string_view data);
  // Flushes the file to the disk and closes it; false on any failure (a
  // full disk may only be reported here).
  bool finish();
  // After the file was renamed into place: nothing to delete.
  void keep() { keep_ = true; }

 private:
  TempFile(std::string path, std::intptr_t handle) : path_(std::move(path)), handle_(handle) {}
  void close();
  std::string path_;
  std::intptr_t handle_ = -1;  // a file descriptor, or a Windows HANDLE
  bool keep_ = false;
};

// Creates or truncates path, writes data and flushes it to the disk.
// False on any failure (the file may then hold part of the data).
bool writeDurable(const std::string& path, std::string_view data);

// Renames from over to in one step, replacing an existing file, and makes
// the rename durable. False when it failed; to is then untouched.
bool replace(const std::string& from, const std::string& to);

// Keeps the file at from also as to without touching it, never replacing
// anything at to: a hard link where the file system has them (else a
// rename) on POSIX, a copy on Windows. False when to exists or it failed.
bool keepAs(const std::string& from, const std::string& to);

// Deletes a file; failures are ignored.
void remove(const std::string& path);

// tmp.write(data), then tmp.finish().
bool writeAndFinish(TempFile& tmp, std::string_view data);

// Writes all of data into the special file at path (standard output, a
// pipe, a device) as it is: no temporary file, no truncation, no flush to a
// disk. False on any failure, a full device included.
bool writeInto(const std::string& path, std::string_view data);

// The file steps of a save; tests put a failing one in place of either.
struct SaveSteps {
  bool (*write)(TempFile& tmp, std::string_view data) = writeAndFinish;
  bool (*replace)(const std::string& from, const std::string& to) = files::replace;
};

// "<path>.damaged" for n 0, else "<path>.damaged.<n>".
std::string keptName(const std::string& path, int n);

// The first kept name with nothing there yet: where a save would keep the
// file at path now.
std::string nextKeptName(const std::string& path);

// Why keepFirstFree kept nothing.
struct NotKept {
  bool gone = false;  // the file at path was no longer there
  std::string name;   // the name tried last; empty when all count were taken
};

// Keeps the file at path also under the first free one of keptName(path, 0)
// … keptName(path, count - 1), with keepAs (never over anything there, so
// two keepers never take one name): the name used, or why none was.
std::expected<std::string, NotKept> keepFirstFree(const std::string& path, int count);

// What a save did besides writing the file.
struct Saved {
  std::string path;    // the file written: the end of the links at the path
  std::string keptAs;  // where the file it replaced was kept, when it was
};

// How a save treats what it replaces.
struct SaveRules {
  // Text that is still worth keeping when the new text replaces it (a
  // damaged settings file): it is kept beside the file first, as
  // "<name>.damaged", ".damaged.1", ".damaged.2", … (never over an earlier
  // one). A file too large to read for this check is kept as well. Null:
  // nothing is kept.
  bool (*damaged)(std::string_view old) = nullptr;
  // What to do when something other than a regular file stands at the path
  // (a device, a FIFO): false refuses the save; true writes into it as it
  // is, without a temporary file (standard output, /dev/null).
  bool writeIntoSpecial = false;
  // The text the file is to hold until it is replaced: looked at again just
  // before the rename, a file that holds anything else by then (another
  // save came first) is not replaced. Null: not looked at.
  const std::string* unchangedFrom = nullptr;
};

// Replaces the file at path (through its links) with text as one atomic
// step: the text goes to a TempFile beside it, is flushed to the disk, and
// only then renamed over the file, so that a reader, a crash or another save
// at the same moment sees either the old file or the new one, whole. On
// every failure the temporary file is removed and the file left as it was.
// Refused, with a Vietnamese message naming the file:
//   - a file that exists but cannot be read (while rules.damaged asks to
//     look at it) or that is read-only;
//   - a folder, and any other special file unless rules.writeIntoSpecial;
//   - a damaged file that cannot be kept;
//   - a file that no longer holds rules.unchangedFrom.
// Failures to create, write, flush or rename give "không ghi được file %s".
Result<Saved> saveFile(std::string_view text, const std::string& path, const SaveRules& rules = {},
                       const SaveSteps& steps = {});

// saveFile with the default rules; true when path now holds text.
bool saveText(std::string_view text, const std::string& path, const SaveSteps& steps = {});

}  // namespace qv::files
