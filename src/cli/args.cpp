/*
 * Implements the quorvan-cli option parser and its helpers. Args keeps one used mark per word:
 * flag, values, value and help mark the words they match, and error keeps only the first message.
 * bad turns that message, or else the first unmarked word, into the usage report, so it belongs
 * after a command has asked for every option it takes.
 */
#include "cli/args.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <iterator>

#include "base/fileio.h"
#include "base/streams.h"

namespace qv::cli {

Args::Args(std::string command, std::vector<std::string> words)
    : command_(std::move(command)), words_(std::move(words)), used_(words_.size(), false) {}

// Marks every matching word, so a repeated flag such as "--verbose --verbose" is consumed whole
// and still counts once.
bool Args::flag(std::string_view name) {
  bool found = false;
  for (size_t i = 0; i < words_.size(); ++i) {
    if (!used_[i] && words_[i].size() == name.size() + 2 && words_[i].starts_with("--") &&
        std::string_view(words_[i]).substr(2) == name) {
      used_[i] = true;
      found = true;
    }
  }
  return found;
}

std::vector<std::pair<std::string, std::string>> Args::values(std::initializer_list<std::string_view> names) {
  std::vector<std::pair<std::string, std::string>> out;
  for (size_t i = 0; i < words_.size(); ++i) {
    for (std::string_view name : names) {
      // Stops trying names once the word is consumed, so a word matches at most one name.
      if (used_[i]) break;
      const std::string opt = name.starts_with('-') ? std::string(name) : "--" + std::string(name);
      if (words_[i] == opt) {
        used_[i] = true;
        // The value must be the next word, and that word must not already be claimed by another
        // option; otherwise the option fails.
        if (i + 1 >= words_.size() || used_[i + 1]) {
          error("option " + opt + " needs a value");
          return out;
        }
        used_[i + 1] = true;
        out.emplace_back(std::string(name), words_[++i]);
      } else if (words_[i].starts_with(opt + "=")) {
        used_[i] = true;
        out.emplace_back(std::string(name), words_[i].substr(opt.size() + 1));
      }
    }
  }
  return out;
}

// With a repeated option the last one wins: "--out a --out b" gives b, and both are consumed.
std::optional<std::string> Args::value(std::string_view name) {
  auto all = values({name});
  if (all.empty()) return std::nullopt;
  return std::move(all.back().second);
}

bool Args::help() {
  bool found = flag("help");
  for (size_t i = 0; i < words_.size(); ++i) {
    if (!used_[i] && words_[i] == "-h") {
      used_[i] = true;
      found = true;
    }
  }
  return found;
}

void Args::error(std::string message) {
  if (error_.empty()) error_ = std::move(message);
}

bool Args::bad() {
  if (error_.empty()) {
    for (size_t i = 0; i < words_.size(); ++i) {
      if (!used_[i]) {
        // For example, "-x" reports "unknown option -x" and "foo" reports "unexpected argument
        // foo".
        error_ = (words_[i].starts_with("-") ? "unknown option " : "unexpected argument ") + words_[i];
        break;
      }
    }
  }
  if (error_.empty()) return false;
  std::fprintf(stderr, "quorvan-cli %s: %s (see --help)\n", command_.c_str(), error_.c_str());
  return true;
}

std::optional<Config> loadSettings(const Args& a, const std::optional<std::string>& file, std::string* path) {
  // The program's own place is chosen (and its folder probed) only when no
  // file is given.
  const std::string p = file ? *file : cfgPath();
  LoadedConfig l = loadConfigFile(p);
  // A missing or unreadable file is an error only when it was named by the caller; for the
  // program's own file, the configuration loadConfigFile returned is used.
  if (file && (l.state == SettingsFile::Missing || l.state == SettingsFile::Unreadable)) {
    std::fprintf(stderr, "quorvan-cli %s: cannot read settings file %s\n", a.command().c_str(), file->c_str());
    return std::nullopt;
  }
  if (!l.warning.empty()) std::fprintf(stderr, "quorvan-cli %s: cảnh báo: %s\n", a.command().c_str(), l.warning.c_str());
  if (path) *path = p;
  return std::move(l.cfg);
}

std::optional<LocalTime> nowArg(Args& a) {
  auto text = a.value("now");
  if (!text) return localNow();
  LocalTime t;
  // A text that does not parse records a usage error, which bad() reports later.
  if (!parseLocalTime(*text, t)) {
    a.error("--now wants YYYY-MM-DDTHH:MM, got " + *text);
    return std::nullopt;
  }
  return t;
}

std::optional<std::string> readStdin(const Args& a, size_t limit, std::string_view tooLong) {
  binaryMode(stdin);
  std::string data;
  char buf[65536];
  size_t n;
  // Each read asks only for what would bring data up to limit + 1 bytes. With limit 10 and 8 bytes
  // held it asks for 3, and reaching 11 ends the loop.
  while (data.size() <= limit && (n = std::fread(buf, 1, std::min(sizeof buf, limit + 1 - data.size()), stdin)) > 0)
    data.append(buf, n);
  if (data.size() <= limit) return data;
  // The exact size is shown only when standard input is a regular file larger than limit;
  // otherwise the message is built from the limit.
  const std::int64_t size = regularFileSize(stdin);
  const std::string amount = size > static_cast<std::int64_t>(limit) ? std::to_string(size) + " byte"
                                                                      : "hơn " + std::to_string(limit) + " byte";
  std::fprintf(stderr, "quorvan-cli %s: %s\n", a.command().c_str(), fillMsg(tooLong, {amount}).c_str());
  return std::nullopt;
}

bool writeOutput(const Args& a, const std::string& path, const std::string& bytes) {
  files::SaveRules rules;
  rules.writeIntoSpecial = true;
  const Result<files::Saved> saved = files::saveFile(bytes, path, rules);
  if (saved) return true;
  std::fprintf(stderr, "quorvan-cli %s: cannot write %s (%s)\n", a.command().c_str(), path.c_str(),
               saved.error().msg.c_str());
  return false;
}

void usage(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace qv::cli
