#include "serve.h"

#include <algorithm>
#include <atomic>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include "net/socket.h"
#include "output.h"
#include "paper.h"
#include "printer.h"
#include "settings/fileio.h"
#include "signals.h"
#include "state.h"

namespace qv::printer {

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::seconds;

// Print connections served at a time; more wait in the listen queue.
constexpr size_t kMaxConnections = 32;
constexpr size_t kMaxControl = 8;
// A print connection that sends nothing for this long is ended, as a real
// printer's interface times out.
constexpr auto kIdleLimit = seconds(60);
// A print connection that, past its first kSlowGrace, has sent less than
// kMinRate bytes a second on average is ended: a client that trickles
// cannot hold a slot. Time the printer's own --read-rate kept it waiting
// does not count.
constexpr auto kSlowGrace = seconds(20);
constexpr double kMinRate = 64;
// With every slot taken and a client waiting to be served, the connection
// idle the longest is ended to make room, once it has been idle this long.
constexpr auto kEvictIdle = seconds(2);
// A control client must send its line within this time.
constexpr auto kControlLimit = seconds(5);
constexpr int kMaxFeedCount = 1000;
// How long FEED and SYNC wait for what had arrived before them to be read.
constexpr auto kFeedWait = milliseconds(500);
constexpr auto kSyncWait = seconds(3);
// One connection's turn: at most this long and this many bytes, read in
// pieces of kPiece bytes, so that a client that streams without end, or
// whose bytes are costly to print, cannot hold up the others, FEED or STOP.
constexpr auto kTurnTime = milliseconds(10);
constexpr std::size_t kTurnBytes = std::size_t{64} << 10;
constexpr std::size_t kPiece = 256;
// The longest the loop waits without looking at the stop flag and limits.
constexpr int kTickMs = 250;
// Connections the system completes and holds for accepting: more than the
// printer serves at a time plus a flood of them, so that a client that
// arrives while every slot is taken still connects and waits its turn.
constexpr int kBacklog = 128;
// With --read-rate, the receive buffer of each print connection: small, so
// that its client feels the pace at once, as with a printer whose buffer
// is small.
constexpr int kPacedBuffer = 4096;

// What the printer holds at most, whatever arrives. Held all the time: the
// program with its libraries and fonts, every connection's command in
// progress (an image definition is received straight into its images), the
// stored images, the paper up to its limit (a byte a dot) and its
// transcript. On top of that one of two things at a time: a slip being
// written (its paper, the PNG encoder's grey copy and filtered rows, and the
// transcript text), or the state being saved (the images as hex in the JSON
// tree and in its text).
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kImages = static_cast<std::size_t>(kImageMemory);
constexpr std::size_t kPaperBytes = std::size_t{576} * 32768;
constexpr std::size_t kHeld =
    40 * kMiB + kMaxConnections * (kImages + kMaxPending + kPiece) + kImages + kPaperBytes + kMaxTranscript;
constexpr std::size_t kPassing = std::max(3 * kPaperBytes + 2 * kMaxTranscript, 5 * kImages);
static_assert(kHeld + kPassing <= kResidentCeiling, "the bounds no longer fit the stated ceiling");

void logLine(const std::string& s) {
  std::fprintf(stdout, "%s\n", s.c_str());
  std::fflush(stdout);
}

void warnLine(const std::string& s) {
  std::fprintf(stderr, "%s\n", s.c_str());
  std::fflush(stderr);
}

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string whole(double x) { return std::to_string(static_cast<long long>(x)); }

struct Connection {
  net::Socket h;
  std::string peer;
  int id = 0;
  std::unique_ptr<Session> session;
  Clock::time_point start, last;
  // With --read-rate: the bytes it may read now, when that was reckoned,
  // and how long the pace has kept it waiting.
  double tokens = 0;
  Clock::time_point reckoned;
  Clock::duration held{};
  bool waiting = false;  // kept waiting by the pace since last
};

struct ControlClient {
  net::Socket h;
  std::string line;
  Clock::time_point since;
};

// The sockets of one wait: the two listeners (the print listener only while
// a client can be taken in), the connections that may read, the control
// clients.
struct PollSet {
  std::vector<const net::Socket*> socks;
  bool printListener = false;
  std::vector<Connection*> conns;
  std::vector<ControlClient*> controls;
  int timeoutMs = kTickMs;
};

class Server {
 public:
  Server(const ServeOptions& o, Stored stored, std::string statePath, net::Listener& print,
         const std::atomic<bool>& stop)
      : o_(o),
        w_(o.out),
        p_(printerOptions(o), std::move(stored)),
        statePath_(std::move(statePath)),
        print_(print),
        stop_(stop) {}

  const SlipWriter& writer() const { return w_; }

  int run(net::Listener& control) {
    std::vector<bool> ready;
    while (!stop_ && !stopAsked_ && ok_) {
      const PollSet set = pollSet(control, Clock::now());
      if (net::waitReadable(set.socks, ready, set.timeoutMs)) dispatch(set, ready, control);
      reap(Clock::now());
    }
    for (auto& c : conns_) end(*c, "printer stopping");
    conns_.clear();
    p_.tearOff("shutdown");
    saveState();
    logLine("quorvan-printer: stopped");
    return ok_ ? 0 : 1;
  }

 private:
  Options printerOptions(const ServeOptions& o) {
    Options po;
    po.paper = o.paper;
    po.onCut = [this](Slip&& s) { return keep(std::move(s)); };
    return po;
  }

  std::size_t live() const {
    return static_cast<std::size_t>(std::ranges::count_if(conns_, [](const auto& c) { return c->session != nullptr; }));
  }

  PollSet pollSet(net::Listener& control, Clock::time_point now) {
    PollSet set;
    set.socks.push_back(&control.socket);
    set.printListener = live() < kMaxConnections || evictable(now);
    if (set.printListener) set.socks.push_back(&print_.socket);
    for (auto& c : conns_) {
      if (!c->session) continue;
      const int wait = paceWait(*c, now);
      if (wait > 0) {
        set.timeoutMs = std::min(set.timeoutMs, wait);
        continue;
      }
      set.conns.push_back(c.get());
      set.socks.push_back(&c->h);
    }
    for (auto& c : controls_) {
      set.controls.push_back(c.get());
      set.socks.push_back(&c->h);
    }
    return set;
  }

  void dispatch(const PollSet& set, const std::vector<bool>& ready, net::Listener& control) {
    size_t i = set.printListener ? 2 : 1;
    for (Connection* c : set.conns)
      if (ready[i++]) pump(*c, Clock::now() + kTurnTime, kTurnBytes, true);
    if (set.printListener && ready[1]) acceptPrint();
    for (ControlClient* c : set.controls)
      if (ready[i++]) readControl(*c);
    if (ready[0]) acceptControl(control);
  }

  // --- the print port --------------------------------------------------------

  // With --read-rate: how long c must wait before it may read a piece (0:
  // it may read now). The pace's waiting counts as neither idle nor slow.
  int paceWait(Connection& c, Clock::time_point now) {
    if (o_.readRate <= 0) return 0;
    const double rate = o_.readRate, burst = std::max<double>(kPiece, rate / 4);
    c.tokens = std::min(burst, c.tokens + rate * secondsOf(now - c.reckoned));
    c.reckoned = now;
    const double need = std::min<double>(kPiece, burst);
    if (c.waiting) {
      c.held += now - c.last;
      c.last = now;
    }
    c.waiting = c.tokens < need;
    return c.waiting ? static_cast<int>((need - c.tokens) / rate * 1000) + 1 : 0;
  }

  // Takes in the clients waiting, while a slot is free or one can be made:
  // with every slot taken, the connection idle the longest makes room.
  void acceptPrint() {
    for (;;) {
      const auto now = Clock::now();
      if (live() >= kMaxConnections) {
        Connection* idle = clientWaiting() ? evictable(now) : nullptr;
        if (!idle) return;
        end(*idle, "idle for " + whole(secondsOf(now - idle->last)) +
                       " s while other clients waited; closed to make room");
      }
      std::string peer;
      net::Socket h = net::accept(print_.socket, &peer);
      if (!h.valid()) return;
      auto c = std::make_unique<Connection>();
      c->h = std::move(h);
      c->peer = peer;
      c->id = nextId_++;
      c->session = std::make_unique<Session>(p_, "connection #" + std::to_string(c->id) + " from " + peer);
      c->start = c->last = c->reckoned = now;
      conns_.push_back(std::move(c));
    }
  }

  bool clientWaiting() {
    std::vector<bool> ready;
    return net::waitReadable({&print_.socket}, ready, 0) && ready[0];
  }

  // The connection idle the longest, once idle kEvictIdle; else nullptr.
  Connection* evictable(Clock::time_point now) {
    Connection* oldest = nullptr;
    for (auto& c : conns_)
      if (c->session && !c->waiting && now - c->last >= kEvictIdle && (!oldest || c->last < oldest->last))
        oldest = c.get();
    return oldest;
  }

  // Reads what has arrived, in pieces, until until or maxBytes; ends the
  // connection at the end of its stream. paced: within --read-rate.
  void pump(Connection& c, Clock::time_point until, std::size_t maxBytes, bool paced) {
    for (std::size_t taken = 0; c.session && taken < maxBytes;) {
      std::size_t want = std::min(kPiece, maxBytes - taken);
      if (paced && o_.readRate > 0) want = std::min(want, static_cast<std::size_t>(std::max(0.0, c.tokens)));
      if (want == 0) break;
      const long n = c.h.readSome(buf_.data(), want);
      if (n == net::kWouldBlock) break;
      if (n <= 0) {
        end(c, n == 0 ? "" : "connection broken");
        break;
      }
      c.session->receive(std::string_view(buf_.data(), static_cast<size_t>(n)));
      taken += static_cast<size_t>(n);
      c.tokens -= static_cast<double>(n);
      c.last = Clock::now();
      if (c.last >= until) break;
    }
    saveState();
  }

  void end(Connection& c, const std::string& why) {
    if (!c.session) return;
    c.session->finish();
    const SessionReport r = c.session->report();
    c.session.reset();
    c.h = net::Socket();
    std::string line =
        "connection #" + std::to_string(c.id) + " from " + c.peer + ": " + std::to_string(r.bytes) + " bytes";
    if (!why.empty()) line += " (" + why + ")";
    for (const std::string& s : r.stored) line += "; " + s;
    if (r.skipped) line += "; " + std::to_string(r.skipped) + " skipped";
    if (r.refused) line += "; " + std::to_string(r.refused) + " refused";
    if (r.dropped) line += "; " + std::to_string(r.dropped) + " bytes of an incomplete command dropped";
    if (r.notKept)
      line += "; " + std::to_string(r.notKept) + " more slips cut but not written (one connection writes at most " +
              std::to_string(Options{}.maxSlips) + ")";
    logLine(line);
    for (const std::string& n : r.notes) logLine("  note: " + n);
    saveState();
    if (r.programmed)
      for (int i = 0; i < o_.autoFeed; ++i) {
        logLine(p_.feed() + " (auto)");
        saveState();
      }
  }

  void reap(Clock::time_point now) {
    for (auto& c : conns_) {
      if (!c->session) continue;
      const double active = secondsOf(now - c->start - c->held);
      const auto bytes = static_cast<double>(c->session->report().bytes);
      if (now - c->last > kIdleLimit)
        end(*c, "idle for 60 s");
      else if (active > secondsOf(kSlowGrace) && bytes < kMinRate * active)
        end(*c, "too slow: " + whole(bytes) + " bytes in " + whole(active) + " s, under " + whole(kMinRate) +
                    " bytes a second");
    }
    std::erase_if(conns_, [](const auto& c) { return !c->session; });
    std::erase_if(controls_, [&](const auto& c) { return !c->h.valid() || now - c->since > kControlLimit; });
  }

  // Reads, regardless of the pace, what had arrived on every connection
  // when it was called, accepting the clients already waiting first, so
  // that FEED acts on everything sent before it was pressed. False when that
  // was not done within limit.
  bool settle(Clock::duration limit) {
    const auto until = Clock::now() + limit;
    acceptPrint();
    std::vector<std::pair<Connection*, std::size_t>> due;
    for (auto& c : conns_)
      if (c->session) due.emplace_back(c.get(), c->session->report().bytes + c->h.available());
    for (;;) {
      bool done = true;
      for (auto& [c, target] : due) {
        if (!c->session || c->session->report().bytes >= target) continue;
        done = false;
        pump(*c, Clock::now() + kTurnTime, target - c->session->report().bytes, false);
      }
      if (done) return true;
      if (Clock::now() >= until) return false;
    }
  }

  // --- slips and state ---------------------------------------------------------

  Status keep(Slip&& s) {
    auto path = w_.write(s);
    if (!path) {
      warnLine("quorvan-printer: " + path.error().msg);
      lost_ = path.error().msg;
      return std::unexpected(path.error());
    }
    if (collecting_) written_.push_back(*path);
    std::string line = "slip " + *path + ": cut by " + s.source;
    if (!s.number.empty()) line += ", number " + s.number;
    logLine(line + ", " + std::to_string(s.paper.W) + "x" + std::to_string(s.paper.H) + " dots");
    return {};
  }

  void saveState() {
    if (p_.takeStoredChanged() && !files::saveText(storedJson(p_.stored()), statePath_)) {
      warnLine("quorvan-printer: cannot save the state to " + statePath_ + "; stopping so that nothing is lost");
      ok_ = false;
    }
  }

  // --- the control port --------------------------------------------------------

  void acceptControl(net::Listener& control) {
    while (controls_.size() < kMaxControl) {
      std::string peer;
      net::Socket h = net::accept(control.socket, &peer);
      if (!h.valid()) return;
      controls_.push_back(std::make_unique<ControlClient>(ControlClient{std::move(h), {}, Clock::now()}));
    }
  }

  void readControl(ControlClient& c) {
    char b[256];
    const long n = c.h.readSome(b, sizeof b);
    if (n == net::kWouldBlock) return;
    if (n <= 0) {
      c.h = net::Socket();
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
    c.h.writeAll(text, 2000);
    c.h = net::Socket();
  }

  std::string control(const std::string& cmd) {
    if (cmd == "STOP") {
      stopAsked_ = true;
      return "OK stopping\n";
    }
    if (cmd == "SYNC") {
      // Lets a script wait until everything it sent has been printed.
      if (settle(kSyncWait)) return "OK\n";
      return "ERR the printer is still reading what was sent before SYNC (more than " +
             std::to_string(std::chrono::duration_cast<seconds>(kSyncWait).count()) + " s)\n";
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
      settle(kFeedWait);
      return pressFeed(count);
    }
    return "ERR unknown command (FEED [n], SYNC or STOP)\n";
  }

  // Presses FEED count times: "OK count" and the slips written, then, for
  // each kind of press that printed no ticket, its console line; or "ERR"
  // at the first slip that could not be written.
  std::string pressFeed(int count) {
    std::string slips;
    std::map<std::string, int> blank;  // console lines of presses without a ticket
    const std::string of = " of " + std::to_string(count);
    for (int i = 1; i <= count; ++i) {
      if (stop_) return "ERR stopping after " + std::to_string(i - 1) + of + " presses" + listed(slips) + "\n";
      written_.clear();
      lost_.clear();
      collecting_ = true;
      const std::string line = p_.feed();
      collecting_ = false;
      logLine(line);
      for (const std::string& s : written_) slips += " " + s;
      saveState();
      if (!lost_.empty())
        return "ERR press " + std::to_string(i) + of + ": " + lost_ + "; the ticket was not printed and its number " +
               "is not used up" + listed(slips) + "\n";
      if (!ok_) return "ERR the state cannot be saved to " + statePath_ + "; the printer stops\n";
      if (written_.empty()) ++blank[line];
    }
    std::string reply = "OK " + std::to_string(count) + slips + "\n";
    for (const auto& [line, n] : blank)
      reply += line + (n > 1 ? " (" + std::to_string(n) + " presses)" : "") + "\n";
    return reply;
  }

  static std::string listed(const std::string& slips) {
    return slips.empty() ? "" : "; slips written before:" + slips;
  }

  const ServeOptions& o_;
  SlipWriter w_;
  Printer p_;
  std::string statePath_;
  net::Listener& print_;
  const std::atomic<bool>& stop_;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::vector<std::unique_ptr<ControlClient>> controls_;
  std::vector<char> buf_ = std::vector<char>(kPiece);
  int nextId_ = 1;
  bool stopAsked_ = false;
  bool ok_ = true;
  // FEED's slips as they are written, and the first that could not be.
  bool collecting_ = false;
  std::vector<std::string> written_;
  std::string lost_;
};

// The checks and the state of start-up; the state, or the exit status.
std::optional<Stored> startUp(const ServeOptions& o, const std::string& statePath) {
  if (auto ok = canWriteIn(o.out); !ok) {
    warnLine("quorvan-printer: cannot write slips in the folder " + o.out + ": " + ok.error().msg);
    return std::nullopt;
  }
  const std::string stateFolder = folderOf(statePath);
  if (auto ok = canWriteIn(stateFolder); !ok) {
    warnLine("quorvan-printer: cannot write the state file in the folder " + stateFolder + ": " + ok.error().msg);
    return std::nullopt;
  }
  auto loaded = loadState(statePath);
  if (!loaded) {
    warnLine("quorvan-printer: " + loaded.error().msg);
    return std::nullopt;
  }
  (loaded->warning ? warnLine : logLine)(loaded->log);
  return std::move(loaded->stored);
}

}  // namespace

std::string limitsText() {
  const Options o;
  return "Limits, whatever arrives: " + std::to_string(kMaxConnections) +
         " print connections at a time (a client that\n"
         "arrives while all are busy takes the place of the one idle longest, once\n"
         "idle " +
         whole(secondsOf(kEvictIdle)) + " s); a connection idle for " + whole(secondsOf(kIdleLimit)) +
         " s, or sending under " + whole(kMinRate) +
         " bytes a second\n"
         "after its first " +
         whole(secondsOf(kSlowGrace)) + " s, is closed; one connection writes at most " +
         std::to_string(o.maxSlips) + " slips;\n" + std::to_string(o.maxPaper) +
         " dots of paper between two cuts. FEED, sync and stop are answered at\n"
         "once whatever the print port does. The printer stays under " +
         std::to_string(kResidentCeiling >> 20) + " MiB\nresident.\n";
}

int controlCommand(int port, const std::string& line) {
  net::startup();
  ignoreBrokenPipes();
  net::Socket h = net::connectWithin(net::loopback(false, port), 3000);
  if (!h.valid()) {
    std::fprintf(stderr, "quorvan-printer: no printer answers on control port 127.0.0.1:%d\n", port);
    return 1;
  }
  if (!h.writeAll(line + "\n", 3000)) {
    std::fprintf(stderr, "quorvan-printer: cannot send to control port %d\n", port);
    return 1;
  }
  std::string reply;
  char b[4096];
  const auto end = Clock::now() + std::chrono::seconds(120);
  std::vector<bool> ready;
  while (Clock::now() < end) {
    net::waitReadable({&h}, ready, 500);
    const long n = h.readSome(b, sizeof b);
    if (n == net::kWouldBlock) continue;
    if (n <= 0) break;
    reply.append(b, static_cast<size_t>(n));
  }
  std::fputs(reply.c_str(), stdout);
  return reply.rfind("OK", 0) == 0 ? 0 : 1;
}

int serve(const ServeOptions& o) {
  net::startup();
  ignoreBrokenPipes();
  // From here on Ctrl+C and SIGTERM only raise the flag; nothing below
  // waits without looking at it for long.
  static std::atomic<bool> stop{false};
  onStop(&stop);

  const std::string statePath = o.state.empty() ? files::joinPath(o.out, "printer-state.json") : o.state;
  auto stored = startUp(o, statePath);
  if (!stored) return 1;

  auto print = net::listenOn(o.host, o.port, kBacklog, o.readRate > 0 ? kPacedBuffer : 0);
  if (!print) {
    warnLine("quorvan-printer: " + print.error());
    return 1;
  }
  auto control = net::listenOn("127.0.0.1", o.controlPort, kBacklog, 0);
  if (!control) {
    warnLine("quorvan-printer: control port: " + control.error());
    return 1;
  }
  const std::string where = net::addressText(o.host, print->port);
  if (!net::isLoopback(o.host)) {
    warnLine("WARNING: listening on " + where + ", which is NOT a loopback address: any machine that can reach it");
    warnLine("WARNING: can send print jobs and re-programme this virtual printer. FEED stays on 127.0.0.1 only.");
  }
  if (!o.portFile.empty() &&
      !files::saveText("print " + std::to_string(print->port) + "\ncontrol " + std::to_string(control->port) + "\n",
                       o.portFile)) {
    warnLine("quorvan-printer: cannot write the port file " + o.portFile);
    return 1;
  }

  Server server(o, std::move(*stored), statePath, *print, stop);
  logLine("quorvan-printer: printing on " + where + ", FEED on control port 127.0.0.1:" +
          std::to_string(control->port) + ", paper " + std::to_string(o.paper) + " dots, slips in " +
          server.writer().dir() + (o.autoFeed > 0 ? ", " + std::to_string(o.autoFeed) + " FEED after each programme" : "") +
          (o.readRate > 0 ? ", reading " + std::to_string(o.readRate) + " bytes a second" : ""));
  return server.run(*control);
}

}  // namespace qv::printer
