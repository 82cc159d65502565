#include "scheduler.h"

#include <algorithm>
#include <utility>

#include "base/scoped_value.h"
#include "console.h"

namespace qv::printer {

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

namespace {

// The wait until c may cut another slip.
int cutWait(Connection& c, Clock::time_point now) {
  c.cuts = std::min(kSlipBurst, c.cuts + kSlipRate * secondsOf(now - c.cutsReckoned));
  c.cutsReckoned = now;
  return c.cuts < 1 ? static_cast<int>((1 - c.cuts) / kSlipRate * 1000) + 1 : 0;
}

// The time c has had of its own: since it came, less what the printer
// kept it waiting.
double activeSeconds(const Connection& c, Clock::time_point now) { return secondsOf(now - c.start - c.held); }

// True when what c has not sent is the printer's doing: it is held, or
// bytes it sent wait to be read. Such a connection is neither idle nor
// slow.
bool printerOwes(const Connection& c) {
  return c.waiting || c.writing > 0 || c.session->stalled() || c.h.available() > 0;
}

// The bytes a second c has sent since it came.
double sinceStart(const Connection& c, Clock::time_point now) {
  return static_cast<double>(c.session->report().bytes) / std::max(1e-3, secondsOf(now - c.start));
}

std::string whySlowest(const Connection& c, Clock::time_point now) {
  const double idle = secondsOf(now - c.last);
  if (idle >= secondsOf(kEvictIdle))
    return "idle for " + whole(idle) + " s while other clients waited; closed to make room";
  return "sent " + whole(sinceStart(c, now)) + " bytes a second, the slowest while every slot was taken and " +
         "another client waited; closed to make room";
}

// c may go on reading, what a cut left or new bytes: it has no slip being
// written and (paced) a cut to spare.
bool mayRead(const Connection& c, bool paced) { return c.session && c.writing == 0 && (!paced || c.cuts >= 1); }

// Charges c for the cuts its session made since last looked at.
void countCuts(Connection& c) {
  if (!c.session) return;
  const SessionReport& r = c.session->report();
  const std::size_t cuts = r.slips + r.notKept;
  c.cuts = std::max(0.0, c.cuts - static_cast<double>(cuts - c.cutsSeen));
  c.cutsSeen = cuts;
}

std::string endLine(const Connection& c, const SessionReport& r, const std::string& why) {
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

}  // namespace

Scheduler::Scheduler(Printer& p, Saver& saver, net::Listener& print, int readRate, int autoFeed)
    : p_(p), saver_(saver), print_(print), readRate_(readRate), autoFeed_(autoFeed) {}

Scheduler::~Scheduler() = default;

// Connections that take a slot: served, or ended with slips still being
// written.
std::size_t Scheduler::live() const {
  return static_cast<std::size_t>(
      std::ranges::count_if(conns_, [](const auto& c) { return c->session != nullptr || c->writing > 0; }));
}

int Scheduler::watch(std::vector<const net::Socket*>& socks, Clock::time_point now) {
  int timeoutMs = kTickMs;
  watched_.clear();
  for (auto& c : conns_) {
    if (!c->session) continue;
    const int wait = holdWait(*c, now);
    if (wait > 0) {
      timeoutMs = std::min(timeoutMs, wait);
      continue;
    }
    // Bytes kept after a cut are read on without waiting for the socket.
    if (c->session->stalled()) timeoutMs = 0;
    watched_.push_back(c.get());
  }
  first_ = socks.size();
  listening_ = live() < kMaxConnections || evictable(now);
  if (listening_) socks.push_back(&print_.socket);
  for (Connection* c : watched_) socks.push_back(&c->h);
  if (saver_.waiting() > 0) timeoutMs = std::min(timeoutMs, kSpoolTickMs);
  return timeoutMs;
}

void Scheduler::serve(const std::vector<bool>& ready) {
  const std::size_t conns = first_ + (listening_ ? 1 : 0);
  for (std::size_t k = 0; k < watched_.size(); ++k) {
    Connection& c = *watched_[k];
    if (c.session && (ready[conns + k] || c.session->stalled())) pump(c, Clock::now() + kTurnTime, kTurnBytes, true);
  }
  if (listening_ && ready[first_]) acceptPrint();
}

void Scheduler::ownTime(Clock::duration took) {
  const auto now = Clock::now();
  for (auto& c : conns_) {
    c->held += took;
    c->last = std::min(now, c->last + took);
  }
}

// How long c must wait before it may be read (0: now), for the printer's
// own reasons only: --read-rate's pace, its slips being written, its cuts
// past kSlipRate. That time counts as neither idle nor slow.
int Scheduler::holdWait(Connection& c, Clock::time_point now) {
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
int Scheduler::paceWait(Connection& c, Clock::time_point now) const {
  if (readRate_ <= 0) return 0;
  const double rate = readRate_, burst = std::max<double>(kPiece, rate / 4);
  c.tokens = std::min(burst, c.tokens + rate * secondsOf(now - c.reckoned));
  c.reckoned = now;
  const double need = std::min<double>(kPiece, burst);
  return c.tokens < need ? static_cast<int>((need - c.tokens) / rate * 1000) + 1 : 0;
}

// Takes in the clients waiting, while a slot is free or one can be made.
void Scheduler::acceptPrint() {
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

bool Scheduler::clientWaiting() {
  std::vector<bool> ready;
  return net::waitReadable({&print_.socket}, ready, 0) && ready[0];
}

// The connection to end for a client that waits while every slot is taken:
// among those kEvictGrace old, the one idle the longest once idle
// kEvictIdle, else the slowest under kFairRate; nullptr when none is, or
// while one ended earlier still holds its slot for a slip being written
// (the slot is free in a moment).
Connection* Scheduler::evictable(Clock::time_point now) {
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

// Reads what has arrived, in pieces, until until or maxBytes, reading on
// first from what a cut left unread; stops at a cut whose slip is being
// written; ends the connection at the end of its stream. paced: within
// --read-rate and kSlipRate.
void Scheduler::pump(Connection& c, Clock::time_point until, std::size_t maxBytes, bool paced) {
  {
    const ScopedValue<Connection*> cutting(pumping_, &c);
    if (mayRead(c, paced) && c.session->stalled()) {
      c.session->resume();
      countCuts(c);
    }
    for (std::size_t taken = 0; mayRead(c, paced) && !c.session->stalled() && taken < maxBytes;) {
      std::size_t want = std::min(kPiece, maxBytes - taken);
      if (paced && readRate_ > 0) want = std::min(want, static_cast<std::size_t>(std::max(0.0, c.tokens)));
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
  saver_.saveState(p_);
}

void Scheduler::end(Connection& c, const std::string& why) {
  if (!c.session) return;
  // What follows (FEED pressed by --auto-feed) is not this connection's.
  const ScopedValue<Connection*> none(pumping_, nullptr);
  c.session->finish();
  const SessionReport r = c.session->report();
  c.session.reset();
  c.h = net::Socket();
  logLine(endLine(c, r, why));
  for (const std::string& n : r.notes) logLine("  note: " + n);
  saver_.saveState(p_);
  if (r.programmed)
    for (int i = 0; i < autoFeed_; ++i) {
      logLine(p_.feed() + " (auto)");
      saver_.saveState(p_);
    }
}

void Scheduler::endAll(const std::string& why) {
  for (auto& c : conns_) end(*c, why);
}

void Scheduler::reap(Clock::time_point now) {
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
}

bool Scheduler::settle(Clock::duration limit) {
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
    if (!pumped) saver_.waitWritten(kSpoolTickMs);
  }
}

Status Scheduler::keep(Slip&& s) {
  if (!pumping_) return saver_.write(std::move(s));
  ++pumping_->writing;
  saver_.post(pumping_->id, std::move(s));
  return {};
}

void Scheduler::collectWritten() {
  for (int owner : saver_.collect())
    for (auto& c : conns_)
      if (c->id == owner) --c->writing;
}

}  // namespace qv::printer
