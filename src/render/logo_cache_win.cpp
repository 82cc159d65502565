// The file stamp of the logo cache on Windows: the attributes the file
// system keeps, without opening the file.
#include <windows.h>

#include "base/wintext.h"
#include "render/logo_cache.h"

namespace qv {

std::optional<FileStamp> fileStamp(const std::string& path) {
  // u16 drops NUL characters, which would name another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  WIN32_FILE_ATTRIBUTE_DATA a{};
  if (!GetFileAttributesExW(u16(path).c_str(), GetFileExInfoStandard, &a)) return std::nullopt;
  if (a.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) return std::nullopt;
  const auto join = [](DWORD hi, DWORD lo) { return static_cast<std::int64_t>(std::uint64_t{hi} << 32 | lo); };
  return FileStamp{join(a.nFileSizeHigh, a.nFileSizeLow),
                   join(a.ftLastWriteTime.dwHighDateTime, a.ftLastWriteTime.dwLowDateTime)};
}

}  // namespace qv
