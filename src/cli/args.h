#pragma once
// A small option parser for quorvan-cli. Each command takes the options it
// knows; whatever is left over is reported as unknown.
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/clock.h"
#include "settings/config.h"

namespace qv::cli {

// Exit statuses of every command.
inline constexpr int kOk = 0;
inline constexpr int kFailed = 1;  // the job or the build failed
inline constexpr int kUsage = 2;   // bad options, missing files

class Args {
 public:
  Args(std::string command, std::vector<std::string> words);

  // True when --name is present (consumed).
  bool flag(std::string_view name);

  // The value of "--name VALUE" or "--name=VALUE" (consumed). A missing
  // value is a usage error. A name that starts with "-" is taken as spelled
  // ("-o" matches "-o VALUE" and "-o=VALUE").
  std::optional<std::string> value(std::string_view name);

  // Every value of the options named (each spelled as for value()), in the
  // order of the command line, as (name as given, value) pairs (consumed).
  std::vector<std::pair<std::string, std::string>> values(std::initializer_list<std::string_view> names);

  // True when --help or -h was given.
  bool help();

  // Reports the first usage error, or an unconsumed word, on standard error
  // ("quorvan-cli <command>: ..."); true when there was one.
  bool bad();

  // Records a usage error of the caller's own.
  void error(std::string message);

  const std::string& command() const { return command_; }

 private:
  std::string command_;
  std::vector<std::string> words_;
  std::vector<bool> used_;
  std::string error_;
};

// The settings of FILE (from "--config FILE"; it must exist), or of the
// settings file the program uses when no file is given (its place chosen
// only then). Nothing, and a message on standard error, when FILE is
// missing, unreadable or not a regular file (a FIFO, a device). A damaged
// file gives the defaults with a warning on standard error (which file,
// where the JSON reader stopped). path receives the file used.
std::optional<Config> loadSettings(const Args& a, const std::optional<std::string>& file, std::string* path = nullptr);

// The time of "--now YYYY-MM-DDTHH:MM", or the current local time.
std::optional<LocalTime> nowArg(Args& a);

// Standard input as bytes, when it holds at most limit bytes; at most
// limit + 1 bytes are ever read, so an endless input (/dev/zero) ends at
// once. Nothing, and on standard error "quorvan-cli <command>: " and
// tooLong with its %s filled ("N byte" when standard input is a file of
// known size, else "hơn <limit> byte"), when there is more.
std::optional<std::string> readStdin(const Args& a, size_t limit, std::string_view tooLong);

// Writes bytes to path as one atomic replacement (a special file such as
// /dev/stdout is written into as it is), every write and the close checked,
// no partial file left. False, with "quorvan-cli <command>: cannot write
// <path> (<reason>)" on standard error, when it failed.
bool writeOutput(const Args& a, const std::string& path, const std::string& bytes);

// Prints the usage text of a command on standard output.
void usage(std::string_view text);

}  // namespace qv::cli
