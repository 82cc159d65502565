// What the socket layer does the same way on every system, built on the
// calls of socket_posix.cpp / socket_win.cpp.
#include "net/socket.h"

#include <chrono>
#include <utility>

namespace qv::net {

// Yields a default Addr (family 0) only if numericAddr could not parse the fixed literal.
Addr loopback(bool v6, int port) {
  auto a = numericAddr(v6 ? "::1" : "127.0.0.1", port);
  return a ? *a : Addr{};
}

std::string addressText(std::string_view host, std::int64_t port) {
  const std::string p = ":" + std::to_string(port);
  return host.find(':') != std::string_view::npos ? "[" + std::string(host) + "]" + p : std::string(host) + p;
}

Socket& Socket::operator=(Socket&& o) noexcept {
  // Without this guard a self-move would close the handle and then take back -1, leaving the
  // socket empty.
  if (this != &o) {
    close();
    h_ = o.release();
  }
  return *this;
}

std::intptr_t Socket::release() { return std::exchange(h_, -1); }

bool Socket::writeAll(std::string_view data, int ms) {
  using Clock = std::chrono::steady_clock;
  const auto end = Clock::now() + std::chrono::milliseconds(ms);
  while (!data.empty()) {
    const std::int64_t n = sendSome(data.data(), data.size());
    if (n < 0) return false;
    if (n > 0) {
      data.remove_prefix(static_cast<std::size_t>(n));
      continue;
    }
    // Only a zero return from sendSome reaches here, so the deadline is checked only when the
    // buffer is full.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    if (left.count() <= 0) return false;
    // A failure shows at the next write.
    waitWritable(static_cast<int>(left.count()));
  }
  return true;
}

Socket connectWithin(const Addr& a, int ms) {
  Socket s;
  int r = s.connect(a);
  // Any result other than kReady, kNotYet included, yields an empty Socket; the attempt is closed
  // when s is destroyed.
  if (r == kPending) r = s.waitConnected(ms);
  return r == kReady ? std::move(s) : Socket();
}

}  // namespace qv::net
