#include "base/fileio.h"
#include "settings/config.h"

namespace qv {

// A blank path names no file beside the design either, so it comes back as
// it is without a test of its own.
std::string logoPathFor(const std::string& logo, const std::string& settingsPath) {
  if (logo.empty() || files::isAbsolute(logo)) return logo;
  const std::string folder = files::folderOf(settingsPath);
  if (folder.empty()) return logo;
  std::string beside = files::joinPath(folder, logo);
  return files::exists(beside) ? beside : logo;
}

std::string logoPathMoved(const std::string& logo, const std::string& from, const std::string& to) {
  const std::string found = logoPathFor(logo, from);
  return logoPathFor(logo, to) == found ? logo : found;
}

Config withDesignLogo(Config c, const std::string& settingsPath) {
  c.Logo = logoPathFor(c.Logo, settingsPath);
  return c;
}

}  // namespace qv
