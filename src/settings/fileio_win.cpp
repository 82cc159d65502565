#include <windows.h>
// After windows.h, which they build on.
#include <knownfolders.h>
#include <objbase.h>
#include <shlobj.h>


#include "base/wintext.h"
#include "settings/fileio.h"

namespace qv::files {

namespace {

class Handle {
 public:
  explicit Handle(HANDLE h) : h_(h) {}
  Handle(const Handle&) = delete;
  Handle& operator=(const Handle&) = delete;
  ~Handle() {
    if (ok()) CloseHandle(h_);
  }
  HANDLE get() const { return h_; }
  bool ok() const { return h_ != INVALID_HANDLE_VALUE && h_ != nullptr; }
  bool close() {
    HANDLE h = h_;
    h_ = INVALID_HANDLE_VALUE;
    return CloseHandle(h) != 0;
  }

 private:
  HANDLE h_;
};

class TaskMem {
 public:
  TaskMem() = default;
  TaskMem(const TaskMem&) = delete;
  TaskMem& operator=(const TaskMem&) = delete;
  ~TaskMem() { CoTaskMemFree(p_); }
  PWSTR* out() { return &p_; }
  PCWSTR get() const { return p_; }

 private:
  PWSTR p_ = nullptr;
};

// A UTF-8 path as UTF-16; nothing when it holds a NUL, which would cut the
// path short at the Windows call.
std::optional<std::wstring> wide(const std::string& path) {
  auto w = utf16(path);
  if (!w) return std::nullopt;
  return *std::move(w);
}

HANDLE openFile(const std::string& path, DWORD access, DWORD share, DWORD disposition) {
  auto w = wide(path);
  if (!w) return INVALID_HANDLE_VALUE;
  return CreateFileW(w->c_str(), access, share, nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

}  // namespace

std::optional<std::string> exeFolder() {
  std::wstring buf(MAX_PATH, L'\0');
  for (;;) {
    DWORD n = GetModuleFileNameW(nullptr, buf.data(), static_cast<DWORD>(buf.size()));
    if (n == 0) return std::nullopt;
    if (n < buf.size()) {
      buf.resize(n);
      break;
    }
    if (buf.size() >= 32768) return std::nullopt;  // longer than any Windows path
    buf.resize(buf.size() * 2);
  }
  auto sep = buf.find_last_of(L"\\/");
  if (sep == std::wstring::npos) return std::nullopt;
  return fromWide(std::wstring_view(buf).substr(0, sep));
}

std::optional<std::string> userConfigFolder() {
  TaskMem path;
  if (FAILED(SHGetKnownFolderPath(FOLDERID_RoamingAppData, 0, nullptr, path.out())) || !path.get()) {
    return std::nullopt;
  }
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

bool exists(const std::string& path) {
  auto w = wide(path);
  return w && GetFileAttributesW(w->c_str()) != INVALID_FILE_ATTRIBUTES;
}

bool canCreate(const std::string& path) {
  Handle h(openFile(path, GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_ALWAYS));
  if (!h.ok()) return false;
  h.close();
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

std::optional<std::string> readAll(const std::string& path) {
  Handle h(openFile(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, OPEN_EXISTING));
  if (!h.ok()) return std::nullopt;
  std::string data;
  char buf[65536];
  for (;;) {
    DWORD n = 0;
    if (!ReadFile(h.get(), buf, sizeof buf, &n, nullptr)) return std::nullopt;
    if (n == 0) break;
    data.append(buf, n);
  }
  return data;
}

bool writeDurable(const std::string& path, std::string_view data) {
  Handle h(openFile(path, GENERIC_WRITE, 0, CREATE_ALWAYS));
  if (!h.ok()) return false;
  while (!data.empty()) {
    DWORD chunk = data.size() > (1u << 30) ? (1u << 30) : static_cast<DWORD>(data.size());
    DWORD n = 0;
    if (!WriteFile(h.get(), data.data(), chunk, &n, nullptr) || n == 0) return false;
    data.remove_prefix(n);
  }
  if (!FlushFileBuffers(h.get())) return false;
  return h.close();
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
