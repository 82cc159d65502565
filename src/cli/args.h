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
// settings file the program uses when no file is given. Nothing, and a
// message on standard error, when FILE cannot be read. path receives the
// file used.
std::optional<Config> loadSettings(const Args& a, const std::optional<std::string>& file, std::string* path = nullptr);

// The time of "--now YYYY-MM-DDTHH:MM", or the current local time.
std::optional<LocalTime> nowArg(Args& a);

// Reads all of standard input as bytes.
std::string readStdin();

// Prints the usage text of a command on standard output.
void usage(std::string_view text);

}  // namespace qv::cli
