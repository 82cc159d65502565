/*
 * Gives the same four disk operations for Windows through UTF-16 paths. A path that utf16 cannot
 * convert is reported as holding a NUL. Failures come back as the system's own message text, or
 * the bare error number when there is none.
 */
#include <windows.h>

#include <atomic>
#include <filesystem>
#include <system_error>

#include "base/wintext.h"
#include "disk.h"
#include "settings/fileio.h"

namespace qv::printer::disk {

namespace {

// Owns one handle and closes it on every return path; copies are deleted so it is closed once.
class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  // Both INVALID_HANDLE_VALUE and null count as no handle.
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }

 private:
  HANDLE h_;
};

// The default argument reads GetLastError at the call; a caller that made other calls in between
// passes the code it saved.
std::string reason(DWORD code = GetLastError()) {
  wchar_t buf[512];
  const DWORD n = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, buf,
                                 sizeof buf / sizeof buf[0], nullptr);
  // System messages end in a line break, stripped below; empty text falls back to a form such as
  // "Windows error 5".
  std::string text = n ? fromWide(std::wstring_view(buf, n)) : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' ')) text.pop_back();
  return text.empty() ? "Windows error " + std::to_string(code) : text;
}

const char* const kNotRegular = "it is not a regular file (a folder or device)";

}  // namespace

Result<std::optional<std::string>> readRegular(const std::string& path, std::size_t maxBytes) {
  auto w = utf16(path);
  if (!w) return fail("the path holds a NUL character");
  const DWORD attributes = GetFileAttributesW(w->c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES) {
    const DWORD code = GetLastError();
    // A missing file or missing folder on the way both read as an empty optional.
    if (code == ERROR_FILE_NOT_FOUND || code == ERROR_PATH_NOT_FOUND) return std::optional<std::string>();
    return fail(reason(code));
  }
  if (attributes & FILE_ATTRIBUTE_DIRECTORY) return fail(kNotRegular);
  // These share modes let other handles keep reading, writing or deleting the file while it is
  // read.
  Handle h(CreateFileW(w->c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr));
  if (!h.ok()) return fail(reason());
  // NUL, CON, COM1 and the like open as devices: nothing is read from them.
  if (GetFileType(h.get()) != FILE_TYPE_DISK) return fail(kNotRegular);
  LARGE_INTEGER size{};
  const std::string tooLarge = "it is larger than " + std::to_string(maxBytes) + " bytes";
  if (!GetFileSizeEx(h.get(), &size)) return fail(reason());
  // A file already too large is refused unread; the loop checks again as it can grow meanwhile.
  if (static_cast<std::uint64_t>(size.QuadPart) > maxBytes) return fail(tooLarge);
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return fail(reason());
    if (n == 0) break;
    // With maxBytes 100000 the second full 65536-byte read would reach 131072 and fails.
    if (data.size() + n > maxBytes) return fail(tooLarge);
    data.append(buf, n);
  }
  return std::optional<std::string>(std::move(data));
}

Result<bool> renameToNew(const std::string& from, const std::string& to) {
  auto f = utf16(from);
  auto t = utf16(to);
  if (!f || !t) return fail("the path holds a NUL character");
  // Anything already at `to`, file or folder, means false without moving.
  if (GetFileAttributesW(t->c_str()) != INVALID_FILE_ATTRIBUTES) return false;
  // Without MOVEFILE_REPLACE_EXISTING the move fails when `to` appeared
  // meanwhile.
  if (MoveFileExW(f->c_str(), t->c_str(), MOVEFILE_WRITE_THROUGH)) return true;
  const DWORD code = GetLastError();
  // Either code means `to` exists, reported as false rather than as a failure.
  if (code == ERROR_ALREADY_EXISTS || code == ERROR_FILE_EXISTS) return false;
  return fail(reason(code));
}

Status canWriteIn(const std::string& folder) {
  auto w = utf16(folder);
  if (!w) return fail("the path holds a NUL character");
  std::error_code ec;
  // Built from the wide path so that non-ASCII folder names survive.
  std::filesystem::create_directories(std::filesystem::path(*w), ec);
  static std::atomic<int> serial{0};
  const std::string probe = files::joinPath(folder, ".quorvan-printer-probe-" + std::to_string(GetCurrentProcessId()) +
                                                        "-" + std::to_string(serial++));
  // CREATE_NEW fails on an existing name, and FILE_FLAG_DELETE_ON_CLOSE removes the probe when the
  // Handle closes at return.
  Handle h(CreateFileW(u16(probe).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                       FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr));
  if (!h.ok()) return fail(ec ? ec.message() : reason());
  return {};
}

std::string folderOf(const std::string& path) {
  // Either separator ends the folder part.
  const auto sep = path.find_last_of("\\/");
  if (sep == std::string::npos) return ".";
  // "C:\state.json" lies in "C:\", not in the drive's current folder "C:".
  if (sep == 0 || (sep == 2 && path[1] == ':')) return path.substr(0, sep + 1);
  // "C:\a\b.json" gives "C:\a".
  return path.substr(0, sep);
}

}  // namespace qv::printer::disk
