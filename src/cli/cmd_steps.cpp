// quorvan-cli steps: the step list of a job, as the link would send it.
#include <cstdio>
#include <string>

#include "base/hex.h"
#include "cli/commands.h"
#include "cli/jobs.h"

namespace qv::cli {

namespace {

constexpr std::string_view kUsageText =
    "Usage: quorvan-cli steps [--config FILE] [--now YYYY-MM-DDTHH:MM]\n"
    "                         [--upload | --test | --kind-test | --queue-off] [--raw FILE]\n"
    "                         [--no-journal]\n"
    "Builds the steps of a job from the settings, sends nothing, and prints one\n"
    "line per step: the wait after it in milliseconds, a space, and its bytes as\n"
    "lowercase hex. Without a job flag the job is the upload, as for send.\n"
    "  --config FILE  settings file (default: the program's settings file)\n"
    "  --now TIME     local time of the job (default: now)\n"
    "  --upload       upload the ticket template (the default)\n"
    "  --test         print one test ticket\n"
    "  --kind-test    print the ticket in the three encodings\n"
    "  --queue-off    switch the printer's numbering mode off\n"
    "  --raw FILE     write the bytes of all steps, one after the other, to FILE\n"
    "                 (in one step, through a temporary file beside it: a failed\n"
    "                 write leaves FILE as it was)\n"
    "  --no-journal   taken as send takes it; steps talks to no printer and so\n"
    "                 never writes a journal line\n"
    "Exit status: 0 done, 1 the job could not be built (message on standard\n"
    "error), 2 usage error or a file that cannot be read or written.\n";

}  // namespace

// Builds the same job send would, but writes bytes to standard output or a file and never opens a
// link.
int cmdSteps(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  const std::optional<std::string> configFile = a.value("config");
  const std::optional<std::string> rawFile = a.value("raw");
  const std::optional<LocalTime> now = nowArg(a);
  const Job job = jobFlag(a);
  a.flag("no-journal");  // the same options as send, in scripts that build both
  // A bad --now leaves no time to build with, so it also ends as a usage error.
  if (a.bad() || !now) return kUsage;
  std::string path;
  const std::optional<Config> c = loadSettings(a, configFile, &path);
  if (!c) return kUsage;

  // buildJob is called directly, so unlike send no printer model is required for any job.
  const Result<Steps> steps = buildJob(withDesignLogo(*c, path), *now, job);
  if (!steps) {
    std::fprintf(stderr, "Lỗi: %s\n", steps.error().msg.c_str());
    return kFailed;
  }
  // With --raw the steps are joined with no separators and their waits are dropped. A failed write
  // exits 2, not 1.
  if (rawFile) {
    Bytes all;
    for (const step& s : *steps) all += s.data;
    return writeOutput(a, *rawFile, all) ? kOk : kUsage;
  }
  // wait.count() is printed in the wait's own units, which the help gives as milliseconds; a wait
  // of 500 with bytes 0a ff prints as "500 0aff".
  for (const step& s : *steps) std::printf("%s %s\n", std::to_string(s.wait.count()).c_str(), toHex(s.data).c_str());
  return kOk;
}

}  // namespace qv::cli
