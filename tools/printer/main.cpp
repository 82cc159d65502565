// quorvan-printer: a virtual queue-ticket printer on loopback TCP.
#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"
#include "base/version.h"
#include "serve.h"
#include "settings/fileio.h"

namespace {

constexpr const char* kUsage =
    "Usage: quorvan-printer [serve] [--listen ADDR:PORT] [--control PORT] [--out DIR]\n"
    "                       [--state FILE] [--paper 80|58] [--auto-feed N]\n"
    "                       [--read-rate BYTES_PER_SECOND] [--port-file FILE]\n"
    "       quorvan-printer feed [--count N] [--control PORT | --port-file FILE]\n"
    "       quorvan-printer sync|stop [--control PORT | --port-file FILE]\n"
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
    "  --state FILE        state file (default DIR/printer-state.json); a missing\n"
    "                      file is a new printer, a damaged one is kept aside as\n"
    "                      FILE.damaged (then .damaged.1, ...); anything else that\n"
    "                      is not a readable regular file stops the printer. It\n"
    "                      is locked while the printer runs (FILE.lock beside it):\n"
    "                      a second printer on it does not start\n"
    "  --paper 80|58       paper width: 576 or 384 dots (default 80)\n"
    "  --auto-feed N       press FEED N times after each programme received\n"
    "  --read-rate BYTES_PER_SECOND\n"
    "                      read each print connection no faster than this (100 to\n"
    "                      1000000000), through a small receive buffer, as a\n"
    "                      printer that stores slowly (default: as bytes come)\n"
    "  --port-file FILE    write \"print PORT\" and \"control PORT\" lines once listening\n"
    "feed presses FEED N times (default 1) on the running printer and prints the\n"
    "slips written; sync waits until the printer has read everything sent to it\n"
    "so far and written its slips; stop ends the running printer. They use the\n"
    "control port of --control, else the one in --port-file, else 9101.\n";

constexpr const char* kExit = "Exit status: 0 done, 1 failure, 2 usage error.\n";

// limitsText sits between the usage and the exit statuses.
std::string helpText() { return std::string(kUsage) + qv::printer::limitsText() + kExit; }

// Closes standard output and checks every write to it: one that failed (a
// full disk, a reader gone) turns a success into 1, with a message.
int finishOutput(int status) {
  const bool failed = std::ferror(stdout) != 0;
  // errno is cleared so that a code seen afterwards comes from fclose. When only an earlier write
  // failed, errno may stay 0 and the message then gives no reason.
  errno = 0;
  const bool closed = std::fclose(stdout) == 0;
  if (!failed && closed) return status;
  const int code = errno;
  std::fprintf(stderr, "quorvan-printer: cannot write to standard output%s%s\n", code ? ": " : "",
               code ? std::strerror(code) : "");
  // A failure status already being returned is kept; only a success becomes 1.
  return status == 0 ? 1 : status;
}

int usageError(const std::string& reason) {
  std::fprintf(stderr, "quorvan-printer: %s\nTry 'quorvan-printer --help' for the options.\n", reason.c_str());
  return 2;
}

// The whole of s must be digits in range, inclusive at both ends. "12x", "", " 12" and "+12" are
// refused, as is number("65536", 0, 65535).
std::optional<int> number(std::string_view s, int lo, int hi) {
  int v = 0;
  auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
  if (ec != std::errc() || p != s.data() + s.size() || v < lo || v > hi) return std::nullopt;
  return v;
}

// The commands an option applies to.
enum Command : unsigned { kServe = 1, kFeed = 2, kSync = 4, kStop = 8, kAny = 15 };

// The defaults stand for a bare "quorvan-printer": serve, with one FEED for feed.
struct Args {
  Command cmd = kServe;
  qv::printer::ServeOptions serve;
  std::optional<int> control;
  std::optional<std::string> portFile;
  int count = 1;
};

// Sets an option from its value; the one-line reason when the value is bad.
using Problem = std::optional<std::string>;
using Setter = Problem (*)(Args&, const std::string& value);

Problem setListen(Args& a, const std::string& v) {
  // ADDR:PORT, [ADDR]:PORT for IPv6, or PORT alone.
  std::string host = "127.0.0.1", port = v;
  // The last colon splits, so "[::1]:9100" gives host "[::1]" and port "9100", and the brackets
  // are then stripped to "::1". ":9100" leaves an empty host and is refused below.
  if (const size_t colon = v.rfind(':'); colon != std::string::npos) {
    host = v.substr(0, colon);
    port = v.substr(colon + 1);
    if (host.size() >= 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
  }
  auto p = number(port, 0, 65535);
  if (!p || host.empty()) return "--listen takes ADDR:PORT, for example 127.0.0.1:9100";
  a.serve.host = host;
  a.serve.port = *p;
  return {};
}

Problem setControl(Args& a, const std::string& v) {
  // The command is parsed before any option, so a.cmd is final here. Serve may take port 0 to pick
  // a free port, while feed, sync and stop must reach a real one.
  a.control = number(v, a.cmd == kServe ? 0 : 1, 65535);
  if (!a.control) return a.cmd == kServe ? "--control takes a port number" : "--control takes a port of 1 to 65535";
  return {};
}

Problem setOut(Args& a, const std::string& v) {
  a.serve.out = v;
  return {};
}

Problem setState(Args& a, const std::string& v) {
  a.serve.state = v;
  return {};
}

Problem setPortFile(Args& a, const std::string& v) {
  a.portFile = v;
  return {};
}

Problem setPaper(Args& a, const std::string& v) {
  // Both the millimetre width and its dot count are accepted.
  if (v == "80" || v == "576")
    a.serve.paper = 576;
  else if (v == "58" || v == "384")
    a.serve.paper = 384;
  else
    return "--paper takes 80 or 58";
  return {};
}

Problem setAutoFeed(Args& a, const std::string& v) {
  auto n = number(v, 0, 100);
  if (!n) return "--auto-feed takes 0 to 100";
  a.serve.autoFeed = *n;
  return {};
}

Problem setReadRate(Args& a, const std::string& v) {
  auto n = number(v, 100, 1000000000);
  if (!n) return "--read-rate takes 100 to 1000000000 bytes a second";
  a.serve.readRate = *n;
  return {};
}

Problem setCount(Args& a, const std::string& v) {
  auto n = number(v, 1, 1000);
  if (!n) return "--count takes 1 to 1000";
  a.count = *n;
  return {};
}

struct Option {
  const char* name;
  unsigned commands;
  bool takesValue;
  Setter set;
};

// Looked up by exact name; commands is the mask of the commands each option is allowed with.
const Option kOptions[] = {
    {"--listen", kServe, true, setListen},
    {"--control", kAny, true, setControl},
    {"--out", kServe, true, setOut},
    {"--state", kServe, true, setState},
    {"--paper", kServe, true, setPaper},
    {"--auto-feed", kServe, true, setAutoFeed},
    {"--read-rate", kServe, true, setReadRate},
    {"--port-file", kAny, true, setPortFile},
    {"--count", kFeed, true, setCount},
};

struct Named {
  const char* name;
  Command cmd;
};
const Named kCommands[] = {{"serve", kServe}, {"feed", kFeed}, {"sync", kSync}, {"stop", kStop}};

const char* nameOf(Command c) {
  for (const Named& n : kCommands)
    if (n.cmd == c) return n.name;
  // Reached only for a value not in kCommands; parseArgs passes a.cmd, which always comes from
  // that table.
  return "";
}

qv::Result<Args> parseArgs(std::vector<std::string> args) {
  Args a;
  // Only the first argument can be a command, and only when it does not start with '-'. An empty
  // first argument therefore counts as a command and is refused as unknown.
  if (!args.empty() && args[0].rfind("-", 0) != 0) {
    const Named* n = nullptr;
    for (const Named& k : kCommands)
      if (args[0] == k.name) n = &k;
    if (!n) return qv::fail("unknown command " + args[0] + " (serve, feed, sync or stop)");
    a.cmd = n->cmd;
    args.erase(args.begin());
  }
  for (size_t i = 0; i < args.size(); ++i) {
    const Option* o = nullptr;
    for (const Option& k : kOptions)
      if (args[i] == k.name) o = &k;
    // A leading '-' decides the wording: an unlisted option, or a stray word.
    if (!o) return qv::fail((args[i].rfind("-", 0) == 0 ? "unknown option " : "unexpected argument ") + args[i]);
    if (!(o->commands & a.cmd)) return qv::fail(args[i] + " does not apply to " + nameOf(a.cmd));
    std::string value;
    if (o->takesValue) {
      if (i + 1 >= args.size()) return qv::fail(args[i] + " needs a value");
      // The next argument is taken as the value whatever it looks like, so "--out --paper" sets
      // the folder to "--paper".
      value = args[++i];
    }
    // A setter that returns a reason stops the parse; the options before it have already been set
    // in a.
    if (Problem p = o->set(a, value)) return qv::fail(*p);
  }
  return a;
}

// The control port of a running printer: --control, else the "control"
// line of the port file, else the default one.
qv::Result<int> controlPortOf(const Args& a) {
  if (a.control) return *a.control;
  // Without either option, the default control port of ServeOptions, the same one serve listens
  // on.
  if (!a.portFile) return qv::printer::ServeOptions{}.controlPort;
  auto text = qv::files::readRegular(*a.portFile, 4096);
  if (!text) return qv::fail("cannot read the port file " + *a.portFile);
  const std::string& t = *text;
  // The first "control " anywhere in the file counts. For "print 9100\ncontrol 9101\n", at is 11,
  // the digits start at 19 and end at 23, and the port is 9101. A trailing '\r' before the newline
  // makes number refuse it.
  const size_t at = t.find("control ");
  const size_t end = at == std::string::npos ? at : t.find('\n', at);
  auto port = at == std::string::npos ? std::nullopt
                                      : number(std::string_view(t).substr(at + 8, end == std::string::npos
                                                                                      ? std::string_view::npos
                                                                                      : end - at - 8),
                                               1, 65535);
  if (!port) return qv::fail("the port file " + *a.portFile + " names no control port");
  return *port;
}

}  // namespace

int main(int argc, char** argv) {
  const std::vector<std::string> args(argv + 1, argv + argc);
  // Help is looked for before parsing, so it wins even beside bad options. The word "help" counts
  // only as the first argument, which is what the address comparison with front() checks.
  for (const std::string& a : args)
    if (a == "--help" || a == "-h" || (a == "help" && &a == &args.front())) {
      std::fputs(helpText().c_str(), stdout);
      return finishOutput(0);
    }
  // --version is honoured only as the sole argument; with anything else it falls to the parser as
  // an unknown option.
  if (args.size() == 1 && args[0] == "--version") {
    std::printf("quorvan-printer %s\n", qv::kVersion);
    return finishOutput(0);
  }
  auto a = parseArgs(args);
  if (!a) return usageError(a.error().msg);

  if (a->cmd == kServe) {
    // --control and --port-file are parsed into Args because the client commands share them; for
    // serve they are copied into the serve options here.
    if (a->control) a->serve.controlPort = *a->control;
    if (a->portFile) a->serve.portFile = *a->portFile;
    return finishOutput(qv::printer::serve(a->serve));
  }
  auto port = controlPortOf(*a);
  if (!port) return usageError(port.error().msg);
  // The one-line command sent on the control port; only FEED carries a count.
  const std::string line = a->cmd == kFeed ? "FEED " + std::to_string(a->count) : a->cmd == kSync ? "SYNC" : "STOP";
  return finishOutput(qv::printer::controlCommand(*port, line));
}
