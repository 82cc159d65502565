// The BMP path of loadLogo where Windows' own loader is not available.
#include "render/logo_internal.h"

namespace qv {

Result<rgba> loadBmpLogo(const std::string& path) { return decodeBmpFile(path); }

}  // namespace qv
