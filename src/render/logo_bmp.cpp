// The BMP path of loadLogo where Windows' own loader is not available.
#include "render/logo_internal.h"

namespace qv {

File openLogoFile(const std::string& path) { return File(std::fopen(path.c_str(), "rb")); }

Result<rgba> loadBmpLogo(const std::string& path) {
  File f = openLogoFile(path);
  std::optional<std::string> bytes;
  if (f) bytes = readAll(f.get(), kMaxLogoFileBytes);
  if (!bytes) return fail(fillMsg(kMsgBmpUnreadable, {logoFileName(path)}));
  return decodeBmp(*bytes, logoFileName(path));
}

}  // namespace qv
