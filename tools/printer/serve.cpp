#include "serve.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <memory>
#include <vector>

#include "output.h"
#include "printer.h"
#include "settings/fileio.h"
#include "sock.h"

namespace qv::printer {

namespace {

using Clock = std::chrono::steady_clock;

// Open print connections at a time; more wait in the listen queue.
constexpr size_t kMaxConnections = 32;
constexpr size_t kMaxControl = 8;
// A print connection that sends nothing for this long is ended, as a real
// printer's interface times out.
constexpr auto kIdleLimit = std::chrono::seconds(60);
// A control client must send its line within this time.
constexpr auto kControlLimit = std::chrono::seconds(5);
constexpr int kMaxFeedCount = 1000;

void logLine(const std::string& s) {
  std::fprintf(stdout, "%s\n", s.c_str());
  std::fflush(stdout);
}

void warnLine(const std::string& s) {
  std::fprintf(stderr, "%s\n", s.c_str());
  std::fflush(stderr);
}

struct Connection {
  sock::Handle h;
  std::string peer;
  int id = 0;
  std::unique_ptr<Session> session;
  Clock::time_point last;
};

struct ControlClient {
  sock::Handle h;
  std::string line;
  Clock::time_point since;
};

class Server {
 public:
  Server(const ServeOptions& o, Printer& p, SlipWriter& w, std::string statePath, sock::Listening& print)
      : o_(o), p_(p), w_(w), statePath_(std::move(statePath)), print_(print) {}

  int run(sock::Listening& control, std::atomic<bool>& stop) {
    std::vector<bool> ready;
    while (!stop && !stopAsked_) {
      std::vector<const sock::Handle*> socks{&print_.h, &control.h};
      for (auto& c : conns_) socks.push_back(&c->h);
      for (auto& c : controls_) socks.push_back(&c->h);
      // Accepting appends, so the sockets polled keep their places.
      const size_t nConns = conns_.size(), nControls = controls_.size();
      if (!sock::wait(socks, ready, 250)) continue;  // interrupted: check stop
      for (size_t i = 0; i < nConns; ++i)
        if (ready[2 + i]) {
          conns_[i]->last = Clock::now();
          pump(*conns_[i]);
        }
      if (ready[0]) acceptAll();
      for (size_t i = 0; i < nControls; ++i)
        if (ready[2 + nConns + i]) readControl(*controls_[i]);
      if (ready[1]) acceptControl(control);
      reap();
      if (!ok_) return 1;
    }
    for (auto& c : conns_) end(*c, "printer stopping");
    conns_.clear();
    p_.tearOff("shutdown");
    emit();
    logLine("quorvan-printer: stopped");
    return ok_ ? 0 : 1;
  }

 private:
  void acceptAll() {
    while (conns_.size() < kMaxConnections) {
      std::string peer;
      sock::Handle h = sock::acceptOne(print_.h, peer);
      if (!h.valid()) return;
      auto c = std::make_unique<Connection>();
      c->h = std::move(h);
      c->peer = peer;
      c->id = nextId_++;
      c->session = std::make_unique<Session>(p_, "connection #" + std::to_string(c->id) + " from " + peer);
      c->last = Clock::now();
      conns_.push_back(std::move(c));
    }
  }

  // Reads what has arrived; ends the connection at the end of its stream.
  // True when anything was read or the connection ended.
  bool pump(Connection& c) {
    if (!c.session) return false;
    bool progress = false;
    for (;;) {
      const long n = sock::readSome(c.h, buf_.data(), buf_.size());
      if (n > 0) {
        c.session->receive(std::string_view(buf_.data(), static_cast<size_t>(n)));
        progress = true;
        emit();
        continue;
      }
      if (n == sock::kWouldBlock) return progress;
      end(c, n == 0 ? "" : "connection broken");
      return true;
    }
  }

  void end(Connection& c, const std::string& why) {
    if (!c.session) return;
    c.session->finish();
    const SessionReport r = c.session->report();
    c.session.reset();
    c.h = sock::Handle();
    std::string line =
        "connection #" + std::to_string(c.id) + " from " + c.peer + ": " + std::to_string(r.bytes) + " bytes";
    if (!why.empty()) line += " (" + why + ")";
    for (const std::string& s : r.stored) line += "; " + s;
    if (r.skipped) line += "; " + std::to_string(r.skipped) + " skipped";
    if (r.refused) line += "; " + std::to_string(r.refused) + " refused";
    if (r.dropped) line += "; " + std::to_string(r.dropped) + " bytes of an incomplete command dropped";
    logLine(line);
    for (const std::string& n : r.notes) logLine("  note: " + n);
    emit();
    if (r.programmed)
      for (int i = 0; i < o_.autoFeed; ++i) {
        logLine(p_.feed() + " (auto)");
        emit();
      }
  }

  void reap() {
    const auto now = Clock::now();
    for (auto& c : conns_)
      if (c->session && now - c->last > kIdleLimit) end(*c, "idle for 60 s");
    std::erase_if(conns_, [](const auto& c) { return !c->session; });
    std::erase_if(controls_, [&](const auto& c) { return !c->h.valid() || now - c->since > kControlLimit; });
  }

  // Reads every connection that has bytes waiting, and every connection
  // waiting to be accepted, until nothing more arrives: FEED then acts on
  // everything that was sent before it was pressed.
  void settle() {
    for (int round = 0; round < 100; ++round) {
      const size_t before = conns_.size();
      acceptAll();
      bool progress = conns_.size() != before;
      for (auto& c : conns_) progress = pump(*c) || progress;
      std::erase_if(conns_, [](const auto& c) { return !c->session; });
      if (!progress) return;
    }
  }

  void acceptControl(sock::Listening& control) {
    while (controls_.size() < kMaxControl) {
      std::string peer;
      sock::Handle h = sock::acceptOne(control.h, peer);
      if (!h.valid()) return;
      controls_.push_back(std::make_unique<ControlClient>(ControlClient{std::move(h), {}, Clock::now()}));
    }
  }

  void readControl(ControlClient& c) {
    char b[256];
    const long n = sock::readSome(c.h, b, sizeof b);
    if (n == sock::kWouldBlock) return;
    if (n <= 0) {
      c.h = sock::Handle();
      return;
    }
    c.line.append(b, static_cast<size_t>(n));
    const size_t eol = c.line.find('\n');
    if (eol == std::string::npos) {
      if (c.line.size() > 64) reply(c, "ERR line too long\n");
      return;
    }
    std::string cmd = c.line.substr(0, eol);
    if (!cmd.empty() && cmd.back() == '\r') cmd.pop_back();
    reply(c, control(cmd));
  }

  void reply(ControlClient& c, const std::string& text) {
    sock::writeAll(c.h, text, 2000);
    c.h = sock::Handle();
  }

  std::string control(const std::string& cmd) {
    if (cmd == "STOP") {
      stopAsked_ = true;
      return "OK stopping\n";
    }
    if (cmd == "SYNC") {
      // Lets a script wait until everything it sent has been printed.
      settle();
      return "OK\n";
    }
    if (cmd.rfind("FEED", 0) == 0) {
      int count = 1;
      const std::string arg = cmd.substr(4);
      if (!arg.empty()) {
        const char* first = arg.data() + (arg[0] == ' ' ? 1 : 0);
        const char* last = arg.data() + arg.size();
        auto [ptr, ec] = std::from_chars(first, last, count);
        if (ec != std::errc() || ptr != last || count < 1 || count > kMaxFeedCount)
          return "ERR FEED takes a count of 1 to " + std::to_string(kMaxFeedCount) + "\n";
      }
      settle();
      std::string slips;
      for (int i = 0; i < count; ++i) {
        logLine(p_.feed());
        for (const std::string& s : emit()) slips += " " + s;
      }
      return "OK " + std::to_string(count) + slips + "\n";
    }
    return "ERR unknown command (FEED [n], SYNC or STOP)\n";
  }

  // Writes the slips cut so far and saves the state when it changed; the
  // names of the pictures written.
  std::vector<std::string> emit() {
    std::vector<std::string> names;
    for (const Slip& s : p_.takeSlips()) {
      auto path = w_.write(s);
      if (!path) {
        warnLine("quorvan-printer: " + path.error().msg);
        continue;
      }
      names.push_back(*path);
      std::string line = "slip " + *path + ": cut by " + s.source;
      if (!s.number.empty()) line += ", number " + s.number;
      line += ", " + std::to_string(s.paper.W) + "x" + std::to_string(s.paper.H) + " dots";
      logLine(line);
    }
    if (p_.takeStoredChanged() && !files::saveText(storedJson(p_.stored()), statePath_)) {
      warnLine("quorvan-printer: cannot save the state to " + statePath_ + "; stopping so that nothing is lost");
      ok_ = false;
    }
    return names;
  }

  const ServeOptions& o_;
  Printer& p_;
  SlipWriter& w_;
  std::string statePath_;
  sock::Listening& print_;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::vector<std::unique_ptr<ControlClient>> controls_;
  std::vector<char> buf_ = std::vector<char>(64 * 1024);
  int nextId_ = 1;
  bool stopAsked_ = false;
  bool ok_ = true;
};

std::string describe(const Stored& s) {
  std::string d = std::string(modelName(s.model)) + ", numbering " + (s.numbering ? "on" : "off") + ", " +
                  std::to_string(s.images.size()) + " stored images, table " + tableName(activeTable(s));
  return d;
}

}  // namespace

int controlCommand(int port, const std::string& line) {
  sock::startup();
  sock::Handle h = sock::connectLoopback(port, 3000);
  if (!h.valid()) {
    std::fprintf(stderr, "quorvan-printer: no printer answers on control port 127.0.0.1:%d\n", port);
    return 1;
  }
  if (!sock::writeAll(h, line + "\n", 3000)) {
    std::fprintf(stderr, "quorvan-printer: cannot send to control port %d\n", port);
    return 1;
  }
  std::string reply;
  char b[4096];
  const auto end = Clock::now() + std::chrono::seconds(120);
  std::vector<bool> ready;
  while (Clock::now() < end) {
    sock::wait({&h}, ready, 500);
    const long n = sock::readSome(h, b, sizeof b);
    if (n == sock::kWouldBlock) continue;
    if (n <= 0) break;
    reply.append(b, static_cast<size_t>(n));
  }
  std::fputs(reply.c_str(), stdout);
  return reply.rfind("OK", 0) == 0 ? 0 : 1;
}

int serve(const ServeOptions& o) {
  sock::startup();
  static std::atomic<bool> stop{false};
  sock::onStop(&stop);

  const std::string statePath = o.state.empty() ? files::joinPath(o.out, "printer-state.json") : o.state;
  files::makeFolders(o.out);
  Stored stored;
  if (auto text = files::readAll(statePath)) {
    auto s = storedFromJson(*text);
    if (s) {
      stored = std::move(*s);
      logLine("state: " + statePath + " (" + describe(stored) + ")");
    } else {
      const std::string kept = statePath + ".damaged";
      // Without its copy, the first save would overwrite the damaged file.
      if (!files::replace(statePath, kept)) {
        warnLine("quorvan-printer: the state file " + statePath + " is " + s.error().msg + " and cannot be kept as " +
                 kept + "; stopping so that nothing is lost");
        return 1;
      }
      warnLine("WARNING: the state file " + statePath + " is " + s.error().msg + "; kept as " + kept +
               ", starting with an empty printer");
    }
  } else {
    logLine("state: " + statePath + " (new, empty printer)");
  }

  std::string error;
  auto print = sock::listenOn(o.host, o.port, error);
  if (!print) {
    warnLine("quorvan-printer: " + error);
    return 1;
  }
  auto control = sock::listenOn("127.0.0.1", o.controlPort, error);
  if (!control) {
    warnLine("quorvan-printer: control port: " + error);
    return 1;
  }
  const std::string where =
      (o.host.find(':') != std::string::npos ? "[" + o.host + "]" : o.host) + ":" + std::to_string(print->port);
  if (!sock::isLoopback(o.host)) {
    warnLine("WARNING: listening on " + where + ", which is NOT a loopback address: any machine that can reach it");
    warnLine("WARNING: can send print jobs and re-programme this virtual printer. FEED stays on 127.0.0.1 only.");
  }
  if (!o.portFile.empty() &&
      !files::saveText("print " + std::to_string(print->port) + "\ncontrol " + std::to_string(control->port) + "\n",
                       o.portFile)) {
    warnLine("quorvan-printer: cannot write the port file " + o.portFile);
    return 1;
  }

  Options po;
  po.paper = o.paper;
  Printer printer(po, std::move(stored));
  SlipWriter writer(o.out);
  logLine("quorvan-printer: printing on " + where + ", FEED on control port 127.0.0.1:" +
          std::to_string(control->port) + ", paper " + std::to_string(o.paper) + " dots, slips in " + writer.dir() +
          (o.autoFeed > 0 ? ", " + std::to_string(o.autoFeed) + " FEED after each programme" : ""));
  Server server(o, printer, writer, statePath, *print);
  return server.run(*control, stop);
}

}  // namespace qv::printer
