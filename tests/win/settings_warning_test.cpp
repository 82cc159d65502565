// The window and a settings file it cannot use as it is: the status line
// names the problem at start-up, and closing the window (which saves) keeps
// a damaged file aside instead of overwriting it with the defaults.
#include <gtest/gtest.h>
#include <windows.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "win/palette.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::Window;

class SettingsWarning : public Window {
 protected:
  void put(const std::string& path, const std::string& data) {
    std::ofstream(std::filesystem::path(u16(path)), std::ios::binary | std::ios::trunc) << data;
  }
  std::string get(const std::string& path) {
    std::ifstream in(std::filesystem::path(u16(path)), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
};

TEST_F(SettingsWarning, DamagedFileIsNamedAtStartAndKeptByTheSaveOnClose) {
  const std::string damaged = "{\n  \"host\": \"10.0.0.9\",\n}";
  put(settings, damaged);
  start();
  const std::string status = getText(app->lblStatus);
  EXPECT_TRUE(status.starts_with("Cảnh báo: file cài đặt ")) << status;
  EXPECT_NE(status.find(settings), std::string::npos) << status;
  EXPECT_NE(status.find("hỏng (dòng 3, cột 1)"), std::string::npos) << status;
  EXPECT_NE(status.find(settings + ".damaged"), std::string::npos) << status;
  EXPECT_EQ(app->statusColor, colErr);
  EXPECT_TRUE(shown(app->lblStatus)) << "the defaults have no model chosen, where the status line is hidden";

  SendMessageW(app->hwndMain, WM_CLOSE, 0, 0);
  EXPECT_EQ(get(settings + ".damaged"), damaged);
  EXPECT_EQ(loadConfigFile(settings).state, SettingsFile::Read);
  DeleteFileW(u16(settings + ".damaged").c_str());
}

TEST_F(SettingsWarning, SoundFileStartsReady) {
  put(settings, "{\"host\": \"10.0.0.9\"}");
  start();
  EXPECT_EQ(getText(app->lblStatus), "Sẵn sàng.");
  EXPECT_EQ(app->cfg.Host, "10.0.0.9");
}

}  // namespace
}  // namespace qv
