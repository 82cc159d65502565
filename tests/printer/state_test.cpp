// The state file and the output folders at start-up: a state file is read,
// or the printer starts new, or it refuses to start; nothing a printer kept
// is ever replaced; a slip is on disk whole or not at all.
#include "state.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "output.h"
#include "scratch_folder.h"
#include "settings/fileio.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace qv::printer {
namespace {

namespace fs = std::filesystem;

// An empty folder of this test's own, removed afterwards.
class Folder : public test::ScratchFolder {
 public:
  Folder() : ScratchFolder("quorvan-printer-state") {}
};

void write(const fs::path& p, const std::string& text) { std::ofstream(p, std::ios::binary) << text; }

std::string content(const fs::path& p) {
  auto t = files::readAll(p.string());
  return t.value_or("<unreadable>");
}

Stored siraState() {
  Stored s;
  s.model = Model::Sira;
  s.numbering = true;
  s.sira.set = true;
  s.sira.next = 41;
  return s;
}

// What is at the state path, and what loading it must do.
struct StateCase {
  const char* name;
  // Makes the case in folder f; the path to load.
  std::string (*make)(const Folder& f);
  bool starts;
  const char* said;  // a part of the log line, or of the error
};

const StateCase kStateCases[] = {
    {"missing", [](const Folder& f) { return (f / "state.json").string(); }, true, "(new, empty printer)"},
    {"valid",
     [](const Folder& f) {
       write(f / "state.json", storedJson(siraState()));
       return (f / "state.json").string();
     },
     true, "(Model Sira, numbering on"},
    {"folder",
     [](const Folder& f) {
       fs::create_directory(f / "state.json");
       return (f / "state.json").string();
     },
     false, "not a regular file"},
    {"too_large",
     [](const Folder& f) {
       write(f / "state.json", "");
       fs::resize_file(f / "state.json", kMaxStateFile + 1);
       return (f / "state.json").string();
     },
     false, "larger than"},
#ifdef _WIN32
    {"device", [](const Folder&) { return std::string("NUL"); }, false, "not a regular file"},
#else
    {"device", [](const Folder&) { return std::string("/dev/zero"); }, false, "not a regular file"},
    {"fifo",
     [](const Folder& f) {
       ::mkfifo((f / "state.json").c_str(), 0600);
       return (f / "state.json").string();
     },
     false, "not a regular file"},
#endif
};

class StateFile : public ::testing::TestWithParam<StateCase> {};

TEST_P(StateFile, StartsOrRefusesWithoutTouchingTheFile) {
  Folder f;
  const std::string path = GetParam().make(f);
  const bool there = fs::exists(fs::symlink_status(path));
  const auto before = there ? fs::status(path).type() : fs::file_type::not_found;
  auto loaded = loadState(path);
  ASSERT_EQ(loaded.has_value(), GetParam().starts) << (loaded ? loaded->log : loaded.error().msg);
  const std::string said = loaded ? loaded->log : loaded.error().msg;
  EXPECT_NE(said.find(GetParam().said), std::string::npos) << said;
  EXPECT_NE(said.find(path), std::string::npos) << said;
  if (loaded) {
    EXPECT_FALSE(loaded->warning);
  }
  if (std::string_view(GetParam().name) == "valid") {
    EXPECT_EQ(loaded->stored, siraState());
  }
  // Nothing was created, moved or replaced.
  EXPECT_EQ(fs::exists(fs::symlink_status(path)), there);
  if (there && path.rfind("/dev/", 0) != 0) {
    EXPECT_EQ(fs::status(path).type(), before);
  }
  EXPECT_FALSE(fs::exists(path + ".damaged"));
}

INSTANTIATE_TEST_SUITE_P(Printer, StateFile, ::testing::ValuesIn(kStateCases),
                         [](const auto& i) { return std::string(i.param.name); });

// Each damaged file is kept under a name of its own; when none is free the
// printer refuses to start and the file stays.
TEST(StateFile, DamagedFilesAreKeptAsideEachUnderItsOwnName) {
  Folder f;
  const std::string path = (f / "state.json").string();
  const char* texts[] = {"{not json", "{\"format\": \"quorvan-printer state 1\"}"};
  const std::string kept[] = {path + ".damaged", path + ".damaged.1"};
  for (int i = 0; i < 2; ++i) {
    write(path, texts[i]);
    auto loaded = loadState(path);
    ASSERT_TRUE(loaded.has_value()) << loaded.error().msg;
    EXPECT_TRUE(loaded->warning);
    EXPECT_EQ(loaded->stored, Stored{});
    EXPECT_NE(loaded->log.find("kept as " + kept[i] + ","), std::string::npos) << loaded->log;
    EXPECT_FALSE(fs::exists(path));
  }
  EXPECT_EQ(content(kept[0]), texts[0]);
  EXPECT_EQ(content(kept[1]), texts[1]);

  for (int n = 2; n <= kMaxDamagedCopies; ++n) fs::create_directory(path + ".damaged." + std::to_string(n));
  write(path, "{third");
  auto refused = loadState(path);
  ASSERT_FALSE(refused.has_value());
  EXPECT_NE(refused.error().msg.find("cannot be kept aside"), std::string::npos) << refused.error().msg;
  EXPECT_EQ(content(path), "{third");
  EXPECT_EQ(content(kept[0]), texts[0]);
}

// One printer to a state file: while one holds it, a second is refused
// with a message naming the file, under whatever name it reaches the file;
// once the first lets it go (as when its process ends), it is free again.
TEST(StateLock, ASecondPrinterOnTheFileIsRefused) {
  Folder f;
  const std::string path = (f / "state.json").string();
  std::vector<std::string> names = {path, (f / "." / "state.json").string()};
#ifndef _WIN32
  fs::create_symlink(f / "state.json", f / "link.json");
  names.push_back((f / "link.json").string());
#endif
  {
    auto first = lockState(path);
    ASSERT_TRUE(first.has_value()) << first.error().msg;
    for (const std::string& name : names) {
      auto second = lockState(name);
      ASSERT_FALSE(second.has_value()) << name;
      EXPECT_NE(second.error().msg.find("the state file " + name + " is in use by another quorvan-printer"),
                std::string::npos)
          << second.error().msg;
    }
    // A save renames a new file over the state file: the lock stays.
    ASSERT_TRUE(files::saveText(storedJson(siraState()), path));
    EXPECT_FALSE(lockState(path).has_value());
  }
  EXPECT_TRUE(lockState(path).has_value());
  EXPECT_EQ(content(path), storedJson(siraState())) << "the lock never touches the state file";
}

TEST(StateLock, ALockFileThatCannotBeMadeStopsTheStart) {
  Folder f;
  const std::string path = (f / "state.json").string();
  fs::create_directory(path + ".lock");
  auto lock = lockState(path);
  ASSERT_FALSE(lock.has_value());
  EXPECT_NE(lock.error().msg.find("cannot lock the state file " + path), std::string::npos) << lock.error().msg;
}

TEST(OutputFolders, AreMadeWhenMissingAndRefusedWhenTheyCannotBe) {
  Folder f;
  EXPECT_TRUE(canWriteIn((f / "new" / "slips").string()).has_value());
  EXPECT_TRUE(fs::is_directory(f / "new" / "slips"));
  EXPECT_TRUE(fs::is_empty(f / "new" / "slips")) << "the probe file is removed";
  write(f / "file", "x");
  EXPECT_FALSE(canWriteIn((f / "file" / "slips").string()).has_value());
  EXPECT_EQ(folderOf((f / "state.json").string()), f.path().string());
  EXPECT_EQ(folderOf("state.json"), ".");
}

#ifndef _WIN32
// Runs check in a child process as an unprivileged user (root reads and
// writes anything): its exit status.
int asUnprivileged(int (*check)(const std::string&), const std::string& path) {
  const pid_t pid = ::fork();
  if (pid == 0) {
    if (::geteuid() == 0 && (::setgid(65534) != 0 || ::setuid(65534) != 0)) ::_exit(99);
    ::_exit(check(path));
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(StateFile, UnreadableFileIsRefusedAndKept) {
  Folder f;
  const std::string path = (f / "state.json").string();
  write(path, storedJson(siraState()));
  ::chmod(path.c_str(), 0);
  const int status = asUnprivileged(
      [](const std::string& p) {
        auto r = loadState(p);
        return r ? 0 : r.error().msg.find("permission denied") != std::string::npos ? 3 : 4;
      },
      path);
  EXPECT_EQ(status, 3);
  ::chmod(path.c_str(), 0600);
  EXPECT_EQ(content(path), storedJson(siraState()));
  EXPECT_FALSE(fs::exists(path + ".damaged"));
}

TEST(OutputFolders, ReadOnlyFolderIsRefused) {
  Folder f;
  fs::create_directory(f / "ro");
  ::chmod((f / "ro").c_str(), 0555);
  const int status = asUnprivileged([](const std::string& p) { return canWriteIn(p) ? 0 : 3; }, (f / "ro").string());
  EXPECT_EQ(status, 3);
}
#endif

Slip smallSlip() {
  Slip s;
  s.paper.W = 16;
  s.paper.H = 2;
  s.paper.Bits.assign(32, 1);
  s.entries = {"text left 1x1 | A"};
  s.source = "FEED";
  return s;
}

// A slip that cannot be written leaves neither file, and the next one takes
// its number.
TEST(SlipWriter, FailedSlipLeavesNoFileAndKeepsItsNumber) {
  Folder f;
  const fs::path dir = f / "slips";
  SlipWriter w(dir.string());

  fs::remove_all(dir);
  write(dir, "a file where the folder was");
  auto lost = w.write(pack(smallSlip()));
  ASSERT_FALSE(lost.has_value());
  EXPECT_NE(lost.error().msg.find("phieu-0001.png"), std::string::npos) << lost.error().msg;
  fs::remove(dir);
  fs::create_directory(dir);

  // The transcript cannot take its name: the picture already written goes.
  fs::create_directory(dir / "phieu-0001.txt");
  auto half = w.write(pack(smallSlip()));
  ASSERT_FALSE(half.has_value());
  EXPECT_NE(half.error().msg.find("phieu-0001.txt"), std::string::npos) << half.error().msg;
  fs::remove(dir / "phieu-0001.txt");
  EXPECT_TRUE(fs::is_empty(dir)) << "no partial file is left";

  auto png = w.write(pack(smallSlip()));
  ASSERT_TRUE(png.has_value()) << png.error().msg;
  EXPECT_EQ(fs::path(*png).filename(), "phieu-0001.png");
  EXPECT_TRUE(fs::exists(dir / "phieu-0001.txt"));
}

}  // namespace
}  // namespace qv::printer
