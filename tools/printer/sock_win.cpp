// Winsock.
#include <winsock2.h>
// after winsock2.h:
#include <windows.h>
#include <ws2tcpip.h>

#include <chrono>

#include "sock.h"

namespace qv::printer::sock {

// The lambda initialises a function-local static, so WSAStartup runs once, on the first call, even
// when several threads call at once; later calls do nothing. Its return value is kept only so that
// it runs and is then discarded.
void startup() {
  static const int started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d);
  }();
  (void)started;
}

// A value of -1 marks a Handle that owns no socket.
Handle::~Handle() {
  if (h_ != -1) closesocket(static_cast<SOCKET>(h_));
}

// The socket this Handle owned is closed before it takes o's. Then o is set to -1, so only one of
// the two ever closes the socket. Moving a Handle into itself changes nothing.
Handle& Handle::operator=(Handle&& o) noexcept {
  if (this != &o) {
    if (h_ != -1) closesocket(static_cast<SOCKET>(h_));
    h_ = o.h_;
    o.h_ = -1;
  }
  return *this;
}

namespace {

// Handle stores the socket as an integer; this turns it back into the Winsock type.
SOCKET sockOf(const Handle& h) { return static_cast<SOCKET>(h.get()); }

// FIONBIO with a value of 1 makes later calls on the socket return at once rather than block. The
// result is true when the mode was set.
bool nonBlocking(SOCKET s) {
  u_long one = 1;
  return ioctlsocket(s, FIONBIO, &one) == 0;
}

std::string peerText(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = "?";
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    return std::string(buf) + ":" + std::to_string(ntohs(v4->sin_port));
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
  inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
  return "[" + std::string(buf) + "]:" + std::to_string(ntohs(v6->sin6_port));
}

std::string lastError() { return "Winsock error " + std::to_string(WSAGetLastError()); }

// This is set by onStop and read by onConsole, which Windows calls on a thread of its own. That is
// why it points to an atomic.
std::atomic<bool>* stopFlag = nullptr;

// Every console control event only raises the flag. Returning TRUE marks the event as handled, so
// for Ctrl+C the default handler, which would end the process, is not called.
BOOL WINAPI onConsole(DWORD) {
  if (stopFlag) *stopFlag = true;
  return TRUE;
}

}  // namespace

// The host must be a numeric address: IPv4 is tried first, then IPv6. A port of 0 lets the system
// choose one, and l.port reports the port actually bound.
std::optional<Listening> listenOn(const std::string& host, int port, int receiveBuffer, std::string& error) {
  startup();
  sockaddr_storage a{};
  int len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<u_short>(port));
    len = sizeof *v4;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<u_short>(port));
    len = sizeof *v6;
  } else {
    error = "not a numeric IP address: " + host;
    return std::nullopt;
  }
  // This gives a host:port text for the error messages, with IPv6 in brackets, for example
  // "[::1]:9100".
  const std::string where = (a.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  SOCKET s = ::socket(a.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) {
    error = "cannot open a socket for " + where + ": " + lastError();
    return std::nullopt;
  }
  // The socket is wrapped at once, so every failing return below closes it.
  Listening l{Handle(static_cast<std::intptr_t>(s)), 0};
  // Another program may not take the port over while this one listens.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
  // Set before listening: accepted connections inherit it.
  if (receiveBuffer > 0)
    setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&receiveBuffer), sizeof receiveBuffer);
  // The steps run in the order bind, listen, then non-blocking. The || stops at the first step
  // that fails, so lastError reports that step's error.
  if (::bind(s, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(s, kBacklog) != 0 || !nonBlocking(s)) {
    error = "cannot listen on " + where + ": " + lastError();
    return std::nullopt;
  }
  // The port is read back from the socket because, when 0 was asked for, only the bound address
  // holds the port chosen.
  sockaddr_storage bound{};
  int blen = sizeof bound;
  getsockname(s, reinterpret_cast<sockaddr*>(&bound), &blen);
  l.port = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                                      : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return l;
}

// The listener is non-blocking, so an empty Handle means either that no connection is waiting or
// that accept failed. peer is set only on success.
Handle acceptOne(const Handle& listener, std::string& peer) {
  sockaddr_storage a{};
  int len = sizeof a;
  SOCKET s = ::accept(sockOf(listener), reinterpret_cast<sockaddr*>(&a), &len);
  if (s == INVALID_SOCKET) return Handle();
  Handle h(static_cast<std::intptr_t>(s));
  // Returning here destroys h, which closes the accepted socket.
  if (!nonBlocking(s)) return Handle();
  peer = peerText(a);
  return h;
}

// A single recv is capped at 1 MiB, so the length fits its int. A result of 0 means the peer
// closed the connection. kWouldBlock means nothing is there to read yet.
long readSome(const Handle& h, char* buf, std::size_t size) {
  const int n = ::recv(sockOf(h), buf, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
  if (n >= 0) return n;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

// Gives the bytes already received and not yet read. When ioctlsocket fails, the result is 0, the
// same as an empty buffer.
std::size_t available(const Handle& h) {
  u_long n = 0;
  return ioctlsocket(sockOf(h), FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
}

// ms is one deadline for the whole write, not for each send. Each send takes at most 1 MiB, so 3
// MiB needs at least three. When send would block or sends nothing, the loop waits for room until
// the deadline. The result is false on any other error or once the time is up.
bool writeAll(const Handle& h, std::string_view data, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!data.empty()) {
    const int n = ::send(sockOf(h), data.data(), static_cast<int>(std::min<std::size_t>(data.size(), 1 << 20)), 0);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    if (n < 0 && WSAGetLastError() != WSAEWOULDBLOCK) return false;
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    WSAPOLLFD p{sockOf(h), POLLWRNORM, 0};
    // The poll's result is not looked at; the loop tries send again and checks the deadline.
    WSAPoll(&p, 1, static_cast<INT>(left.count()));
  }
  return true;
}

// ready[i] is set for any event, errors and hang-ups included, so the caller finds those through
// readSome. The result is false only when WSAPoll fails; a timeout returns true with every entry
// false.
bool wait(const std::vector<const Handle*>& socks, std::vector<bool>& ready, int ms) {
  std::vector<WSAPOLLFD> p;
  for (const Handle* s : socks) p.push_back(WSAPOLLFD{sockOf(*s), POLLRDNORM, 0});
  ready.assign(socks.size(), false);
  const int n = WSAPoll(p.data(), static_cast<ULONG>(p.size()), ms);
  if (n < 0) return false;
  for (size_t i = 0; i < p.size(); ++i) ready[i] = p[i].revents != 0;
  return true;
}

Handle connectLoopback(int port, int ms) {
  startup();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (s == INVALID_SOCKET) return Handle();
  Handle h(static_cast<std::intptr_t>(s));
  if (!nonBlocking(s)) return Handle();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<u_short>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return h;
  if (WSAGetLastError() != WSAEWOULDBLOCK) return Handle();
  WSAPOLLFD p{s, POLLWRNORM, 0};
  // WSAPoll returns 1 only when the one socket has an event. POLLERR or POLLHUP then means the
  // connection did not succeed, for example when it was refused.
  if (WSAPoll(&p, 1, ms) != 1 || (p.revents & (POLLERR | POLLHUP))) return Handle();
  return h;
}

// Any 127.x.x.x address and ::1 count as loopback. Names such as "localhost" are not parsed and
// give false.
bool isLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

// The handler stays registered, so flag must stay alive for as long as console events can arrive.
void onStop(std::atomic<bool>* flag) {
  stopFlag = flag;
  SetConsoleCtrlHandler(onConsole, TRUE);
}

}  // namespace qv::printer::sock
