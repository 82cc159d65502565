#pragma once
// The printers one `send` reaches: settings files named with --config, each
// on its own link or on the hosts named with --host after it.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/error.h"

namespace qv::cli {

// A printer's network address as typed after --host: "ADDR", "ADDR:PORT",
// "[IPv6]" or "[IPv6]:PORT". An address with two or more colons and no
// brackets is an IPv6 literal without a port.
struct HostPort {
  std::string host;                  // never empty
  std::optional<std::int64_t> port;  // 1..65535; none: the settings' port
  bool operator==(const HostPort&) const = default;
};

// Nothing for an empty address, unbalanced brackets, or a port that is not
// a decimal number from 1 to 65535.
std::optional<HostPort> parseHostPort(std::string_view text);

// One settings file and the printers programmed from it: the file's own
// link when hosts is empty, else one printer per host.
struct SettingsGroup {
  std::string file;
  std::vector<HostPort> hosts;
  bool operator==(const SettingsGroup&) const = default;
};

// Groups ("config" | "host", value) options given in command-line order:
// each host belongs to the settings file named before it, and hosts named
// before the first file belong to the first. A file named twice is one
// group, in the place of its first naming. Fails with a usage message for
// an address that does not parse, or hosts without any settings file.
Result<std::vector<SettingsGroup>> groupPrinters(const std::vector<std::pair<std::string, std::string>>& options);

// How many printers the groups name.
std::size_t printerCount(const std::vector<SettingsGroup>& groups);

}  // namespace qv::cli
