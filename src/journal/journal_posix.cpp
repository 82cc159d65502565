#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "base/fd_posix.h"
#include "journal/journal.h"

namespace qv::journal {

namespace {

// Rounds a writer may lose to others that rotate the journal between its
// open and its lock; each such round means a whole journal was written
// meanwhile, so a handful is plenty.
constexpr int kAttempts = 64;

int openForAppend(const std::string& path) {
  int fd;
  // O_NONBLOCK: a FIFO at the path is refused at once instead of waiting
  // for a reader; it changes nothing for a regular file.
  do {
    fd = ::open(path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC | O_NOCTTY | O_NONBLOCK, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

void lock(int fd) {
  // Without locks (some network file systems) the appends stay whole; only
  // two rotations at once could then drop the older journal.
  while (::flock(fd, LOCK_EX) != 0 && errno == EINTR) {
  }
}

// Whether the open file is still the one at the path: another writer may
// have moved it to the .1 name between our open and our lock.
bool stillAt(int fd, const std::string& path, struct stat& mine) {
  struct stat named;
  if (::fstat(fd, &mine) != 0) return false;
  return ::stat(path.c_str(), &named) == 0 && named.st_dev == mine.st_dev && named.st_ino == mine.st_ino;
}

bool writeOnce(int fd, std::string_view line) {
  ssize_t n;
  do {
    n = ::write(fd, line.data(), line.size());
  } while (n < 0 && errno == EINTR);
  return n == static_cast<ssize_t>(line.size());
}

}  // namespace

// The lock is held from the check of the size to the write, so of the
// writers that find the journal full only the first moves it; the others
// find it gone from the name and start again on the new one. The file is
// never truncated, so a line already written is never lost to a rotation
// other than by the one old file being replaced.
Status append(const std::string& path, std::string_view line, std::int64_t limit) {
  const auto cannot = [&] { return fail("không ghi được nhật ký " + path); };
  if (path.find('\0') != std::string::npos) return cannot();
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    Fd fd(openForAppend(path));
    if (!fd.ok()) return cannot();
    lock(fd.get());
    struct stat mine;
    if (!stillAt(fd.get(), path, mine)) continue;
    if (!S_ISREG(mine.st_mode)) return cannot();
    const std::int64_t size = mine.st_size;
    if (size > 0 && size + static_cast<std::int64_t>(line.size()) > limit &&
        ::rename(path.c_str(), oldPathFor(path).c_str()) == 0)
      continue;
    if (!writeOnce(fd.get(), line)) return cannot();
    return {};
  }
  return cannot();
}

}  // namespace qv::journal
