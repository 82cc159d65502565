// Where the settings file lives, and saving it without ever losing the old one.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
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
#endif

namespace qv {
namespace {

namespace fs = std::filesystem;

// Builds a path from UTF-8 bytes through std::u8string, so that non-ASCII names such as the folder
// in the Vietnamese test are not read in the narrow system encoding, which on Windows is the ANSI
// code page.
fs::path P(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// The reverse of P: the path's UTF-8 form, copied byte for byte into the std::string form that the
// settings functions take and return.
std::string S(const fs::path& p) {
  auto u = p.u8string();
  return std::string(u.begin(), u.end());
}

// Binary and truncating, so the file holds exactly data with no line-end translation; the ASSERT
// inside a void helper ends only this helper, not the calling test.
void writeBytes(const std::string& path, const std::string& data) {
  std::ofstream out(P(path), std::ios::binary | std::ios::trunc);
  out << data;
  ASSERT_TRUE(out.good()) << path;
}

// A missing or unreadable file yields an empty string rather than an error, since the stream then
// gives no characters.
std::string readBytes(const std::string& path) {
  std::ifstream in(P(path), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// The error_code overload returns false instead of throwing when the path cannot be checked, for
// example one that lies below a plain file.
bool present(const std::string& path) {
  std::error_code ec;
  return fs::exists(P(path), ec);
}

// The names in a folder, sorted: what a save left beside the file.
std::vector<std::string> names(const std::string& dir) {
  // Sorted so that the comparisons below do not depend on the order in which the file system lists
  // entries; directory_iterator never yields "." or "..".
  std::vector<std::string> out;
  for (const auto& e : fs::directory_iterator(P(dir))) out.push_back(S(e.path().filename()));
  std::sort(out.begin(), out.end());
  return out;
}

// A fresh folder per test, removed afterwards.
class Files : public testing::Test {
 protected:
  // Joins rel under the scratch root; at("") names the root folder itself, which is how names
  // lists what a save left there.
  std::string at(const std::string& rel) const { return S(root_ / P(rel)); }
  // A folder that cannot be written, even by root: it lies below a file.
  std::string unwritable() {
    // Any path below a plain file fails to be created or written with a not-a-directory error,
    // whatever the permissions, so this works even when the tests run as root.
    writeBytes(at("plain-file"), "x");
    return at("plain-file/sub");
  }

  // Each test gets its own randomly named folder, and everything made in it is removed when the
  // fixture is destroyed.
  test::ScratchFolder root_{"quorvan-settings"};
};

// --- cfgPathIn ---------------------------------------------------------------

TEST_F(Files, ExistingFileBesideTheExecutableIsUsedWithoutProbing) {
  fs::create_directories(P(at("exe")));
  writeBytes(at("exe/fendral.json"), "{}");
  // cfgPathIn takes the executable folder first and the user config folder second; with
  // fendral.json already present, the test expects that file back, with no probe file written and
  // no config folder made.
  EXPECT_EQ(P(cfgPathIn(at("exe"), at("cfg"))), P(at("exe/fendral.json")));
  EXPECT_FALSE(present(at("exe/fendral.json.test")));
  EXPECT_FALSE(present(at("cfg")));
}

TEST_F(Files, WritableExecutableFolderIsChosenAndTheProbeDeleted) {
  fs::create_directories(P(at("exe")));
  // The folder is writable, so the probe file must be created and then removed again; the
  // emptiness check below is what proves the removal.
  EXPECT_EQ(P(cfgPathIn(at("exe"), at("cfg"))), P(at("exe/fendral.json")));
  EXPECT_TRUE(fs::is_empty(P(at("exe"))));  // no ".test" left, no settings file created
  EXPECT_FALSE(present(at("cfg")));
}

TEST_F(Files, UnwritableExecutableFolderFallsBackToNalvoro) {
  // The probe cannot be made below a plain file, so the answer falls back to cfg/Nalvoro; cfg did
  // not exist, so both it and Nalvoro must be created, but the settings file itself must not be.
  std::string path = cfgPathIn(unwritable(), at("cfg"));
  EXPECT_EQ(P(path), P(at("cfg/Nalvoro/fendral.json")));
  EXPECT_TRUE(fs::is_directory(P(at("cfg/Nalvoro"))));  // created, with its missing parent
  EXPECT_FALSE(present(path));
}

TEST_F(Files, UnknownExecutableFolderFallsBackToNalvoro) {
  // Passing nullopt for the executable folder skips the probe entirely; "a/b" does not exist yet,
  // so the fallback has to create three levels of folders.
  EXPECT_EQ(P(cfgPathIn(std::nullopt, at("a/b"))), P(at("a/b/Nalvoro/fendral.json")));
  EXPECT_TRUE(fs::is_directory(P(at("a/b/Nalvoro"))));
}

TEST_F(Files, NoFolderAtAllGivesTheBareName) {
  // With no usable folder on either side, the bare file name comes back, and it then resolves
  // against the working directory.
  EXPECT_EQ(cfgPathIn(unwritable(), std::nullopt), "fendral.json");
  EXPECT_EQ(cfgPathIn(std::nullopt, std::nullopt), "fendral.json");
}

TEST_F(Files, UncreatableNalvoroIsStillTheAnswer) {
  std::string cfg = unwritable();
  // Nalvoro cannot be created below a plain file, yet the expected answer is still the path under
  // it: a failure to create the folder does not change the result.
  EXPECT_EQ(P(cfgPathIn(std::nullopt, cfg)), P(cfg) / "Nalvoro" / "fendral.json");
}

TEST_F(Files, PlatformFoldersAreFound) {
  // Queries the real platform; the executable folder has to exist and has to hold the test binary,
  // which is matched by its stem so that an extension such as .exe does not matter.
  auto exe = files::exeFolder();
  ASSERT_TRUE(exe.has_value());
  EXPECT_TRUE(fs::is_directory(P(*exe))) << *exe;
  // The test binary itself lives there.
  bool found = false;
  for (const auto& e : fs::directory_iterator(P(*exe))) {
    found = found || e.path().stem() == "test_settings";
  }
  EXPECT_TRUE(found) << *exe;
  EXPECT_TRUE(files::userConfigFolder().has_value());
}

TEST_F(Files, CfgPathUsesTheExecutableFolderWhenWritable) {
  auto exe = files::exeFolder();
  ASSERT_TRUE(exe.has_value());
  // Runs against the real build folder; with a settings file already there, cfgPath would return
  // it without probing, so the checks below would not test the probe.
  if (files::exists(files::joinPath(*exe, "fendral.json"))) GTEST_SKIP() << "a settings file sits beside the tests";
  // Expects the build folder to be writable; the two checks after it show that the probe was
  // removed and that merely asking for the path creates no settings file.
  EXPECT_EQ(cfgPath(), files::joinPath(*exe, "fendral.json"));
  EXPECT_FALSE(files::exists(files::joinPath(*exe, "fendral.json.test")));
  EXPECT_FALSE(files::exists(files::joinPath(*exe, "fendral.json")));
}

#ifndef _WIN32
TEST_F(Files, ConfigFolderFollowsXdgThenHome) {
  // The values are copied into strings before any setenv, because a pointer returned by getenv may
  // be invalidated by later setenv or unsetenv calls.
  const char* oldXdg = std::getenv("XDG_CONFIG_HOME");
  const char* oldHome = std::getenv("HOME");
  std::string savedXdg = oldXdg ? oldXdg : "", savedHome = oldHome ? oldHome : "";

  setenv("XDG_CONFIG_HOME", "/srv/xdg", 1);
  // An absolute XDG_CONFIG_HOME is returned exactly as given, with nothing appended.
  EXPECT_EQ(files::userConfigFolder(), "/srv/xdg");
  setenv("XDG_CONFIG_HOME", "relative/xdg", 1);  // not absolute: ignored
  setenv("HOME", "/home/op", 1);
  // A relative XDG value is skipped and the rule falls through to HOME followed by "/.config".
  EXPECT_EQ(files::userConfigFolder(), "/home/op/.config");
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(files::userConfigFolder(), "/home/op/.config");
  unsetenv("HOME");
  // With neither variable set, no folder is known, and nullopt is expected rather than any guessed
  // path.
  EXPECT_EQ(files::userConfigFolder(), std::nullopt);

  // Both variables are unset at this point, so restoring only those that existed before puts the
  // environment back as it was.
  if (oldXdg) setenv("XDG_CONFIG_HOME", savedXdg.c_str(), 1);
  if (oldHome) setenv("HOME", savedHome.c_str(), 1);
}
#endif

// --- loading from a path -------------------------------------------------------

TEST_F(Files, LoadFromPath) {
  // ok starts true, so that the missing-file case proves loadConfigFrom sets it to false.
  bool ok = true;
  EXPECT_EQ(loadConfigFrom(at("missing.json"), &ok), defaultConfig());
  EXPECT_FALSE(ok);
  EXPECT_FALSE(present(at("missing.json")));  // loading never creates the file

  // A folder standing at the file's name cannot be read as text; it gives the defaults and false,
  // just as a missing file does.
  fs::create_directories(P(at("folder.json")));
  EXPECT_EQ(loadConfigFrom(at("folder.json"), &ok), defaultConfig());
  EXPECT_FALSE(ok);

  // Under version 1 the migration drops the stored numMethod, leaving NumMethod at its default
  // Printer, and sets ModelSet.
  writeBytes(at("v1.json"), R"({"version": 1, "numMethod": 0, "backMM": 10})");
  Config c = loadConfigFrom(at("v1.json"), &ok);
  EXPECT_TRUE(ok);
  EXPECT_TRUE(c.ModelSet);
  EXPECT_EQ(c.NumMethod, NumberSize::Printer);

  // A 9-byte path made of "v1.json", a NUL and "x" must not be cut at the NUL and open v1.json: it
  // has to fail and give the defaults.
  EXPECT_EQ(loadConfigFrom(std::string("v1.json\0x", 9), &ok), defaultConfig());
  EXPECT_FALSE(ok);
}

// --- saving ------------------------------------------------------------------

Config changed() {
  // Differs from the defaults in two fields, so a file holding it can be told apart byte for byte
  // from the default file.
  Config c = defaultConfig();
  c.Host = "10.9.8.7";
  c.ModelSet = true;
  return c;
}

TEST_F(Files, SaveCreatesThenReplacesLeavingNoTmp) {
  const std::string path = at("fendral.json");
  ASSERT_TRUE(saveConfigTo(defaultConfig(), path));
  EXPECT_EQ(readBytes(path), configJson(defaultConfig()));
  // The second save replaces an existing file rather than creating one, so both the create path
  // and the replace path are covered.
  ASSERT_TRUE(saveConfigTo(changed(), path));
  EXPECT_EQ(readBytes(path), configJson(changed()));
  EXPECT_EQ(names(at("")), std::vector<std::string>{"fendral.json"});  // no temporary file left
  EXPECT_EQ(loadConfigFrom(path), changed());
}

TEST_F(Files, SaveAndLoadUnderAVietnameseFolderName) {
  // The folder is made through P, so its name is written as UTF-8 bytes on every platform.
  fs::create_directories(P(at("Thư mục cài đặt")));
  const std::string path = at("Thư mục cài đặt/fendral.json");
  ASSERT_TRUE(saveConfigTo(changed(), path));
  EXPECT_EQ(loadConfigFrom(path), changed());
  // cfgPathIn must also find the existing file under the non-ASCII name, so the probe path has to
  // handle that name as well.
  EXPECT_EQ(P(cfgPathIn(at("Thư mục cài đặt"), std::nullopt)), P(path));
}

// Each save writes a temporary file of its own: whatever stands at the
// fixed name "<name>.tmp" is neither used nor in the way.
TEST_F(Files, FixedTmpNameIsNoObstacle) {
  const std::string path = at("fendral.json");
  writeBytes(path, "{\"host\": \"old\"}");
  // A folder with a file inside, standing at the fixed temporary name, which a save using that
  // name could neither create nor rename.
  fs::create_directories(P(path + ".tmp"));
  writeBytes(path + ".tmp/keep", "x");
  ASSERT_TRUE(saveConfigTo(changed(), path));
  EXPECT_EQ(readBytes(path), configJson(changed()));
  EXPECT_EQ(readBytes(path + ".tmp/keep"), "x");
  EXPECT_EQ(names(at("")), (std::vector<std::string>{"fendral.json", "fendral.json.tmp"}));
}

// Each way a save can fail must leave the old file byte for byte, and
// nothing beside it.

TEST_F(Files, SaveIntoAMissingPlaceFails) { EXPECT_FALSE(saveConfigTo(changed(), unwritable() + "/fendral.json")); }

TEST_F(Files, PartialWriteIsRemoved) {
  const std::string path = at("fendral.json");
  writeBytes(path, "old");
  // SaveSteps lets a test replace single steps of saveText while the rest of the save runs as
  // usual.
  files::SaveSteps steps;
  steps.write = [](files::TempFile& t, std::string_view data) {
    // Writes only the first 10 bytes and then reports failure, as a full disk would; saveText then
    // has to delete the partial temporary file.
    t.write(data.substr(0, 10));  // then the disk fills up
    return false;
  };
  EXPECT_FALSE(files::saveText(configJson(changed()), path, steps));
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(names(at("")), std::vector<std::string>{"fendral.json"});
}

TEST_F(Files, FailedRenameLeavesTheOldFile) {
  const std::string path = at("fendral.json");
  writeBytes(path, "old");
  files::SaveSteps steps;
  // The replace step always fails, as a refused rename would; the temporary file that was already
  // written must be removed and the old file left as it was.
  steps.replace = [](const std::string&, const std::string&) { return false; };
  EXPECT_FALSE(files::saveText(configJson(changed()), path, steps));
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(names(at("")), std::vector<std::string>{"fendral.json"});
}

#ifdef _WIN32
TEST_F(Files, RenameOverAFileHeldOpenFailsCleanly) {
  const std::string path = at("fendral.json");
  writeBytes(path, "old");
  // Another program reading the file without allowing deletion blocks the
  // replace on Windows.
  HANDLE h = CreateFileW(u16(path).c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(h, INVALID_HANDLE_VALUE);
  // The handle above shares only reading, so the file cannot be deleted or renamed over while it
  // stays open.
  EXPECT_FALSE(saveConfigTo(changed(), path));
  CloseHandle(h);
  EXPECT_EQ(readBytes(path), "old");
  EXPECT_EQ(names(at("")), std::vector<std::string>{"fendral.json"});
  // Once the handle is closed the same save succeeds, so the failed attempt left no temporary file
  // or lock in the way.
  EXPECT_TRUE(saveConfigTo(changed(), path));  // and works once it is closed
}
#else
TEST_F(Files, RenameOverAFolderFailsCleanly) {
  const std::string path = at("fendral.json");
  // A rename cannot replace a non-empty folder, so the last step of the save fails; the file
  // inside it proves the folder was not emptied.
  fs::create_directories(P(path));
  writeBytes(path + "/keep", "old");
  EXPECT_FALSE(saveConfigTo(changed(), path));
  EXPECT_EQ(readBytes(path + "/keep"), "old");
  EXPECT_EQ(names(at("")), std::vector<std::string>{"fendral.json"});
}
#endif

}  // namespace
}  // namespace qv
