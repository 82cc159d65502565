/*
 * POSIX file operations for the settings code, taking UTF-8 path strings and refusing any path
 * that holds a NUL byte. Fd owns one descriptor and closes it when it leaves scope, so early
 * returns leak nothing, while its close() lets a caller see a late write error. A durable save is
 * writeDurable to a side name followed by replace onto the target, which also syncs the target's
 * folder.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "settings/fileio.h"

namespace qv::files {

namespace {

// A NUL would end the C string early, so the system call would reach a shorter path than the one
// given.
bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

int openFile(const std::string& path, int flags) {
  if (hasNul(path)) return -1;
  int fd;
  do {
    // O_CLOEXEC keeps the descriptor out of started programs; the 0666 mode is reduced by the
    // umask when a file is created.
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

class Fd {
 public:
  explicit Fd(int fd) : fd_(fd) {}
  Fd(const Fd&) = delete;
  Fd& operator=(const Fd&) = delete;
  ~Fd() {
    if (fd_ >= 0) ::close(fd_);
  }
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }
  // Closes now and reports the result: some file systems report a failed
  // write only here.
  bool close() {
    int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
  }

 private:
  int fd_;
};

// The folder whose entry replace syncs: "a/b.json" gives "a", "/b.json" gives "/", "b.json" gives
// ".".
std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> exeFolder() {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    // readlink adds no terminator and cuts a long target short, so a result that fills the buffer
    // may be truncated; the buffer then doubles (256, 512, ...) until the result fits.
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      break;
    }
    buf.resize(buf.size() * 2);
  }
  auto slash = buf.rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : buf.substr(0, slash);
}

std::optional<std::string> userConfigFolder() {
  // A relative XDG_CONFIG_HOME is invalid by the XDG rules and is ignored.
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && xdg[0] == '/') return std::string(xdg);
  const char* home = std::getenv("HOME");
  if (home && home[0] != '\0') return joinPath(home, ".config");
  return std::nullopt;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '/') out += '/';
  out += name;
  return out;
}

bool exists(const std::string& path) {
  struct stat st;
  return !hasNul(path) && ::stat(path.c_str(), &st) == 0;
}

bool canCreate(const std::string& path) {
  Fd fd(openFile(path, O_WRONLY | O_CREAT));
  if (!fd.ok()) return false;
  fd.close();
  ::unlink(path.c_str());
  return true;
}

void makeFolders(const std::string& path) {
  if (hasNul(path)) return;
  std::error_code ec;
  // Failures land in ec and are dropped; a later open in that folder reports them.
  std::filesystem::create_directories(path, ec);
}

std::optional<std::string> readAll(const std::string& path) {
  Fd fd(openFile(path, O_RDONLY));
  if (!fd.ok()) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd.get(), buf, sizeof buf);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return std::nullopt;  // EISDIR for a folder, EIO, ...
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
  }
  return data;
}

bool writeDurable(const std::string& path, std::string_view data) {
  Fd fd(openFile(path, O_WRONLY | O_CREAT | O_TRUNC));
  if (!fd.ok()) return false;
  while (!data.empty()) {
    ssize_t n = ::write(fd.get(), data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    // A write of zero bytes counts as failure, since retrying it could loop forever.
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  // Syncing before close puts the data on disk before replace gives it the real name.
  if (::fsync(fd.get()) != 0) return false;
  return fd.close();
}

bool replace(const std::string& from, const std::string& to) {
  if (hasNul(from) || hasNul(to)) return false;
  if (::rename(from.c_str(), to.c_str()) != 0) return false;
  // The new name is durable only once the folder's entry is on the disk; the
  // rename has happened either way, so a failure here changes nothing.
  Fd dir(openFile(parentOf(to), O_RDONLY | O_DIRECTORY));
  if (dir.ok()) ::fsync(dir.get());
  return true;
}

void remove(const std::string& path) {
  if (!hasNul(path)) ::unlink(path.c_str());
}

}  // namespace qv::files
