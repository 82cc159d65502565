#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <system_error>

#include "base/fd_posix.h"
#include "base/fileio.h"

namespace qv::files {

namespace {

bool hasNul(const std::string& s) { return s.find('\0') != std::string::npos; }

// As many links as the system itself follows in one path.
constexpr int kMaxLinks = 40;

int openFile(const std::string& path, int flags) {
  if (hasNul(path)) return -1;
  int fd;
  do {
    fd = ::open(path.c_str(), flags | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd;
}

// Writes all of data; false on any failure.
bool writeAll(int fd, std::string_view data) {
  while (!data.empty()) {
    ssize_t n = ::write(fd, data.data(), data.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    data.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

std::string parentOf(const std::string& path) {
  auto slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

}  // namespace

std::optional<std::string> exePath() {
  std::string buf(256, '\0');
  for (;;) {
    ssize_t n = ::readlink("/proc/self/exe", buf.data(), buf.size());
    if (n < 0) return std::nullopt;
    if (static_cast<size_t>(n) < buf.size()) {
      buf.resize(static_cast<size_t>(n));
      return buf;
    }
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> exeFolder() {
  const std::optional<std::string> exe = exePath();
  if (!exe) return std::nullopt;
  auto slash = exe->rfind('/');
  if (slash == std::string::npos) return std::nullopt;
  return slash == 0 ? std::string("/") : exe->substr(0, slash);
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

bool isAbsolute(std::string_view path) { return path.starts_with('/'); }

std::string folderOf(std::string_view path) {
  const size_t slash = path.rfind('/');
  if (slash == std::string_view::npos) return "";
  return std::string(path.substr(0, slash == 0 ? 1 : slash));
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
  std::filesystem::create_directories(path, ec);
}

std::expected<FileReader, ReadFault> FileReader::open(const std::string& path, std::int64_t cap) {
  if (hasNul(path)) return std::unexpected(ReadFault::Missing);
  // Looked at before opening: opening a device can do something by itself.
  struct stat st;
  if (::stat(path.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) return std::unexpected(ReadFault::NotAFile);
  // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
  const int fd = openFile(path, O_RDONLY | O_NONBLOCK | O_NOCTTY);
  if (fd < 0) {
    if (errno == ENOENT || errno == ENOTDIR) return std::unexpected(ReadFault::Missing);
    if (errno == EACCES || errno == EPERM) return std::unexpected(ReadFault::Denied);
    return std::unexpected(ReadFault::Failed);
  }
  FileReader file(fd, 0);
  if (::fstat(fd, &st) != 0) return std::unexpected(ReadFault::Failed);
  if (!S_ISREG(st.st_mode)) return std::unexpected(ReadFault::NotAFile);  // swapped in meanwhile
  if (st.st_size > cap) return std::unexpected(ReadFault::TooLarge);
  file.size_ = st.st_size;
  return file;
}

FileReader::~FileReader() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
}

std::int64_t FileReader::read(char* to, std::size_t n) {
  for (;;) {
    const ssize_t got = ::read(static_cast<int>(handle_), to, n);
    if (got >= 0) return got;
    if (errno != EINTR) return -1;  // EIO, ...
  }
}

std::optional<Target> inspect(const std::string& path) {
  if (hasNul(path)) return std::nullopt;
  Target t;
  t.path = path;
  for (int hops = 0;; ++hops) {
    struct stat st;
    if (::lstat(t.path.c_str(), &st) != 0) return t;  // nothing there (or nothing this user may see)
    if (S_ISLNK(st.st_mode)) {
      if (hops == kMaxLinks) return std::nullopt;
      std::string target(static_cast<size_t>(st.st_size > 0 ? st.st_size : 255) + 1, '\0');
      const ssize_t n = ::readlink(t.path.c_str(), target.data(), target.size());
      if (n <= 0 || static_cast<size_t>(n) >= target.size()) return std::nullopt;
      target.resize(static_cast<size_t>(n));
      if (target.starts_with("/proc/")) {
        // /dev/stdout and /dev/fd/N lead to the process's own open files
        // (a pipe, a terminal, a file opened for appending): such a name is
        // written into as it is, never replaced.
        t.path = path;
        t.exists = true;
        return t;
      }
      t.path = target.front() == '/' ? target : joinPath(parentOf(t.path), target);
      continue;
    }
    t.exists = true;
    t.regular = S_ISREG(st.st_mode);
    t.mode = st.st_mode & 07777;
    t.owner = st.st_uid;
    t.group = st.st_gid;
    // Root may write anything; a file marked read-only for everyone is left
    // alone all the same, as Windows leaves a read-only file.
    t.readOnly = ::geteuid() == 0 ? (st.st_mode & 0222) == 0
                                  : ::faccessat(AT_FDCWD, t.path.c_str(), W_OK, AT_EACCESS) != 0;
    return t;
  }
}

std::optional<TempFile> TempFile::beside(const Target& target) {
  if (hasNul(target.path)) return std::nullopt;
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", rd());
    const std::string name = target.path + suffix;
    // O_EXCL: a file or a link already there makes the creation fail; it is
    // never opened or followed.
    const int fd = openFile(name, O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW);
    if (fd < 0) {
      if (errno == EEXIST) continue;
      return std::nullopt;
    }
    TempFile tmp(name, fd);
    if (target.exists) {
      // The owner first: changing it may clear set-id bits of the mode.
      if (static_cast<uid_t>(target.owner) != ::geteuid() || static_cast<gid_t>(target.group) != ::getegid())
        (void)::fchown(fd, static_cast<uid_t>(target.owner), static_cast<gid_t>(target.group));
      if (::fchmod(fd, static_cast<mode_t>(target.mode)) != 0) return std::nullopt;
    }
    return tmp;
  }
  return std::nullopt;
}

void TempFile::close() {
  if (handle_ >= 0) ::close(static_cast<int>(handle_));
  handle_ = -1;
}

TempFile::~TempFile() {
  close();
  if (!keep_) ::unlink(path_.c_str());
}

bool TempFile::write(std::string_view data) {
  if (handle_ < 0) return false;
  return writeAll(static_cast<int>(handle_), data);
}

bool TempFile::finish() {
  if (handle_ < 0) return false;
  const int fd = static_cast<int>(handle_);
  handle_ = -1;
  const bool synced = ::fsync(fd) == 0;
  return ::close(fd) == 0 && synced;
}

bool writeInto(const std::string& path, std::string_view data) {
  // Appending: /dev/stdout opened again starts at offset 0, which would
  // write over what a file opened with ">>" already holds.
  Fd fd(openFile(path, O_WRONLY | O_APPEND | O_NOCTTY | O_NONBLOCK));
  if (!fd.ok()) return false;
  // Blocking again for the writes: a pipe may be full for a while.
  const int flags = ::fcntl(fd.get(), F_GETFL);
  if (flags < 0 || ::fcntl(fd.get(), F_SETFL, flags & ~O_NONBLOCK) != 0) return false;
  if (!writeAll(fd.get(), data)) return false;
  return fd.close();
}

bool keepAs(const std::string& from, const std::string& to) {
  if (hasNul(from) || hasNul(to)) return false;
  if (::link(from.c_str(), to.c_str()) == 0) return true;
  if (errno == EEXIST) return false;
  // No hard links on this file system: the file moves instead, never over
  // anything.
  return ::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0;
}

bool writeDurable(const std::string& path, std::string_view data) {
  Fd fd(openFile(path, O_WRONLY | O_CREAT | O_TRUNC));
  if (!fd.ok()) return false;
  if (!writeAll(fd.get(), data)) return false;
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
