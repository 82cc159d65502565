// quorvan-cli: the command-line front end on the same core as the window.
#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "cli/commands.h"

namespace {

// One row of the command table: run gets the Args built from the words after the command name, and
// summary is the text the usage list shows.
struct Command {
  const char* name;
  int (*run)(qv::cli::Args&);
  const char* summary;
};

// Usage lists the commands in this order. Both run and main look a name up here by exact match.
const Command kCommands[] = {
    {"config", qv::cli::cmdConfig, "show the repaired settings (or --save them back)"},
    {"encode", qv::cli::cmdEncode, "encode standard input as printer text, print hex"},
    {"steps", qv::cli::cmdSteps, "print the step list of a job"},
    {"send", qv::cli::cmdSend, "send a job to the printer over the configured link"},
    {"qr", qv::cli::cmdQr, "draw standard input as a QR code symbol"},
    {"preview", qv::cli::cmdPreview, "render the ticket preview to a PNG file"},
    {"blocks", qv::cli::cmdBlocks, "render the head and foot rasters to PNG files"},
    {"printers", qv::cli::cmdPrinters, "list the print queues of this machine"},
};

void printUsage(std::FILE* to) {
  std::fprintf(to, "Usage: quorvan-cli <command> [options] | --version\n"
                   "Quorvan: set-up tool for queue-ticket printers.\n\nCommands:\n");
  // %-8s pads each name to eight columns so the summaries line up.
  for (const auto& c : kCommands) std::fprintf(to, "  %-8s %s\n", c.name, c.summary);
  std::fprintf(to, "\nRun 'quorvan-cli <command> --help' for the options of a command.\n");
}

// Standard output is buffered: a write that the system refuses (a full
// disk, /dev/full) may only show when the buffer is flushed or the stream
// closed. Every command ends here, so that a lost result never exits 0.
int closeOutput(std::string_view command, int status) {
  // Cleared first so that a non-zero errno afterwards comes from fflush.
  errno = 0;
  const bool flushed = std::fflush(stdout) == 0;
  int err = errno;
  // Catches a write that failed before this flush, even when the flush itself succeeds.
  const bool clean = std::ferror(stdout) == 0;  // an earlier write failed
  const bool closed = std::fclose(stdout) == 0;
  // The flush's error code wins; fclose's is used only when the flush left none.
  if (!closed && err == 0) err = errno;
  if (flushed && clean && closed) return status;
  const std::string reason = err != 0 ? " (" + std::string(std::strerror(err)) + ")" : "";
  std::fprintf(stderr, "quorvan-cli%s%s: cannot write standard output%s\n", command.empty() ? "" : " ",
               std::string(command).c_str(), reason.c_str());
  // A command that already failed keeps its own status; only success is turned into kFailed.
  return status == qv::cli::kOk ? qv::cli::kFailed : status;
}

int run(int argc, char** argv) {
  if (argc < 2) {
    printUsage(stderr);
    return qv::cli::kUsage;
  }
  std::string_view name = argv[1];
  if (name == "--help" || name == "-h" || name == "help") {
    printUsage(stdout);
    return qv::cli::kOk;
  }
  if (name == "--version") {
    std::printf("quorvan-cli %s\n", qv::kVersion);
    return qv::cli::kOk;
  }
  for (const auto& c : kCommands) {
    if (name == c.name) {
      // The command's Args get argv[2] onward, the options after the command name.
      qv::cli::Args args(c.name, std::vector<std::string>(argv + 2, argv + argc));
      return c.run(args);
    }
  }
  std::fprintf(stderr, "quorvan-cli: unknown command %s (see --help)\n", argv[1]);
  return qv::cli::kUsage;
}

}  // namespace

int main(int argc, char** argv) {
  const std::string_view command = argc >= 2 ? std::string_view(argv[1]) : std::string_view();
  // The command is named in the write error only when it is a known one. Example: "quorvan-cli
  // send" gives "quorvan-cli send: cannot write standard output", and "--version" gives
  // "quorvan-cli: cannot write standard output".
  const bool known = std::ranges::any_of(kCommands, [&](const Command& c) { return command == c.name; });
  // closeOutput runs after every path of run, usage and version output included.
  return closeOutput(known ? command : std::string_view(), run(argc, argv));
}
