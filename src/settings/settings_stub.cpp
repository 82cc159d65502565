// Placeholder until the settings file is implemented: defaults only.
#include "settings/config.h"

namespace qv {

void fixLine(Line&, const Line&) {}
std::string cfgPath() { return "fendral.json"; }
Config configFromText(const std::string&, bool) { return defaultConfig(); }
Config loadConfigFrom(const std::string&, bool* readOk) {
  if (readOk) *readOk = false;
  return defaultConfig();
}
Config loadConfig() { return defaultConfig(); }
std::string configJson(const Config&) { return "{}"; }
void saveConfig(const Config&) {}
bool saveConfigTo(const Config&, const std::string&) { return false; }

}  // namespace qv
