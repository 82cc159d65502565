/*
 * Reads a file into memory up to a byte limit, renames a file only where nothing yet stands,
 * checks that a folder takes new files and finds a path's folder, on POSIX systems. Each entry
 * point first refuses a path holding a NUL, as c_str() would cut it short there. Failures come
 * back as text built from errno.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "disk.h"
#include "settings/fileio.h"

namespace qv::printer::disk {

namespace {

bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// Call only straight after the failing call, before anything else can change errno.
std::string reason() { return std::strerror(errno); }

// Owns one descriptor and closes it on every return path; copying is deleted so that it is closed
// only once.
class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }

 private:
  int fd_;
};

const char* const kNotRegular = "it is not a regular file (a folder, FIFO or device)";

}  // namespace

Result<std::optional<std::string>> readRegular(const std::string& path, std::size_t maxBytes) {
  if (hasNul(path)) return fail("the path holds a NUL character");
  struct stat st;
  if (::stat(path.c_str(), &st) != 0) {
    // A missing file is not a failure: it reads as an empty optional.
    if (errno == ENOENT) return std::optional<std::string>();
    return fail(reason());
  }
  // A FIFO or device is refused before it is opened; O_NONBLOCK covers one
  // put in its place between the two calls.
  if (!S_ISREG(st.st_mode)) return fail(kNotRegular);
  Fd fd(::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (fd.get() < 0) return fail(reason());
  // Checks the descriptor actually opened, not the path looked at before.
  if (::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode)) return fail(kNotRegular);
  const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
  // A file already too large is refused unread; the loop still checks, as the file can grow while
  // it is read.
  if (static_cast<std::uint64_t>(st.st_size) > maxBytes) return fail(tooLarge);
  std::string data;
  char buf[65536];
  for (;;) {
    const ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return fail(reason());
    if (n == 0) break;
    // With maxBytes 100000, one full read leaves 65536 bytes; a second full read would make
    // 131072, so the call fails.
    if (data.size() + static_cast<size_t>(n) > maxBytes) return fail(tooLarge);
    data.append(buf, static_cast<size_t>(n));
  }
  return std::optional<std::string>(std::move(data));
}

Result<bool> renameToNew(const std::string& from, const std::string& to) {
  if (hasNul(from) || hasNul(to)) return fail("the path holds a NUL character");
  // RENAME_NOREPLACE checks and renames in one step; false means `to` already exists.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
  if (errno == EEXIST) return false;
  if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP) return fail(reason());
  // A file system without the one-step form: look, then rename.
  struct stat st;
  // lstat, so a symbolic link at `to` counts as taken even when it points nowhere.
  if (::lstat(to.c_str(), &st) == 0) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return fail(reason());
  return true;
}

Status canWriteIn(const std::string& folder) {
  if (hasNul(folder)) return fail("the path holds a NUL character");
  std::error_code ec;
  std::filesystem::create_directories(folder, ec);
  // Together with the process id, the serial keeps the probe names of concurrent calls and
  // processes apart.
  static std::atomic<int> serial{0};
  const std::string probe = files::joinPath(folder, ".quorvan-printer-probe-" + std::to_string(::getpid()) + "-" +
                                                        std::to_string(serial++));
  const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
  // When creating the folder failed, that error explains the failure better than open's.
  if (fd < 0) return fail(ec ? ec.message() : reason());
  ::close(fd);
  ::unlink(probe.c_str());
  return {};
}

std::string folderOf(const std::string& path) {
  const auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "a/b/c" gives "a/b", "/a" gives "/", "name" gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

}  // namespace qv::printer::disk
