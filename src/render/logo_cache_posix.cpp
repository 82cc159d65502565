// The file stamp of the logo cache on POSIX systems.
#include <sys/stat.h>

#include "render/logo_cache.h"

namespace qv {

std::optional<FileStamp> fileStamp(const std::string& path) {
  // stat would look at the path up to its first NUL, another file.
  if (path.find('\0') != std::string::npos) return std::nullopt;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return std::nullopt;
  return FileStamp{std::int64_t{st.st_size}, std::int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec};
}

}  // namespace qv
