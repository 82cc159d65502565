#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>

#include <cstdio>
#include <random>

#include "base/fileio.h"
#include "base/scoped_win.h"
#include "base/wintext.h"

namespace qv::files {

namespace {

// Closes the handle now; false when the system reports a failure (a write
// it could not complete).
bool closeChecked(win::UniqueHandle& h) { return CloseHandle(h.release()) != 0; }

// A string the shell allocated for the caller.
struct CoTaskMemFreeFn {
  void operator()(PWSTR p) const { CoTaskMemFree(p); }
};
using TaskString = win::Scoped<PWSTR, CoTaskMemFreeFn>;

// A UTF-8 path as UTF-16; nothing when it holds a NUL, which would cut the
// path short at the Windows call.
std::optional<std::wstring> wide(const std::string& path) {
  auto w = utf16(path);
  if (!w) return std::nullopt;
  return *std::move(w);
}

// Writes all of data; false on any failure.
bool writeAll(HANDLE h, std::string_view data) {
  while (!data.empty()) {
    DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD n = 0;
    if (!WriteFile(h, data.data(), chunk, &n, nullptr) || n == 0) return false;
    data.remove_prefix(n);
  }
  return true;
}

HANDLE openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  auto w = wide(path);
  if (!w) return INVALID_HANDLE_VALUE;
  return CreateFileW(w->c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> exePath() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      return fromWide(buf);
    }
    if (buf.size() >= 32768) return std::nullopt;  // longer than any Windows path
    buf.resize(buf.size() * 2);
  }
}

std::optional<std::string> exeFolder() {
  const std::optional<std::string> exe = exePath();
  if (!exe) return std::nullopt;
  auto sep = exe->find_last_of("\\/");
  if (sep == std::string::npos) return std::nullopt;
  return exe->substr(0, sep);
}

std::optional<std::string> userConfigFolder() {
  PWSTR raw = nullptr;
  const HRESULT hr = SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, &raw);
  const TaskString path(raw);  // freed on failure too, as the call asks
  if (FAILED(hr) || !path) return std::nullopt;
  std::string folder = fromWide(path.get());
  if (folder.empty()) return std::nullopt;
  return folder;
}

std::string joinPath(std::string_view dir, std::string_view name) {
  std::string out(dir);
  if (!out.empty() && out.back() != '\\' && out.back() != '/') out += '\\';
  out += name;
  return out;
}

bool isAbsolute(std::string_view path) {
  const auto letter = [](char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); };
  if (path.starts_with('\\') || path.starts_with('/')) return true;
  // "C:x" is relative to the current folder of drive C, not to any folder
  // of ours: it is taken as written, like a path from the root.
  return path.size() >= 2 && letter(path[0]) && path[1] == ':';
}

std::string folderOf(std::string_view path) {
  const size_t sep = path.find_last_of("\\/");
  if (sep == std::string_view::npos) return "";
  const bool root = sep == 0 || (sep == 2 && path[1] == ':');
  return std::string(path.substr(0, root ? sep + 1 : sep));
}

bool exists(const std::string& path) {
  auto w = wide(path);
  return w && GetFileAttributesW(w->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool canCreate(const std::string& path) {
  win::UniqueHandle h(
      openFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS));
  if (!h) return false;
  h.reset();
  remove(path);
  return true;
}

// Each folder on the way is made in turn; one that exists already (or a
// drive or server part, which cannot be made) fails harmlessly. Not
// std::filesystem: it alone would pull the whole iostream and locale
// machinery of libstdc++ into the window program, a third of its size.
void makeFolders(const std::string& path) {
  auto w = wide(path);
  if (!w) return;
  for (size_t i = 1; i <= w->size(); ++i) {
    if (i < w->size() && (*w)[i] != L'\\' && (*w)[i] != L'/') continue;
    CreateDirectoryW(w->substr(0, i).c_str(), nullptr);
  }
}

std::expected<FileReader, ReadFault> FileReader::open(const std::string& path, std::int64_t cap) {
  HANDLE h = openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING);
  if (h == INVALID_HANDLE_VALUE) {
    const DWORD err = GetLastError();
    if (err == ERROR_FILE_NOT_FOUND || err == ERROR_PATH_NOT_FOUND || err == ERROR_INVALID_NAME)
      return std::unexpected(ReadFault::Missing);
    if (err == ERROR_ACCESS_DENIED || err == ERROR_SHARING_VIOLATION || err == ERROR_LOCK_VIOLATION) {
      // A folder cannot be opened this way either.
      auto w = wide(path);
      const DWORD attrs = w ? GetFileAttributesW(w->c_str()) : INVALID_FILE_ATTRIBUTES;
      if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_DIRECTORY))
        return std::unexpected(ReadFault::NotAFile);
      return std::unexpected(ReadFault::Denied);
    }
    return std::unexpected(ReadFault::Failed);
  }
  FileReader file(reinterpret_cast<std::intptr_t>(h), 0);
  // CON, NUL, COM1, a pipe: never read.
  if (GetFileType(h) != FILE_TYPE_DISK) return std::unexpected(ReadFault::NotAFile);
  LARGE_INTEGER size{};
  if (!GetFileSizeEx(h, &size)) return std::unexpected(ReadFault::Failed);
  if (size.QuadPart > cap) return std::unexpected(ReadFault::TooLarge);
  file.size_ = size.QuadPart;
  return file;
}

FileReader::~FileReader() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
}

std::int64_t FileReader::read(char* to, std::size_t n) {
  DWORD got = 0;
  const DWORD chunk = n > (1u << 30) ? (1u << 30) : static_cast<DWORD>(n);
  if (!::ReadFile(reinterpret_cast<HANDLE>(handle_), to, chunk, &got, nullptr)) return -1;
  return got;
}

namespace {

// The path a symbolic link or junction leads to, when it leads somewhere.
std::optional<std::string> finalPath(const std::wstring& w) {
  win::UniqueHandle h(CreateFileW(w.c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  if (!h) return std::nullopt;
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    const DWORD n = GetFinalPathNameByHandleW(h.get(), buf.data(), static_cast<DWORD>(buf.size()), VOLUME_NAME_DOS);
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    buf.resize(n + 1);
  }
  if (buf.starts_with(L"\\\\?\\UNC\\")) buf = L"\\\\" + buf.substr(8);
  else if (buf.starts_with(L"\\\\?\\")) buf = buf.substr(4);
  return fromWide(buf);
}

}  // namespace

std::optional<Target> inspect(const std::string& path) {
  auto w = wide(path);
  if (!w) return std::nullopt;
  Target t;
  t.path = path;
  DWORD attrs = GetFileAttributesW(w->c_str());
  if (attrs != INVALID_FILE_ATTRIBUTES && (attrs & FILE_ATTRIBUTE_REPARSE_POINT)) {
    // A link that leads nowhere is replaced like a missing file.
    if (std::optional<std::string> to = finalPath(*w)) {
      t.path = *to;
      w = wide(t.path);
      if (!w) return std::nullopt;
      attrs = GetFileAttributesW(w->c_str());
    }
  }
  if (attrs == INVALID_FILE_ATTRIBUTES) return t;
  t.exists = true;
  t.readOnly = (attrs & FILE_ATTRIBUTE_READONLY) != 0;
  win::UniqueHandle h(CreateFileW(w->c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                  OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  t.regular = !(attrs & FILE_ATTRIBUTE_DIRECTORY) && h && GetFileType(h.get()) == FILE_TYPE_DISK;
  return t;
}

std::optional<TempFile> TempFile::beside(const Target& target) {
  std::random_device rd;
  for (int attempt = 0; attempt < 16; ++attempt) {
    char suffix[16];
    std::snprintf(suffix, sizeof suffix, ".%08x.tmp", rd());
    const std::string name = target.path + suffix;
    // CREATE_NEW: a file or a link already there makes the creation fail.
    HANDLE h = openFile(name, GENERIC_WRITE, 0, CREATE_NEW);
    if (h != INVALID_HANDLE_VALUE) return TempFile(name, reinterpret_cast<std::intptr_t>(h));
    if (GetLastError() != ERROR_FILE_EXISTS && GetLastError() != ERROR_ALREADY_EXISTS) return std::nullopt;
  }
  return std::nullopt;
}

void TempFile::close() {
  if (handle_ != -1) CloseHandle(reinterpret_cast<HANDLE>(handle_));
  handle_ = -1;
}

TempFile::~TempFile() {
  close();
  if (!keep_) remove(path_);
}

bool TempFile::write(std::string_view data) {
  if (handle_ == -1) return false;
  return writeAll(reinterpret_cast<HANDLE>(handle_), data);
}

bool TempFile::finish() {
  if (handle_ == -1) return false;
  const HANDLE h = reinterpret_cast<HANDLE>(handle_);
  handle_ = -1;
  const bool flushed = FlushFileBuffers(h) != 0;
  return CloseHandle(h) != 0 && flushed;
}

bool writeInto(const std::string& path, std::string_view data) {
  win::UniqueHandle h(openFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, OPEN_EXISTING));
  if (!h) return false;
  if (!writeAll(h.get(), data)) return false;
  return closeChecked(h);
}

bool keepAs(const std::string& from, const std::string& to) {
  auto f = wide(from);
  auto t = wide(to);
  if (!f || !t) return false;
  // A copy, not a hard link: a second name of a file that another program
  // holds open without allowing deletion could not be taken back should
  // the save then fail. Never over anything.
  return CopyFileW(f->c_str(), t->c_str(), TRUE) != 0;
}

bool writeDurable(const std::string& path, std::string_view data) {
  win::UniqueHandle h(openFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
  if (!h) return false;
  if (!writeAll(h.get(), data)) return false;
  if (!FlushFileBuffers(h.get())) return false;
  return closeChecked(h);
}

bool replace(const std::string& from, const std::string& to) {
  auto f = wide(from);
  auto t = wide(to);
  // A plain rename fails over an existing file on Windows; MoveFileExW
  // replaces it in one step and returns only once the move is on the disk.
  return f && t && MoveFileExW(f->c_str(), t->c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH) != 0;
}

void remove(const std::string& path) {
  if (auto w = wide(path)) DeleteFileW(w->c_str());
}

}  // namespace qv::files
