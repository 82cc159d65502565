// The BMP path of loadLogo where Windows' own loader is not available.
#include "render/logo_internal.h"
#include "settings/fileio.h"

namespace qv {

Result<rgba> loadBmpLogo(const std::string& path) {
  // Only a regular file is read, as on the other path.
  std::expected<std::string, files::ReadFault> bytes = files::readRegular(path, kMaxLogoFileBytes);
  if (!bytes) return fail(fillMsg(kMsgBmpUnreadable, {logoFileName(path)}));
  return decodeBmp(*bytes, logoFileName(path));
}

}  // namespace qv
