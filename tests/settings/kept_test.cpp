// The settings file under damage and odd file system objects: nothing the
// operator had is ever lost. A damaged file loads as the defaults with a
// warning and is kept as "<name>.damaged" before the first save replaces
// it; a file that cannot be read, a read-only file and special files are
// never saved over; a save goes through symbolic links and keeps the mode
// of the file it replaces.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/fileio.h"
#include "scratch_folder.h"
#include "settings/config.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

class Kept : public testing::Test {
 protected:
  void SetUp() override { path_ = (root_ / "fendral.json").string(); }
  std::string at(const std::string& name) const { return (root_ / name).string(); }
  static void put(const std::string& path, const std::string& data) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << data;
  }
  static std::string get(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  std::vector<std::string> names() const {
    std::vector<std::string> out;
    for (const auto& e : fs::directory_iterator(root_.path())) out.push_back(e.path().filename().string());
    std::sort(out.begin(), out.end());
    return out;
  }
  static Config changed() {
    Config c = defaultConfig();
    c.Host = "10.1.2.3";
    c.ModelSet = true;
    return c;
  }

  test::ScratchFolder root_{"quorvan-kept"};
  std::string path_;
};

struct Damage {
  const char* name;
  std::string text;
  int line, column;  // where the JSON reader stops; 0: a JSON value that is no object
};

const Damage kDamage[] = {
    {"TrailingComma", "{\n  \"host\": \"10.0.0.9\",\n}", 3, 1},
    {"Comment", "{\n  // máy in quầy 1\n  \"host\": \"10.0.0.9\"\n}", 2, 3},
    {"NaN", "{\"pt\": NaN}", 1, 8},
    {"Utf16", std::string("\xFF\xFE{\0\"\0}\0", 8), 1, 1},
    {"Truncated", "{\"host\": \"10.0", 1, 15},
    {"NotAnObject", "[{\"host\": \"10.0.0.9\"}]", 0, 0},
};

class DamagedFile : public Kept, public testing::WithParamInterface<Damage> {};

TEST_P(DamagedFile, LoadsAsDefaultsWarnsAndIsKeptByTheFirstSave) {
  const Damage& d = GetParam();
  put(path_, d.text);
  const LoadedConfig l = loadConfigFile(path_);
  EXPECT_EQ(l.state, SettingsFile::Damaged);
  EXPECT_EQ(l.cfg, defaultConfig());
  EXPECT_NE(l.warning.find(path_), std::string::npos) << l.warning;
  EXPECT_NE(l.warning.find(path_ + ".damaged"), std::string::npos) << l.warning;
  if (d.line > 0) {
    const std::string place = "dòng " + std::to_string(d.line) + ", cột " + std::to_string(d.column);
    EXPECT_NE(l.warning.find(place), std::string::npos) << l.warning;
  }

  const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
  ASSERT_TRUE(saved) << saved.error().msg;
  EXPECT_EQ(saved->keptAs, path_ + ".damaged");
  EXPECT_EQ(get(path_ + ".damaged"), d.text);
  EXPECT_EQ(get(path_), configJson(changed()));
  // The file is sound now: the next save keeps nothing more.
  ASSERT_TRUE(saveConfigFile(defaultConfig(), path_));
  EXPECT_EQ(names(), (std::vector<std::string>{"fendral.json", "fendral.json.damaged"}));
}

INSTANTIATE_TEST_SUITE_P(Cases, DamagedFile, testing::ValuesIn(kDamage),
                         [](const testing::TestParamInfo<Damage>& i) { return std::string(i.param.name); });

TEST_F(Kept, AnEarlierKeptFileIsNeverOverwritten) {
  put(path_ + ".damaged", "first");
  put(path_ + ".damaged.1", "second");
  put(path_, "third,");
  EXPECT_NE(loadConfigFile(path_).warning.find(path_ + ".damaged.2"), std::string::npos);
  const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
  ASSERT_TRUE(saved) << saved.error().msg;
  EXPECT_EQ(saved->keptAs, path_ + ".damaged.2");
  EXPECT_EQ(get(path_ + ".damaged"), "first");
  EXPECT_EQ(get(path_ + ".damaged.1"), "second");
  EXPECT_EQ(get(path_ + ".damaged.2"), "third,");
}

// A save that fails after the damaged file was kept takes the second name
// back: nothing is left beside the file, which is as it was.
TEST_F(Kept, FailedSaveTakesTheKeptNameBack) {
  put(path_, "old,");
  files::SaveRules rules;
  rules.damaged = [](std::string_view) { return true; };
  files::SaveSteps steps;
  steps.replace = [](const std::string&, const std::string&) { return false; };
  EXPECT_FALSE(files::saveFile("new", path_, rules, steps));
  EXPECT_EQ(get(path_), "old,");
  EXPECT_EQ(names(), std::vector<std::string>{"fendral.json"});
}

TEST_F(Kept, SoundAndEmptyFilesAreNotKept) {
  for (const char* old : {"{\"host\": \"x\"}", "", "{}"}) {
    put(path_, old);
    const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
    ASSERT_TRUE(saved) << saved.error().msg;
    EXPECT_EQ(saved->keptAs, "") << old;
    EXPECT_EQ(names(), std::vector<std::string>{"fendral.json"}) << old;
  }
  EXPECT_EQ(loadConfigFile(at("none.json")).state, SettingsFile::Missing);
  EXPECT_EQ(loadConfigFile(path_).state, SettingsFile::Read);
  EXPECT_EQ(loadConfigFile(path_).warning, "");
}

// A file past 16 MiB is not read at all; it is damaged all the same, and
// kept, not lost.
TEST_F(Kept, FileTooLargeIsNotReadAndIsKept) {
  put(path_, "{\"host\": \"10.0.0.9\"}");
  fs::resize_file(path_, (std::uintmax_t{16} << 20) + 1);
  const LoadedConfig l = loadConfigFile(path_);
  EXPECT_EQ(l.state, SettingsFile::Damaged);
  EXPECT_EQ(l.cfg, defaultConfig());
  EXPECT_NE(l.warning.find("16 MiB"), std::string::npos) << l.warning;
  const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
  ASSERT_TRUE(saved) << saved.error().msg;
  EXPECT_EQ(fs::file_size(path_ + ".damaged"), (std::uintmax_t{16} << 20) + 1);
}

TEST_F(Kept, FolderIsNeitherReadNorReplaced) {
  fs::create_directories(path_);
  const LoadedConfig l = loadConfigFile(path_);
  EXPECT_EQ(l.state, SettingsFile::Unreadable);
  EXPECT_NE(l.warning.find("không phải là file thường"), std::string::npos) << l.warning;
  EXPECT_FALSE(saveConfigFile(changed(), path_));
  EXPECT_TRUE(fs::is_directory(path_));
}

#ifndef _WIN32
// A FIFO with no writer would keep a blocking open waiting forever, and a
// device gives endless bytes: both are refused at once, and never replaced.
TEST_F(Kept, SpecialFilesAreRefusedAtOnce) {
  ASSERT_EQ(::mkfifo(at("fifo.json").c_str(), 0600), 0);
  for (const std::string& path : {at("fifo.json"), std::string("/dev/zero"), std::string("/dev/null")}) {
    const LoadedConfig l = loadConfigFile(path);
    EXPECT_EQ(l.state, SettingsFile::Unreadable) << path;
    EXPECT_NE(l.warning.find("không phải là file thường"), std::string::npos) << l.warning;
  }
  const Result<SavedConfig> saved = saveConfigFile(changed(), at("fifo.json"));
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().msg.find("không phải là file thường"), std::string::npos) << saved.error().msg;
  EXPECT_TRUE(fs::is_fifo(at("fifo.json")));
}

// The mode of the file it replaces is kept (0600 stayed private, not 0644),
// and a new file takes the usual one.
TEST_F(Kept, ModeIsKept) {
  for (mode_t mode : {0600, 0640, 0664, 0604}) {
    put(path_, "{}");
    ASSERT_EQ(::chmod(path_.c_str(), mode), 0);
    ASSERT_TRUE(saveConfigTo(changed(), path_));
    struct stat st;
    ASSERT_EQ(::stat(path_.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, mode) << std::oct << mode;
  }
}

// Root may write anything, but a file without any write permission is a
// read-only file all the same; an ordinary user is refused by the system.
TEST_F(Kept, ReadOnlyFileIsNotReplaced) {
  put(path_, "{\"host\": \"old\"}");
  ASSERT_EQ(::chmod(path_.c_str(), 0444), 0);
  const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
  ASSERT_FALSE(saved);
  EXPECT_NE(saved.error().msg.find("chỉ đọc"), std::string::npos) << saved.error().msg;
  EXPECT_EQ(get(path_), "{\"host\": \"old\"}");
  EXPECT_EQ(names(), std::vector<std::string>{"fendral.json"});
}

struct LinkCase {
  const char* name;
  std::string link;  // what the settings path points to, relative to the folder
};

// The settings file as a symbolic link (absolute, relative, through a
// second link, dangling): the save writes the file the links lead to, and
// the links stay links.
TEST_F(Kept, SaveGoesThroughLinks) {
  fs::create_directories(root_ / "real");
  const LinkCase cases[] = {{"Relative", "real/a.json"},
                            {"Absolute", at("real/b.json")},
                            {"Chained", "second-link"},
                            {"Dangling", "real/new.json"}};
  fs::create_symlink("real/c.json", root_ / "second-link");
  for (const std::string f : {"a.json", "b.json", "c.json"}) put(at("real/" + f), "{\"host\": \"old\"}");
  for (const LinkCase& k : cases) {
    fs::remove(path_);
    fs::create_symlink(k.link, path_);
    const Result<SavedConfig> saved = saveConfigFile(changed(), path_);
    ASSERT_TRUE(saved) << k.name << ": " << saved.error().msg;
    EXPECT_TRUE(fs::is_symlink(path_)) << k.name;
    EXPECT_EQ(get(path_), configJson(changed())) << k.name;
    EXPECT_EQ(fs::canonical(saved->path), fs::canonical(path_)) << k.name;
  }
  EXPECT_TRUE(fs::is_symlink(root_ / "second-link"));
  EXPECT_EQ(get(at("real/c.json")), configJson(changed()));
}

TEST_F(Kept, LinkLoopIsRefused) {
  fs::create_symlink("loop-b", root_ / "loop-a");
  fs::create_symlink("loop-a", root_ / "loop-b");
  EXPECT_FALSE(saveConfigFile(changed(), at("loop-a")));
  EXPECT_EQ(loadConfigFile(at("loop-a")).state, SettingsFile::Unreadable);
}

// A link planted at the old fixed temporary name (or at any name a save
// might pick) is never followed: its target is left alone.
TEST_F(Kept, LinkAtTheOldTmpNameIsNotFollowed) {
  put(at("victim"), "precious");
  fs::create_symlink(at("victim"), path_ + ".tmp");
  put(path_, "{}");
  ASSERT_TRUE(saveConfigTo(changed(), path_));
  EXPECT_EQ(get(at("victim")), "precious");
  EXPECT_TRUE(fs::is_symlink(path_ + ".tmp"));
  EXPECT_EQ(get(path_), configJson(changed()));
}

// As root, the file keeps its owner too, so that its user can still save.
TEST_F(Kept, OwnerIsKeptWhereAllowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root may give a file to another user";
  put(path_, "{}");
  ASSERT_EQ(::chown(path_.c_str(), 65534, 65534), 0);
  ASSERT_TRUE(saveConfigTo(changed(), path_));
  struct stat st;
  ASSERT_EQ(::stat(path_.c_str(), &st), 0);
  EXPECT_EQ(st.st_uid, 65534u);
  EXPECT_EQ(st.st_gid, 65534u);
}
#endif

}  // namespace
}  // namespace qv
