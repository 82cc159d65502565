// A design's relative logo path leads from the design's own folder, with
// the current folder as the fallback that older files rely on.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "base/fileio.h"
#include "scratch_folder.h"
#include "settings/config.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// S turns a path into a std::string of UTF-8 bytes by copying the char8_t units of u8string(), so
// folder names such as "Quầy 1" compare byte for byte on every platform.
std::string S(const fs::path& p) {
  auto u = p.u8string();
  return std::string(u.begin(), u.end());
}
// P is the inverse of S: it wraps the UTF-8 bytes in a std::u8string before building the path, so
// they are read as UTF-8 rather than in the narrow native encoding.
fs::path P(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

#ifdef _WIN32
// The expected results join folder and name with the platform's separator, as folder + kSep +
// name.
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

TEST(LogoPath, RelativePathsLeadFromTheDesignsFolderWhenTheFileIsThere) {
  const test::ScratchFolder scratch("quorvan-logo-path");
  const std::string folder = S(scratch / P("Quầy 1"));
  // Only logos/a.png is created beside the design; logos/missing.png never exists, which is what
  // sends that case to the current-folder fallback.
  fs::create_directories(P(folder) / "logos");
  std::ofstream(P(folder) / "logos" / "a.png") << "x";
  const std::string design = folder + kSep + "quay-1.json";
  const std::string absolute = S(scratch / "elsewhere.png");

  struct Case {
    const char* what;
    std::string logo, settings, want;
  };
  // With a settings path that has no folder there is nothing to lead from, so even an existing
  // file keeps its logo path as written.
  const Case cases[] = {
      {"beside the design", "logos/a.png", design, folder + kSep + "logos/a.png"},
      {"not beside it: from the current folder", "logos/missing.png", design, "logos/missing.png"},
      {"the old examples' form, not beside the design", "examples/logos/a.png", design, "examples/logos/a.png"},
      {"absolute", absolute, design, absolute},
      {"blank", "", design, ""},
      {"a settings path without a folder", "logos/a.png", "quay-1.json", "logos/a.png"},
  };
  for (const Case& k : cases) {
    EXPECT_EQ(logoPathFor(k.logo, k.settings), k.want) << k.what;
  }

  Config c = defaultConfig();
  c.Logo = "logos/a.png";
  // Copying the resolved Logo back into c and comparing whole Configs checks that withDesignLogo
  // changes Logo and no other field.
  const Config resolved = withDesignLogo(c, design);
  EXPECT_EQ(resolved.Logo, folder + kSep + "logos/a.png");
  c.Logo = resolved.Logo;
  EXPECT_EQ(resolved, c) << "nothing else changes";
}

TEST(LogoPath, ADesignSavedElsewhereKeepsItsPicture) {
  const test::ScratchFolder scratch("quorvan-logo-moved");
  const std::string folder = S(scratch / "quay");
  const std::string other = S(scratch / "khac");
  fs::create_directories(P(folder) / "logos");
  fs::create_directories(P(other));
  std::ofstream(P(folder) / "logos" / "a.png") << "x";
  const std::string from = folder + kSep + "quay-1.json";
  const std::string absolute = S(scratch / "elsewhere.png");

  struct Case {
    const char* what;
    std::string logo, to, want;
  };
  const Case cases[] = {
      {"the same folder: as written", "logos/a.png", folder + kSep + "quay-2.json", "logos/a.png"},
      {"another folder: the picture's path", "logos/a.png", other + kSep + "quay-2.json",
       folder + kSep + "logos/a.png"},
      {"not beside the old file: as written", "logos/missing.png", other + kSep + "quay-2.json", "logos/missing.png"},
      {"absolute", absolute, other + kSep + "quay-2.json", absolute},
      {"blank", "", other + kSep + "quay-2.json", ""},
  };
  // logoPathMoved keeps a relative path when both files share a folder; otherwise it gives the
  // picture's path beside the old file, but only if the picture is there.
  for (const Case& k : cases) EXPECT_EQ(logoPathMoved(k.logo, from, k.to), k.want) << k.what;
}

TEST(LogoPath, AbsolutePathsAndFolders) {
  struct Case {
    std::string path;
    bool absolute;
    std::string folder;
  };
  // On Windows "D:quay-1.json" counts as absolute yet has no folder, and both slash kinds separate
  // folders; elsewhere that same Windows path is expected to be relative with no folder.
  const Case cases[] = {
      {"quay-1.json", false, ""},
      {"a/b/quay-1.json", false, "a/b"},
      {"/quay-1.json", true, "/"},
      {"/srv/site/quay-1.json", true, "/srv/site"},
#ifdef _WIN32
      {"D:\\Quay\\quay-1.json", true, "D:\\Quay"},
      {"D:\\quay-1.json", true, "D:\\"},
      {"D:quay-1.json", true, ""},
      {"\\\\server\\share\\quay-1.json", true, "\\\\server\\share"},
      {"\\quay-1.json", true, "\\"},
      {"logos\\a.png", false, "logos"},
      {"a/b\\c.png", false, "a/b"},
#else
      {"D:\\Quay\\quay-1.json", false, ""},
#endif
  };
  for (const Case& k : cases) {
    EXPECT_EQ(files::isAbsolute(k.path), k.absolute) << k.path;
    EXPECT_EQ(files::folderOf(k.path), k.folder) << k.path;
  }
}

}  // namespace
}  // namespace qv
