// quorvan-printer: a virtual queue-ticket printer on loopback TCP.
#include <charconv>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/version.h"
#include "serve.h"
#include "settings/fileio.h"

namespace {

constexpr const char* kUsage =
    "Usage: quorvan-printer [serve] [--listen ADDR:PORT] [--control PORT] [--out DIR]\n"
    "                       [--state FILE] [--paper 80|58] [--auto-feed N] [--port-file FILE]\n"
    "       quorvan-printer feed [--count N] (--control PORT | --port-file FILE)\n"
    "       quorvan-printer sync|stop (--control PORT | --port-file FILE)\n"
    "\n"
    "serve (the default) acts as a queue-ticket printer of the three models this\n"
    "system programs: it reads every connection's bytes, keeps what a printer\n"
    "stores across connections and restarts, and prints every cut as a slip:\n"
    "DIR/phieu-NNNN.png (black dots black) and DIR/phieu-NNNN.txt (transcript).\n"
    "  --listen ADDR:PORT  numeric address and port to print on (default\n"
    "                      127.0.0.1:9100; PORT alone keeps 127.0.0.1; port 0\n"
    "                      picks a free one). A non-loopback address is warned about.\n"
    "  --control PORT      FEED and STOP port, always on 127.0.0.1 (default 9101;\n"
    "                      0 picks a free one)\n"
    "  --out DIR           folder of the slips (default phieu-in)\n"
    "  --state FILE        state file (default DIR/printer-state.json)\n"
    "  --paper 80|58       paper width: 576 or 384 dots (default 80)\n"
    "  --auto-feed N       press FEED N times after each programme received\n"
    "  --port-file FILE    write \"print PORT\" and \"control PORT\" lines once listening\n"
    "feed presses FEED N times (default 1) on the running printer and prints the\n"
    "slips written; sync waits until the printer has read everything sent to it\n"
    "so far; stop ends the running printer.\n"
    "Exit status: 0 done, 1 failure, 2 usage error.\n";

int usageError(const std::string& msg) {
  std::fprintf(stderr, "quorvan-printer: %s\n%s", msg.c_str(), kUsage);
  return 2;
}

std::optional<int> number(std::string_view s, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// The control port from --control or the "control" line of a port file.
std::optional<int> controlPortFrom(const std::optional<std::string>& control, const std::optional<std::string>& file) {
  if (control) return number(*control, 1, 65535);
  if (!file) return std::nullopt;
  auto text = qv::files::readAll(*file);
  if (!text) return std::nullopt;
  const size_t at = text->find("control ");
  if (at == std::string::npos) return std::nullopt;
  const size_t end = text->find('\n', at);
  return number(std::string_view(*text).substr(at + 8, end == std::string::npos ? std::string::npos : end - at - 8), 1,
                65535);
}

}  // namespace

int main(int argc, char** argv) {
  std::vector<std::string> args(argv + 1, argv + argc);
  std::string cmd = "serve";
  if (!args.empty() && args[0].rfind("--", 0) != 0) {
    cmd = args[0];
    args.erase(args.begin());
  }
  if (cmd == "--help" || cmd == "-h" || cmd == "help" || (!args.empty() && (args[0] == "--help" || args[0] == "-h"))) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("quorvan-printer %s\n", qv::kVersion);
    return 0;
  }
  if (cmd != "serve" && cmd != "feed" && cmd != "sync" && cmd != "stop") return usageError("unknown command " + cmd);

  qv::printer::ServeOptions o;
  std::optional<std::string> control, portFile;
  int count = 1;
  for (size_t i = 0; i < args.size(); ++i) {
    const std::string& a = args[i];
    if (i + 1 >= args.size()) return usageError(a.rfind("--", 0) == 0 ? a + " needs a value" : "unexpected " + a);
    const std::string v = args[++i];
    if (a == "--control") {
      if (!number(v, 0, 65535)) return usageError("--control takes a port number");
      control = v;
    } else if (a == "--port-file") {
      portFile = v;
    } else if (cmd == "feed" && a == "--count") {
      auto n = number(v, 1, 1000);
      if (!n) return usageError("--count takes 1 to 1000");
      count = *n;
    } else if (cmd != "serve") {
      return usageError("unknown option " + a + " for " + cmd);
    } else if (a == "--listen") {
      // ADDR:PORT, [ADDR]:PORT for IPv6, or PORT alone.
      std::string host = "127.0.0.1", port = v;
      if (const size_t colon = v.rfind(':'); colon != std::string::npos) {
        host = v.substr(0, colon);
        port = v.substr(colon + 1);
        if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
      }
      auto p = number(port, 0, 65535);
      if (!p || host.empty()) return usageError("--listen takes ADDR:PORT, for example 127.0.0.1:9100");
      o.host = host;
      o.port = *p;
    } else if (a == "--out") {
      o.out = v;
    } else if (a == "--state") {
      o.state = v;
    } else if (a == "--paper") {
      if (v == "80" || v == "576")
        o.paper = 576;
      else if (v == "58" || v == "384")
        o.paper = 384;
      else
        return usageError("--paper takes 80 or 58");
    } else if (a == "--auto-feed") {
      auto n = number(v, 0, 100);
      if (!n) return usageError("--auto-feed takes 0 to 100");
      o.autoFeed = *n;
    } else {
      return usageError("unknown option " + a);
    }
  }

  if (cmd == "serve") {
    if (control) o.controlPort = *number(*control, 0, 65535);
    if (portFile) o.portFile = *portFile;
    return qv::printer::serve(o);
  }
  auto port = controlPortFrom(control, portFile);
  if (!port) return usageError(cmd + " needs --control PORT or a readable --port-file FILE");
  if (cmd == "feed") return qv::printer::controlCommand(*port, "FEED " + std::to_string(count));
  return qv::printer::controlCommand(*port, cmd == "sync" ? "SYNC" : "STOP");
}
