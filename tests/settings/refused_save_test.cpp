// Saving the settings onto a disk that refuses them part of the way: the
// old file stays byte for byte, nothing is left beside it, and the save says
// it failed. These use the real file operations (no stand-in steps), with
// limits that hold for root as well.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "base/fileio.h"
#include "scratch_folder.h"
#include "settings/config.h"

#ifdef _WIN32
#include <windows.h>

#include "base/wintext.h"
#else
#include <sys/resource.h>

#include <csignal>
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

class RefusedSave : public testing::Test {
 protected:
  void SetUp() override {
    path_ = (root_ / "fendral.json").string();
    std::ofstream(path_, std::ios::binary) << kOld;
  }
#ifdef _WIN32
  // A read-only file would stay behind the folder's removal.
  void TearDown() override { SetFileAttributesW(u16(path_).c_str(), FILE_ATTRIBUTE_NORMAL); }
#endif
  // Nothing but the settings file in its folder: no temporary file left.
  bool onlyTheFile() const {
    int n = 0;
    for (const auto& e : fs::directory_iterator(root_.path())) n += e.path().filename() == "fendral.json" ? 1 : 100;
    return n == 1;
  }
  std::string content() const {
    std::ifstream in(path_, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static Config changed() {
    Config c = defaultConfig();
    c.Host = "192.168.1.77";
    c.Lines[0].Text = std::string(3000, 'x');  // far past the limits below
    return c;
  }

  static constexpr const char* kOld = "{\"host\": \"old\"}";
  test::ScratchFolder root_{"quorvan-refused"};
  std::string path_;
};

#ifndef _WIN32
// The file-size limit makes the system refuse the rest of a write with
// EFBIG: the disk "fills up" in the middle of the new file.
TEST_F(RefusedSave, DiskFullInTheMiddleOfTheNewFile) {
  rlimit old{};
  ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
  auto previous = std::signal(SIGXFSZ, SIG_IGN);  // the error, not the signal
  rlimit small = old;
  small.rlim_cur = 1000;
  ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
  const bool saved = saveConfigTo(changed(), path_);
  setrlimit(RLIMIT_FSIZE, &old);
  std::signal(SIGXFSZ, previous);

  EXPECT_FALSE(saved);
  EXPECT_EQ(content(), kOld);
  EXPECT_TRUE(onlyTheFile());
  ASSERT_TRUE(saveConfigTo(changed(), path_)) << "with room again the save goes through";
  EXPECT_EQ(loadConfigFrom(path_), changed());
}

// A device that is always full takes the bytes into its buffers and refuses
// them only when they are flushed.
TEST_F(RefusedSave, FullDeviceIsAFailedWrite) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  EXPECT_FALSE(files::writeDurable("/dev/full", configJson(changed())));
  files::SaveSteps steps;
  steps.write = [](files::TempFile&, std::string_view data) { return files::writeDurable("/dev/full", data); };
  EXPECT_FALSE(files::saveText(configJson(changed()), path_, steps));
  EXPECT_EQ(content(), kOld);
  EXPECT_TRUE(onlyTheFile());
}
#else
// A settings file marked read-only is not replaced, with a message (Wine
// running as root would replace it; the save looks first), and nothing is
// left beside it.
TEST_F(RefusedSave, ReadOnlySettingsFileIsLeftAlone) {
  ASSERT_TRUE(SetFileAttributesW(u16(path_).c_str(), FILE_ATTRIBUTE_READONLY));
  const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().msg.find("chỉ đọc"), std::string::npos) << saved.error().msg;
  EXPECT_EQ(content(), kOld);
  EXPECT_TRUE(onlyTheFile());
}
#endif

}  // namespace
}  // namespace qv
