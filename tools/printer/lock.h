#pragma once
// An exclusive lock on a file, held for as long as its owner lives, between
// processes and between handles of one process alike (lock_posix.cpp: flock;
// lock_win.cpp: LockFileEx). The system lets it go when the process ends,
// however it ends.
#include <cstdint>
#include <expected>
#include <string>

namespace qv::printer {

class FileLock {
 public:
  enum class Fault {
    Held,    // another holder has it
    Failed,  // the file cannot be opened or created as a regular file
  };

  // Opens path, creating an empty file when there is none (never through a
  // symbolic link, never anything but a regular file), and locks it at once
  // or fails; it never waits.
  static std::expected<FileLock, Fault> take(const std::string& path);

  FileLock(FileLock&& o) noexcept : h_(o.release()) {}
  FileLock& operator=(FileLock&&) = delete;
  FileLock(const FileLock&) = delete;
  FileLock& operator=(const FileLock&) = delete;
  ~FileLock();

 private:
  explicit FileLock(std::intptr_t h) : h_(h) {}
  std::intptr_t release() {
    const std::intptr_t h = h_;
    h_ = -1;
    return h;
  }
  std::intptr_t h_ = -1;  // a file descriptor, or a Windows HANDLE
};

}  // namespace qv::printer
