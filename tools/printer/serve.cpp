#include "serve.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base/scoped_value.h"
#include "net/socket.h"
#include "output.h"
#include "paper.h"
#include "printer.h"
#include "settings/fileio.h"
#include "signals.h"
#include "spool.h"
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
// cannot hold a slot. The time the printer kept it waiting (its own
// --read-rate, the slips it cut being written, its cuts past kSlipRate,
// FEED and the other control commands) does not count.
constexpr auto kSlowGrace = seconds(20);
constexpr double kMinRate = 64;
// With every slot taken and a client waiting to be served, the slowest
// connection makes room for it at once: one idle kEvictIdle (the one idle
// the longest first), else one that has sent under kFairRate bytes a second
// since it came (the slowest first), once it is kEvictGrace old. Here the
// time the printer kept it waiting counts: a client whose bytes cost the
// printer much (a flood of cuts) gives way to a newcomer as a slow one does.
constexpr auto kEvictIdle = seconds(2);
constexpr auto kEvictGrace = seconds(1);
constexpr double kFairRate = 1024;
// A control command is one short line: a client must send it within this
// time, and with every control slot taken the one that has waited longest
// for its line makes room for a newcomer.
constexpr auto kControlLimit = seconds(1);
constexpr std::size_t kMaxControlLine = 64;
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
// Slips one connection cuts at once, and a second after that: a client
// that cuts faster waits (its time is the printer's), so that the disk is
// shared and its slips never pile up.
constexpr double kSlipBurst = 20;
constexpr double kSlipRate = 10;
// The longest the loop waits without looking at the stop flag and limits,
// and while slips are being written, without looking at what was written.
constexpr int kTickMs = 250;
constexpr int kSpoolTickMs = 10;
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
// progress (an image definition is received straight into its images) or,
// in its place, the one slip it cut waiting to be written (packed: a
// connection reads nothing more until it is), the stored images, the paper
// up to its limit (a byte a dot) and its transcript. Passing, on the loop
// one of two things at a time: a FEED slip being written (packed, and its
// picture compressed while the file is put together) or the state being
// saved (the images as hex in the JSON tree and in its text); and beside
// it, on the spool's thread, one connection's slip being written.
constexpr std::size_t kMiB = std::size_t{1} << 20;
constexpr std::size_t kImages = static_cast<std::size_t>(kImageMemory);
constexpr std::size_t kPaperBytes = std::size_t{576} * 32768;
constexpr std::size_t kPacked = packedBytes(576, 32768);
static_assert(kPacked <= kImages, "a connection's waiting slip no longer fits in the room of its image definition");
constexpr std::size_t kHeld =
    40 * kMiB + kMaxConnections * (kImages + kMaxPending + kPiece) + kImages + kPaperBytes + kMaxTranscript;
constexpr std::size_t kSlipWriting = kPacked + kPaperBytes / 2 + kMaxTranscript;
constexpr std::size_t kPassing = std::max(kSlipWriting, 5 * kImages) + kSlipWriting;
static_assert(kHeld + kPassing <= kResidentCeiling, "the bounds no longer fit the stated ceiling");

void warnLine(const std::string& s) {
  std::fprintf(stderr, "%s\n", s.c_str());
  std::fflush(stderr);
}

// Set once a line of the log could not be written to standard output (a
// full disk, a reader gone): said once on standard error, the printer
// prints on, and its exit status says so at the end.
bool logLost = false;

void logLine(const std::string& s) {
  errno = 0;
  if (std::fprintf(stdout, "%s\n", s.c_str()) >= 0 && std::fflush(stdout) == 0) return;
  if (!logLost)
    warnLine(std::string("quorvan-printer: cannot write the log to standard output") +
             (errno ? std::string(" (") + std::strerror(errno) + ")" : "") + "; printing on without it");
  logLost = true;
  std::clearerr(stdout);
}

double secondsOf(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

std::string whole(double x) { return std::to_string(static_cast<long long>(x)); }

struct Connection {
  net::Socket h;
  std::string peer;
  int id = 0;
  std::unique_ptr<Session> session;  // null once ended
  Clock::time_point start, last;
  // With --read-rate: the bytes it may read now, and when that was reckoned.
  double tokens = 0;
  Clock::time_point reckoned;
  // The cuts it may make now, when that was reckoned, and the cuts its
  // session had made when last looked at.
  double cuts = kSlipBurst;
  Clock::time_point cutsReckoned;
  std::size_t cutsSeen = 0;
  // Its slips posted to the spool and not yet written: while there are,
  // it reads nothing more, and its slot stays taken even once it ended.
  int writing = 0;
  // The time the printer kept it waiting, and whether it did since last.
  Clock::duration held{};
  bool waiting = false;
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
        spool_(w_),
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
      collectWritten();
      reap(Clock::now());
    }
    for (auto& c : conns_) end(*c, "printer stopping");
    p_.tearOff("shutdown");
    saveState();
    // What the connections cut is written before the printer goes.
    while (spool_.waiting() > 0) {
      spool_.waitWritten(kTickMs);
      collectWritten();
    }
    collectWritten();
    logLine("quorvan-printer: stopped");
    return ok_ ? 0 : 1;
  }

 private:
  Options printerOptions(const ServeOptions& o) {
    Options po;
    po.paper = o.paper;
    po.onCut = [this](Slip&& s) { return keep(std::move(s)); };
    po.stopAtCut = true;
    return po;
  }

  // Connections that take a slot: served, or ended with slips still being
  // written.
  std::size_t live() const {
    return static_cast<std::size_t>(
        std::ranges::count_if(conns_, [](const auto& c) { return c->session != nullptr || c->writing > 0; }));
  }

  PollSet pollSet(net::Listener& control, Clock::time_point now) {
    PollSet set;
    set.socks.push_back(&control.socket);
    std::vector<Connection*> readable;
    for (auto& c : conns_) {
      if (!c->session) continue;
      const int wait = holdWait(*c, now);
      if (wait > 0) {
        set.timeoutMs = std::min(set.timeoutMs, wait);
        continue;
      }
      // Bytes kept after a cut are read on without waiting for the socket.
      if (c->session->stalled()) set.timeoutMs = 0;
      readable.push_back(c.get());
    }
    set.printListener = live() < kMaxConnections || evictable(now);
    if (set.printListener) set.socks.push_back(&print_.socket);
    for (Connection* c : readable) {
      set.conns.push_back(c);
      set.socks.push_back(&c->h);
    }
    for (auto& c : controls_) {
      set.controls.push_back(c.get());
      set.socks.push_back(&c->h);
    }
    if (spool_.waiting() > 0) set.timeoutMs = std::min(set.timeoutMs, kSpoolTickMs);
    return set;
  }

  void dispatch(const PollSet& set, const std::vector<bool>& ready, net::Listener& control) {
    const size_t conns = set.printListener ? 2 : 1, controls = conns + set.conns.size();
    // The control port first: FEED waits for no print connection's turn.
    // What it asks is the printer's own time: no print connection is
    // counted idle or slow for it.
    const auto before = Clock::now();
    for (size_t k = 0; k < set.controls.size(); ++k)
      if (ready[controls + k]) readControl(*set.controls[k]);
    if (ready[0]) acceptControl(control);
    ownTime(Clock::now() - before);
    for (size_t k = 0; k < set.conns.size(); ++k) {
      Connection& c = *set.conns[k];
      if (c.session && (ready[conns + k] || c.session->stalled())) pump(c, Clock::now() + kTurnTime, kTurnBytes, true);
    }
    if (set.printListener && ready[1]) acceptPrint();
  }

  void ownTime(Clock::duration took) {
    const auto now = Clock::now();
    for (auto& c : conns_) {
      c->held += took;
      c->last = std::min(now, c->last + took);
    }
  }

  // --- the print port --------------------------------------------------------

  // How long c must wait before it may be read (0: now), for the printer's
  // own reasons only: --read-rate's pace, its slips being written, its
  // cuts past kSlipRate. That time counts as neither idle nor slow.
  int holdWait(Connection& c, Clock::time_point now) {
    int wait = std::max(paceWait(c, now), cutWait(c, now));
    if (c.writing > 0) wait = std::max(wait, kSpoolTickMs);
    if (c.waiting) {
      c.held += now - c.last;
      c.last = now;
    }
    c.waiting = wait > 0;
    return wait;
  }

  // With --read-rate: the wait until c may read a piece.
  int paceWait(Connection& c, Clock::time_point now) const {
    if (o_.readRate <= 0) return 0;
    const double rate = o_.readRate, burst = std::max<double>(kPiece, rate / 4);
    c.tokens = std::min(burst, c.tokens + rate * secondsOf(now - c.reckoned));
    c.reckoned = now;
    const double need = std::min<double>(kPiece, burst);
    return c.tokens < need ? static_cast<int>((need - c.tokens) / rate * 1000) + 1 : 0;
  }

  // The wait until c may cut another slip.
  static int cutWait(Connection& c, Clock::time_point now) {
    c.cuts = std::min(kSlipBurst, c.cuts + kSlipRate * secondsOf(now - c.cutsReckoned));
    c.cutsReckoned = now;
    return c.cuts < 1 ? static_cast<int>((1 - c.cuts) / kSlipRate * 1000) + 1 : 0;
  }

  // Takes in the clients waiting, while a slot is free or one can be made.
  void acceptPrint() {
    for (;;) {
      const auto now = Clock::now();
      if (live() >= kMaxConnections) {
        Connection* slow = clientWaiting() ? evictable(now) : nullptr;
        if (!slow) return;
        end(*slow, whySlowest(*slow, now));
        continue;  // its slot may be free only once its slip is written
      }
      std::string peer;
      net::Socket h = net::accept(print_.socket, &peer);
      if (!h.valid()) return;
      auto c = std::make_unique<Connection>();
      c->h = std::move(h);
      c->peer = peer;
      c->id = nextId_++;
      c->session = std::make_unique<Session>(p_, "connection #" + std::to_string(c->id) + " from " + peer);
      c->start = c->last = c->reckoned = c->cutsReckoned = now;
      conns_.push_back(std::move(c));
    }
  }

  bool clientWaiting() {
    std::vector<bool> ready;
    return net::waitReadable({&print_.socket}, ready, 0) && ready[0];
  }

  // The time c has had of its own: since it came, less what the printer
  // kept it waiting.
  static double activeSeconds(const Connection& c, Clock::time_point now) { return secondsOf(now - c.start - c.held); }

  // True when what c has not sent is the printer's doing: it is held, or
  // bytes it sent wait to be read. Such a connection is neither idle nor
  // slow.
  static bool printerOwes(const Connection& c) {
    return c.waiting || c.writing > 0 || c.session->stalled() || c.h.available() > 0;
  }

  // The connection to end for a client that waits while every slot is
  // taken: among those kEvictGrace old, the one idle the longest once idle
  // kEvictIdle, else the slowest under kFairRate; nullptr when none is, or
  // while one ended earlier still holds its slot for a slip being written
  // (the slot is free in a moment).
  Connection* evictable(Clock::time_point now) {
    if (std::ranges::any_of(conns_, [](const auto& c) { return !c->session && c->writing > 0; })) return nullptr;
    Connection* pick = nullptr;
    double lowest = 0;
    for (auto& c : conns_) {
      if (!c->session || now - c->start < kEvictGrace) continue;
      const double idle = secondsOf(now - c->last);
      const double rate = sinceStart(*c, now);
      if (idle < secondsOf(kEvictIdle) && rate >= kFairRate) continue;
      const double score = idle >= secondsOf(kEvictIdle) ? -idle : rate;
      if (!pick || score < lowest) {
        pick = c.get();
        lowest = score;
      }
    }
    return pick;
  }

  // The bytes a second c has sent since it came.
  static double sinceStart(const Connection& c, Clock::time_point now) {
    return static_cast<double>(c.session->report().bytes) / std::max(1e-3, secondsOf(now - c.start));
  }

  static std::string whySlowest(const Connection& c, Clock::time_point now) {
    const double idle = secondsOf(now - c.last);
    if (idle >= secondsOf(kEvictIdle))
      return "idle for " + whole(idle) + " s while other clients waited; closed to make room";
    return "sent " + whole(sinceStart(c, now)) + " bytes a second, the slowest while every slot was taken and " +
           "another client waited; closed to make room";
  }

  // Reads what has arrived, in pieces, until until or maxBytes, reading on
  // first from what a cut left unread; stops at a cut whose slip is being
  // written; ends the connection at the end of its stream. paced: within
  // --read-rate and kSlipRate.
  void pump(Connection& c, Clock::time_point until, std::size_t maxBytes, bool paced) {
    {
      const ScopedValue<Connection*> cutting(pumping_, &c);
      if (mayRead(c, paced) && c.session->stalled()) {
        c.session->resume();
        countCuts(c);
      }
      for (std::size_t taken = 0; mayRead(c, paced) && !c.session->stalled() && taken < maxBytes;) {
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
        countCuts(c);
        taken += static_cast<size_t>(n);
        c.tokens -= static_cast<double>(n);
        c.last = Clock::now();
        if (c.last >= until) break;
      }
    }
    saveState();
  }

  // c may go on reading, what a cut left or new bytes: it has no slip
  // being written and (paced) a cut to spare.
  static bool mayRead(const Connection& c, bool paced) {
    return c.session && c.writing == 0 && (!paced || c.cuts >= 1);
  }

  // Charges c for the cuts its session made since last looked at.
  static void countCuts(Connection& c) {
    if (!c.session) return;
    const SessionReport& r = c.session->report();
    const std::size_t cuts = r.slips + r.notKept;
    c.cuts = std::max(0.0, c.cuts - static_cast<double>(cuts - c.cutsSeen));
    c.cutsSeen = cuts;
  }

  void end(Connection& c, const std::string& why) {
    if (!c.session) return;
    // What follows (FEED pressed by --auto-feed) is not this connection's.
    const ScopedValue<Connection*> none(pumping_, nullptr);
    c.session->finish();
    const SessionReport r = c.session->report();
    c.session.reset();
    c.h = net::Socket();
    logLine(endLine(c, r, why));
    for (const std::string& n : r.notes) logLine("  note: " + n);
    saveState();
    if (r.programmed)
      for (int i = 0; i < o_.autoFeed; ++i) {
        logLine(p_.feed() + " (auto)");
        saveState();
      }
  }

  static std::string endLine(const Connection& c, const SessionReport& r, const std::string& why) {
    std::string line =
        "connection #" + std::to_string(c.id) + " from " + c.peer + ": " + std::to_string(r.bytes) + " bytes";
    if (!why.empty()) line += " (" + why + ")";
    for (const std::string& s : r.stored) line += "; " + s;
    if (r.skipped) line += "; " + std::to_string(r.skipped) + " skipped";
    if (r.refused) line += "; " + std::to_string(r.refused) + " refused";
    if (r.dropped) line += "; " + std::to_string(r.dropped) + " bytes of an incomplete command dropped";
    if (r.unread) line += "; " + std::to_string(r.unread) + " bytes after a cut not read";
    if (r.notKept)
      line += "; " + std::to_string(r.notKept) + " more slips cut but not written (one connection writes at most " +
              std::to_string(Options{}.maxSlips) + ")";
    return line;
  }

  void reap(Clock::time_point now) {
    for (auto& c : conns_) {
      if (!c->session || printerOwes(*c)) continue;
      const double active = activeSeconds(*c, now);
      const auto bytes = static_cast<double>(c->session->report().bytes);
      if (now - c->last > kIdleLimit)
        end(*c, "idle for 60 s");
      else if (active > secondsOf(kSlowGrace) && bytes < kMinRate * active)
        end(*c, "too slow: " + whole(bytes) + " bytes in " + whole(active) + " s, under " + whole(kMinRate) +
                    " bytes a second");
    }
    std::erase_if(conns_, [](const auto& c) { return !c->session && c->writing == 0; });
    std::erase_if(controls_, [&](const auto& c) { return !c->h.valid() || now - c->since > kControlLimit; });
  }

  // Reads, regardless of the pace, what had arrived on every connection
  // when it was called, accepting the clients already waiting first, and
  // has the slips it cut written, so that FEED acts on everything sent
  // before it was pressed and SYNC's OK means the slips are on the disk.
  // False when that was not done within limit.
  bool settle(Clock::duration limit) {
    const auto until = Clock::now() + limit;
    acceptPrint();
    std::vector<std::pair<Connection*, std::size_t>> due;
    for (auto& c : conns_) due.emplace_back(c.get(), c->session ? c->session->report().bytes + c->h.available() : 0);
    for (;;) {
      collectWritten();
      bool done = true, pumped = false;
      for (auto& [c, target] : due) {
        const std::size_t got = c->session ? c->session->report().bytes : target;
        if (got >= target && !(c->session && c->session->stalled()) && c->writing == 0) continue;
        done = false;
        if (!c->session || c->writing > 0) continue;
        pump(*c, Clock::now() + kTurnTime, target > got ? target - got : 0, false);
        pumped = true;
      }
      if (done) return true;
      if (Clock::now() >= until) return false;
      if (!pumped) spool_.waitWritten(kSpoolTickMs);
    }
  }

  // --- slips and state ---------------------------------------------------------

  // A connection's slip goes to the spool, and the connection reads on once
  // it is written; FEED's (and the tear-off at shutdown) are written here,
  // so that FEED knows whether its ticket was printed.
  Status keep(Slip&& s) {
    PackedSlip packed = pack(std::move(s));
    std::string what = "cut by " + packed.source + (packed.number.empty() ? "" : ", number " + packed.number) + ", " +
                       std::to_string(packed.W) + "x" + std::to_string(packed.H) + " dots";
    if (pumping_) {
      ++pumping_->writing;
      spool_.post(pumping_->id, std::move(packed), std::move(what));
      return {};
    }
    auto path = w_.write(packed);
    if (!path) {
      warnLine("quorvan-printer: " + path.error().msg);
      lost_ = path.error().msg;
      return std::unexpected(path.error());
    }
    if (collecting_) written_.push_back(*path);
    logLine("slip " + *path + ": " + what);
    return {};
  }

  // Logs the slips the spool wrote, and lets their connections read on.
  void collectWritten() {
    for (Spool::Written& w : spool_.takeWritten()) {
      for (auto& c : conns_)
        if (c->id == w.owner) --c->writing;
      if (w.path)
        logLine("slip " + *w.path + ": " + w.what);
      else
        warnLine("quorvan-printer: " + w.path.error().msg);
    }
  }

  void saveState() {
    if (p_.takeStoredChanged() && !files::saveText(storedJson(p_.stored()), statePath_)) {
      warnLine("quorvan-printer: cannot save the state to " + statePath_ + "; stopping so that nothing is lost");
      ok_ = false;
    }
  }

  // --- the control port --------------------------------------------------------

  // Takes in the control clients waiting; with every slot taken, the one
  // that has waited longest for its line makes room. A line that came with
  // the connection is answered at once.
  void acceptControl(net::Listener& control) {
    for (int n = 0; n < kBacklog; ++n) {
      std::string peer;
      net::Socket h = net::accept(control.socket, &peer);
      if (!h.valid()) return;
      std::erase_if(controls_, [](const auto& c) { return !c->h.valid(); });
      if (controls_.size() >= kMaxControl)
        controls_.erase(std::ranges::min_element(controls_, {}, [](const auto& c) { return c->since; }));
      controls_.push_back(std::make_unique<ControlClient>(ControlClient{std::move(h), {}, Clock::now()}));
      readControl(*controls_.back());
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
      if (c.line.size() > kMaxControlLine) reply(c, "ERR line too long\n");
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
      return "ERR the printer is still reading or printing what was sent before SYNC (more than " +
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
  Spool spool_;  // after w_, which it writes through
  Printer p_;
  std::string statePath_;
  net::Listener& print_;
  const std::atomic<bool>& stop_;
  std::vector<std::unique_ptr<Connection>> conns_;
  std::vector<std::unique_ptr<ControlClient>> controls_;
  std::vector<char> buf_ = std::vector<char>(kPiece);
  Connection* pumping_ = nullptr;  // the connection whose bytes are being read
  int nextId_ = 1;
  bool stopAsked_ = false;
  bool ok_ = true;
  // FEED's slips as they are written, and the first that could not be.
  bool collecting_ = false;
  std::vector<std::string> written_;
  std::string lost_;
};

// What start-up holds for the printer's lifetime: the state file's lock,
// and the state read under it.
struct Started {
  FileLock lock;
  Stored stored;
};

// The checks, the lock and the state of start-up; nothing when the printer
// cannot start (the reason is on standard error).
std::optional<Started> startUp(const ServeOptions& o, const std::string& statePath) {
  if (auto ok = canWriteIn(o.out); !ok) {
    warnLine("quorvan-printer: cannot write slips in the folder " + o.out + ": " + ok.error().msg);
    return std::nullopt;
  }
  const std::string stateFolder = folderOf(statePath);
  if (auto ok = canWriteIn(stateFolder); !ok) {
    warnLine("quorvan-printer: cannot write the state file in the folder " + stateFolder + ": " + ok.error().msg);
    return std::nullopt;
  }
  // Taken before the state is read: a damaged file is moved aside only by
  // the printer that owns it.
  auto lock = lockState(statePath);
  if (!lock) {
    warnLine("quorvan-printer: " + lock.error().msg);
    return std::nullopt;
  }
  auto loaded = loadState(statePath);
  if (!loaded) {
    warnLine("quorvan-printer: " + loaded.error().msg);
    return std::nullopt;
  }
  (loaded->warning ? warnLine : logLine)(loaded->log);
  return Started{std::move(*lock), std::move(loaded->stored)};
}

}  // namespace

std::string limitsText() {
  const Options o;
  auto secs = [](Clock::duration d) { return whole(secondsOf(d)) + " s"; };
  return "Limits, whatever arrives: " + std::to_string(kMaxConnections) +
         " print connections at a time; a client that\n"
         "arrives while all are taken takes the place of the slowest at once: one\n"
         "idle " +
         secs(kEvictIdle) + ", else one that has sent under " + whole(kFairRate) +
         " bytes a second since it came\n"
         "(once " +
         secs(kEvictGrace) + " old). A connection idle for " + secs(kIdleLimit) + ", or sending under " +
         whole(kMinRate) +
         " bytes a\n"
         "second after its first " +
         secs(kSlowGrace) +
         ", is closed; the time the printer itself keeps it\n"
         "waiting does not count. One connection cuts " +
         whole(kSlipBurst) + " slips at once, then " + whole(kSlipRate) +
         " a second,\n"
         "and writes at most " +
         std::to_string(o.maxSlips) + "; " + std::to_string(o.maxPaper) +
         " dots of paper between two cuts. Slips are\n"
         "written beside the serving: FEED, sync and stop are answered at once\n"
         "whatever the print port does. A control command not sent within " +
         secs(kControlLimit) +
         " closes\n"
         "its connection. The printer stays under " +
         std::to_string(kResidentCeiling >> 20) + " MiB resident.\n";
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
  if (reply.empty()) {
    std::fprintf(stderr, "quorvan-printer: the printer on control port %d closed the connection without an answer\n",
                 port);
    return 1;
  }
  // A reply that cannot be written is seen when standard output is closed.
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
  auto started = startUp(o, statePath);
  if (!started) return 1;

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

  Server server(o, std::move(started->stored), statePath, *print, stop);
  logLine("quorvan-printer: printing on " + where + ", FEED on control port 127.0.0.1:" +
          std::to_string(control->port) + ", paper " + std::to_string(o.paper) + " dots, slips in " +
          server.writer().dir() + (o.autoFeed > 0 ? ", " + std::to_string(o.autoFeed) + " FEED after each programme" : "") +
          (o.readRate > 0 ? ", reading " + std::to_string(o.readRate) + " bytes a second" : ""));
  const int status = server.run(*control);
  if (!logLost) return status;
  warnLine("quorvan-printer: the log on standard output is incomplete");
  return status == 0 ? 1 : status;
}

}  // namespace qv::printer
