// sendTCP: one block over one connection, within the two time limits.
#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <system_error>
#include <thread>

#include "link/link.h"
#include "net/socket.h"

namespace qv {

namespace {

using Clock = LinkOptions::Clock;
using std::chrono::milliseconds;

// Every wait is cut into slices of this length so that the deadline is read
// again from the clock, which need not run at the pace of the system's timer.
constexpr int kSliceMs = 50;

struct Timer {
  std::function<Clock::time_point()> now;
  // Whole milliseconds left until t (rounded up, so a wait never spins on 0), or 0 when past.
  int msUntil(Clock::time_point t) const {
    auto left = t - now();
    if (left <= Clock::duration::zero()) return 0;
    return static_cast<int>(std::min<long long>(std::chrono::ceil<milliseconds>(left).count(), 1 << 30));
  }
  // The next wait towards t: at most one slice; 0 when t has passed.
  int slice(Clock::time_point t) const { return std::min(msUntil(t), kSliceMs); }
};

// Resolution can block far longer than the connection limit, so a host name
// is looked up on a helper thread that the caller stops waiting for when the
// time is up. The thread owns its share of the state and finishes on its own.
std::vector<net::Addr> resolveWithin(const std::string& host, int port, Clock::time_point deadline, const Timer& t) {
  // Brackets in the address mean the host is an IPv6 literal, never a name.
  const bool literalOnly = host.find(':') != std::string::npos;
  auto numeric = net::resolve(host, port, true);
  if (!numeric.empty() || literalOnly) return numeric;

  struct Lookup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;
    std::vector<net::Addr> addrs;
  };
  auto lookup = std::make_shared<Lookup>();
  try {
    std::thread([lookup, host, port] {
      auto addrs = net::resolve(host, port, false);
      std::lock_guard lock(lookup->m);
      lookup->addrs = std::move(addrs);
      lookup->done = true;
      lookup->cv.notify_all();
    }).detach();
  } catch (const std::system_error&) {
    return net::resolve(host, port, false);  // no thread to spare: resolve here rather than not at all
  }
  std::unique_lock lock(lookup->m);
  while (!lookup->done) {
    int wait = t.slice(deadline);
    if (wait == 0) return {};
    lookup->cv.wait_for(lock, milliseconds(wait));
  }
  return std::move(lookup->addrs);
}

// Tries the addresses in order. Each gets an equal share of what is left of
// the limit, but at least 2 s (or all that is left), so a silent first
// address cannot starve the others and a slow single one still gets its time.
bool connectAny(net::Socket& s, const std::vector<net::Addr>& addrs, Clock::time_point deadline, const Timer& t) {
  for (size_t i = 0; i < addrs.size(); ++i) {
    const int left = t.msUntil(deadline);
    if (left == 0) return false;
    const int share = std::max(left / static_cast<int>(addrs.size() - i), std::min(left, 2000));
    const Clock::time_point until = t.now() + milliseconds(share);
    int r = s.connect(addrs[i]);
    while (r == net::kPending || r == net::kNotYet) {
      int wait = t.slice(until);
      if (wait == 0) break;
      r = s.waitConnected(wait);
    }
    if (r == net::kReady) return true;
  }
  return false;
}

std::string limitText(milliseconds limit) {
  if (limit.count() % 1000 == 0) return std::to_string(limit.count() / 1000) + " giây";
  return std::to_string(limit.count()) + " ms";
}

std::unexpected<Error> writeFailed(const std::string& address, int code) {
  switch (net::causeOf(code)) {
    case net::Cause::Reset:
      return fail(fillMsg("gửi dữ liệu tới %s lỗi – máy in đã ngắt kết nối", {address}));
    case net::Cause::Unreachable:
      return fail(fillMsg("gửi dữ liệu tới %s lỗi – mất liên lạc với máy in", {address}));
    case net::Cause::Other:
      break;
  }
  return fail(fillMsg("gửi dữ liệu tới %s lỗi mạng (mã %d)", {address, std::to_string(code)}));
}

std::unexpected<Error> writeTimedOut(const std::string& address, milliseconds limit) {
  return fail(
      fillMsg("gửi dữ liệu tới %s quá thời hạn %v – máy in không nhận hết dữ liệu", {address, limitText(limit)}));
}

// A block of 332 KB of stored images takes such a printer 83 s: a fixed
// 30 s would fail it although the printer is fine. The 30 s stay for what
// does not depend on the size (a busy printer, the network).
milliseconds writeLimitFor(std::size_t size, const LinkOptions& o) {
  if (o.storeRate == 0) return o.writeLimit;
  return o.writeLimit + std::chrono::seconds(static_cast<std::int64_t>((size + o.storeRate - 1) / o.storeRate));
}

}  // namespace

std::vector<std::string> tcpAddresses(const std::string& host, std::int64_t port, const LinkOptions& o) {
  if (host.empty() || port < 1 || port > 65535) return {};
  const Timer t{o.now ? o.now : [] { return Clock::now(); }};
  std::vector<std::string> out;
  for (const net::Addr& a : resolveWithin(host, static_cast<int>(port), t.now() + o.connectLimit, t))
    out.push_back(net::addressText(a));
  return out;
}

Status sendTCP(const std::string& host, std::int64_t port, const Bytes& data, const LinkOptions& o) {
  if (host.empty()) return fail("chưa nhập địa chỉ IP máy in");
  const Timer t{o.now ? o.now : [] { return Clock::now(); }};
  const Clock::time_point connectDeadline = t.now() + o.connectLimit;
  auto notConnected = [&] {
    return fail(fillMsg("không kết nối được %s:%d – kiểm tra IP / cáp mạng", {host, std::to_string(port)}));
  };
  if (port < 1 || port > 65535) return notConnected();

  net::startup();
  const auto addrs = resolveWithin(host, static_cast<int>(port), connectDeadline, t);
  net::Socket s;
  if (addrs.empty() || !connectAny(s, addrs, connectDeadline, t)) return notConnected();

  const std::string address = tcpAddress(host, port);
  const milliseconds limit = writeLimitFor(data.size(), o);
  const Clock::time_point deadline = t.now() + limit;
  for (size_t off = 0; off < data.size();) {
    std::int64_t n = s.sendSome(data.data() + off, data.size() - off);
    if (n < 0) return writeFailed(address, static_cast<int>(-n));
    off += static_cast<size_t>(n);
    if (off == data.size()) break;
    int wait = t.slice(deadline);
    if (wait == 0) return writeTimedOut(address, limit);
    if (n == 0) {
      int r = s.waitWritable(wait);
      if (r > 0) return writeFailed(address, r);
    }
  }

  // Bytes in the local send buffer are not yet at the printer: a peer that
  // resets or never reads would lose them while we reported success. Mark the
  // end of the data and wait, within the same deadline, until the peer's TCP
  // has acknowledged all of it. Acknowledgements wake no wait, so the state
  // is polled at growing intervals.
  if (int r = s.shutdownSend(); r > 0) return writeFailed(address, r);
  for (int pollMs = 1;; pollMs = std::min(pollMs * 2, kSliceMs)) {
    if (int r = s.drain(); r > 0) return writeFailed(address, r);
    if (s.allAcked() != 0) break;  // acknowledged, or the system cannot tell
    int wait = t.slice(deadline);
    if (wait == 0) return writeTimedOut(address, limit);
    std::this_thread::sleep_for(milliseconds(std::min(pollMs, wait)));
  }
  return {};
}

}  // namespace qv
