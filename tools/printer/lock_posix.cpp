/*
 * Opens or creates a regular file and takes an exclusive flock on it without waiting. The FileLock
 * owns the descriptor; its destructor closes it, which lets the lock go.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "lock.h"

namespace qv::printer {

std::expected<FileLock, FileLock::Fault> FileLock::take(const std::string& path) {
  if (path.find('\0') != std::string::npos) return std::unexpected(Fault::Failed);
  // O_NONBLOCK: a FIFO put in the file's place must not hold the open.
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK, 0644);
  if (fd < 0) return std::unexpected(Fault::Failed);
  // Wrapped before the checks, so every failure below closes the descriptor.
  FileLock lock(fd);
  struct stat st;
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return std::unexpected(Fault::Failed);
  // EWOULDBLOCK alone means another holder has it; any other error is Failed.
  if (::flock(fd, LOCK_EX | LOCK_NB) != 0) return std::unexpected(errno == EWOULDBLOCK ? Fault::Held : Fault::Failed);
  return lock;
}

FileLock::~FileLock() {
  if (h_ >= 0) ::close(static_cast<int>(h_));
}

}  // namespace qv::printer
