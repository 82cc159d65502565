/*
 * Turns the printer options of `send` into settings groups. parseHostPort reads one --host value,
 * as brackets or a single colon, and hands the port text to portNumber. groupPrinters walks the
 * ("config" | "host") pairs in command-line order, runs each host through parseHostPort and
 * attaches it to the group of the file named last. printerCount then counts the printers those
 * groups reach.
 */
#include "cli/printers.h"

#include <algorithm>
#include <charconv>

namespace qv::cli {

namespace {

// Example: "9100" gives 9100. "0", "65536", "80x" and "+80" give nothing: "80x" because from_chars
// stops before the end, "+80" because of the leading-digit check.
std::optional<std::int64_t> portNumber(std::string_view s) {
  std::int64_t v = 0;
  // from_chars takes a leading '-'; a port is digits only.
  if (s.empty() || s.front() < '0' || s.front() > '9') return std::nullopt;
  auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || end != s.data() + s.size() || v < 1 || v > 65535) return std::nullopt;
  return v;
}

}  // namespace

std::optional<HostPort> parseHostPort(std::string_view text) {
  std::string_view host = text, port;
  // Example: "[::1]:9100" gives host "::1" and port "9100". "[::1]" has no port. "[::1]:" and
  // "[::1]x" are refused.
  if (text.starts_with('[')) {
    const size_t close = text.find(']');
    if (close == std::string_view::npos) return std::nullopt;
    host = text.substr(1, close - 1);
    const std::string_view rest = text.substr(close + 1);
    if (!rest.empty() && (!rest.starts_with(':') || rest.size() == 1)) return std::nullopt;
    if (!rest.empty()) port = rest.substr(1);
  } else if (std::ranges::count(text, ':') == 1) {
    const size_t colon = text.find(':');
    host = text.substr(0, colon);
    port = text.substr(colon + 1);
    if (port.empty()) return std::nullopt;
  }
  // Also catches "[]" (empty host) and stray brackets such as "a]b".
  if (host.empty() || host.find_first_of("[]") != std::string_view::npos) return std::nullopt;
  HostPort out{std::string(host), std::nullopt};
  if (!port.empty()) {
    out.port = portNumber(port);
    if (!out.port) return std::nullopt;
  }
  return out;
}

Result<std::vector<SettingsGroup>> groupPrinters(const std::vector<std::pair<std::string, std::string>>& options) {
  std::vector<SettingsGroup> groups;
  std::vector<HostPort> early;  // hosts named before the first file
  // The index of the group that takes the following hosts; unset until the first "config".
  std::optional<size_t> current;
  for (const auto& [name, value] : options) {
    if (name == "config") {
      // A repeated file reuses its group. A new one gets index groups.size(), which push_back
      // fills next.
      auto same = std::ranges::find(groups, value, &SettingsGroup::file);
      current = static_cast<size_t>(same - groups.begin());
      if (same == groups.end()) groups.push_back({value, {}});
      // Runs at most once, since early is cleared. Example: --host a --config x.json --host b
      // gives x.json the hosts [a, b].
      if (groups.size() == 1 && !early.empty()) {
        groups[0].hosts.insert(groups[0].hosts.begin(), early.begin(), early.end());
        early.clear();
      }
      continue;
    }
    auto hp = parseHostPort(value);
    if (!hp) return fail("--host wants ADDR or ADDR:PORT (port 1 to 65535), got " + value);
    (current ? groups[*current].hosts : early).push_back(*hp);
  }
  if (!early.empty()) return fail("--host needs --config FILE: the ticket comes from a settings file");
  return groups;
}

std::size_t printerCount(const std::vector<SettingsGroup>& groups) {
  std::size_t n = 0;
  // A group without hosts is one printer, on its own link. Example: x with no hosts and y with [a,
  // b] gives 3.
  for (const auto& g : groups) n += std::max<std::size_t>(1, g.hosts.size());
  return n;
}

}  // namespace qv::cli
