// quorvan-cli config: the settings after repair and migration, exactly as
// the program saves them.
#include <cstdio>
#include <string>

#include "base/streams.h"
#include "cli/commands.h"
#include "settings/config.h"

namespace qv::cli {

namespace {

constexpr char kHelp[] =
    "Usage: quorvan-cli config [--config FILE] [--save]\n"
    "Loads the settings (from FILE, or from the settings file the program\n"
    "uses), repairs and migrates them as the program does, and prints them\n"
    "exactly as they would be saved.\n"
    "\n"
    "  --config FILE  read FILE instead of the program's settings file\n"
    "  --save         write the settings back to that file instead of printing\n"
    "                 them: through a temporary file of its own and an atomic\n"
    "                 replace, through symbolic links, keeping the file's mode;\n"
    "                 a damaged file is first kept as FILE.damaged (numbered),\n"
    "                 and a read-only or unreadable one is not replaced\n"
    "  --help         this text\n"
    "\n"
    "A damaged file (not JSON) loads as the defaults, with a warning on\n"
    "standard error naming the line and column where reading stopped.\n"
    "\n"
    "Exit status: 0 done, 1 the file could not be saved, 2 bad options or a\n"
    "FILE that is missing, unreadable or not a regular file.\n";

}  // namespace

// Options are all taken before a.bad() is checked, so a bad value of either is reported as one
// usage error. Only then are the settings loaded; a load that yields nothing ends with status 2.
int cmdConfig(Args& a) {
  if (a.help()) {
    usage(kHelp);
    return kOk;
  }
  auto file = a.value("config");
  const bool save = a.flag("save");
  if (a.bad()) return kUsage;

  std::string path;
  // path receives the file actually read, whether named by --config or the default, so --save
  // writes back to the same file that was loaded.
  auto c = loadSettings(a, file, &path);
  if (!c) return kUsage;

  if (save) {
    // On success keptAs is empty unless a damaged file was set aside before the replace; both
    // messages go to standard error, so standard output stays empty when saving.
    const Result<SavedConfig> saved = saveConfigFile(*c, path);
    if (!saved) {
      std::fprintf(stderr, "quorvan-cli config: cannot save the settings to %s (%s)\n", path.c_str(),
                   saved.error().msg.c_str());
      return kFailed;
    }
    if (saved->keptAs.empty())
      std::fprintf(stderr, "quorvan-cli config: saved to %s\n", saved->path.c_str());
    else
      std::fprintf(stderr, "quorvan-cli config: saved to %s; the damaged file was kept as %s\n", saved->path.c_str(),
                   saved->keptAs.c_str());
    return kOk;
  }

  // configJson is the same text the save would write, so this output and a saved file match.
  const std::string text = configJson(*c);
  // The output must be the file, byte for byte.
  binaryMode(stdout);
  // fwrite writes the size of the string, not up to a NUL, so every byte of the text is output
  // unchanged.
  std::fwrite(text.data(), 1, text.size(), stdout);
  // The file ends without a newline; only a terminal gets one, for the prompt.
  if (isTerminal(stdout)) std::fputc('\n', stdout);
  return kOk;
}

}  // namespace qv::cli
