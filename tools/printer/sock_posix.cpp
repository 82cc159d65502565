/*
 * Implements the socket operations with BSD sockets and poll. Every socket made here is set
 * non-blocking and close-on-exec, so a call that cannot go on returns or polls instead of hanging.
 * Handle owns each descriptor and closes it when destroyed, which is how each early return
 * releases a half-built socket. onStop stores the flag pointer that the signal handler writes.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>

#include "sock.h"

namespace qv::printer::sock {

// Ignoring SIGPIPE makes a send to a closed peer fail with an error instead of ending the process.
void startup() { ::signal(SIGPIPE, SIG_IGN); }

Handle::~Handle() {
  if (h_ != -1) ::close(static_cast<int>(h_));
}

// The descriptor held before is closed before taking o's; self-assignment is skipped so a
// descriptor still in use is not closed.
Handle& Handle::operator=(Handle&& o) noexcept {
  if (this != &o) {
    if (h_ != -1) ::close(static_cast<int>(h_));
    h_ = o.h_;
    o.h_ = -1;
  }
  return *this;
}

namespace {

bool nonBlocking(int fd) {
  // Sets close-on-exec first, then adds O_NONBLOCK to the existing status flags; false if either
  // fcntl fails.
  return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

std::string peerText(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = "?";
  int port = 0;
  if (a.ss_family == AF_INET) {
    const auto* v4 = reinterpret_cast<const sockaddr_in*>(&a);
    inet_ntop(AF_INET, &v4->sin_addr, buf, sizeof buf);
    port = ntohs(v4->sin_port);
    return std::string(buf) + ":" + std::to_string(port);
  }
  // Any family other than IPv4 is read as IPv6, whose address is bracketed to keep its colons
  // apart from the port.
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
  inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
  port = ntohs(v6->sin6_port);
  return "[" + std::string(buf) + "]:" + std::to_string(port);
}

std::atomic<bool>* stopFlag = nullptr;
extern "C" void onSignal(int) {
  if (stopFlag) *stopFlag = true;
}

}  // namespace

std::optional<Listening> listenOn(const std::string& host, int port, int receiveBuffer, std::string& error) {
  sockaddr_storage a{};
  socklen_t len = 0;
  auto* v4 = reinterpret_cast<sockaddr_in*>(&a);
  auto* v6 = reinterpret_cast<sockaddr_in6*>(&a);
  // The address is tried as IPv4 first, then as IPv6; a host name matches neither and is refused.
  if (inet_pton(AF_INET, host.c_str(), &v4->sin_addr) == 1) {
    v4->sin_family = AF_INET;
    v4->sin_port = htons(static_cast<uint16_t>(port));
    len = sizeof *v4;
  } else if (inet_pton(AF_INET6, host.c_str(), &v6->sin6_addr) == 1) {
    v6->sin6_family = AF_INET6;
    v6->sin6_port = htons(static_cast<uint16_t>(port));
    len = sizeof *v6;
  } else {
    error = "not a numeric IP address: " + host;
    return std::nullopt;
  }
  const std::string where = (a.ss_family == AF_INET6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
  int fd = ::socket(a.ss_family, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) {
    error = "cannot open a socket for " + where + ": " + std::strerror(errno);
    return std::nullopt;
  }
  Listening l{Handle(fd), 0};
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // V6ONLY keeps an IPv6 listener from also taking IPv4 connections.
  if (a.ss_family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
  // Set before listening: accepted connections inherit it, and their window
  // is announced from it.
  if (receiveBuffer > 0) setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
  // On failure, l's handle closes the socket when it goes out of scope.
  if (::bind(fd, reinterpret_cast<sockaddr*>(&a), len) != 0 || ::listen(fd, kBacklog) != 0 || !nonBlocking(fd)) {
    error = "cannot listen on " + where + ": " + std::strerror(errno);
    return std::nullopt;
  }
  sockaddr_storage bound{};
  socklen_t blen = sizeof bound;
  // With port 0 the system picks the port, so the bound one is read back.
  getsockname(fd, reinterpret_cast<sockaddr*>(&bound), &blen);
  l.port = bound.ss_family == AF_INET ? ntohs(reinterpret_cast<sockaddr_in*>(&bound)->sin_port)
                                      : ntohs(reinterpret_cast<sockaddr_in6*>(&bound)->sin6_port);
  return l;
}

Handle acceptOne(const Handle& listener, std::string& peer) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  int fd = ::accept(static_cast<int>(listener.get()), reinterpret_cast<sockaddr*>(&a), &len);
  if (fd < 0) return Handle();
  Handle h(fd);
  // Returning an empty Handle destroys h, which closes the accepted connection.
  if (!nonBlocking(fd)) return Handle();
  peer = peerText(a);
  return h;
}

long readSome(const Handle& h, char* buf, std::size_t size) {
  for (;;) {
    ssize_t n = ::recv(static_cast<int>(h.get()), buf, size, 0);
    if (n >= 0) return static_cast<long>(n);
    // A recv interrupted by a signal is retried rather than reported as a failure.
    if (errno == EINTR) continue;
    return errno == EAGAIN || errno == EWOULDBLOCK ? kWouldBlock : kFailed;
  }
}

std::size_t available(const Handle& h) {
  int n = 0;
  return ::ioctl(static_cast<int>(h.get()), FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

bool writeAll(const Handle& h, std::string_view data, int ms) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
  while (!data.empty()) {
    // MSG_NOSIGNAL keeps a closed peer from raising SIGPIPE on this send.
    ssize_t n = ::send(static_cast<int>(h.get()), data.data(), data.size(), MSG_NOSIGNAL);
    if (n > 0) {
      data.remove_prefix(static_cast<size_t>(n));
      continue;
    }
    // A send that wrote nothing, would block or was interrupted waits for room; any other error
    // ends the write.
    if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK && errno != EINTR) return false;
    // The deadline covers all retries: with ms 1000 and 400 ms already spent, the next poll waits
    // at most 600 ms.
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
    if (left.count() <= 0) return false;
    pollfd p{static_cast<int>(h.get()), POLLOUT, 0};
    ::poll(&p, 1, static_cast<int>(left.count()));
  }
  return true;
}

bool wait(const std::vector<const Handle*>& socks, std::vector<bool>& ready, int ms) {
  std::vector<pollfd> p;
  for (const Handle* s : socks) p.push_back(pollfd{static_cast<int>(s->get()), POLLIN, 0});
  ready.assign(socks.size(), false);
  const int n = ::poll(p.data(), p.size(), ms);
  if (n < 0) return false;
  // Any revents counts, so a hang-up or error also marks the socket ready and its next read
  // reports it.
  for (size_t i = 0; i < p.size(); ++i) ready[i] = p[i].revents != 0;
  return true;
}

Handle connectLoopback(int port, int ms) {
  int fd = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return Handle();
  Handle h(fd);
  if (!nonBlocking(fd)) return Handle();
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_port = htons(static_cast<uint16_t>(port));
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0) return h;
  // EINPROGRESS is the usual start of a non-blocking connect; the outcome is known once the socket
  // is writable.
  if (errno != EINPROGRESS) return Handle();
  pollfd p{fd, POLLOUT, 0};
  if (::poll(&p, 1, ms) != 1) return Handle();
  int err = 0;
  socklen_t len = sizeof err;
  // Writability alone does not mean success: SO_ERROR holds the connect's result.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0 || err != 0) return Handle();
  return h;
}

bool isLoopback(const std::string& host) {
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

void onStop(std::atomic<bool>* flag) {
  stopFlag = flag;
  struct sigaction sa {};
  sa.sa_handler = onSignal;
  sigemptyset(&sa.sa_mask);
  sa.sa_flags = 0;  // no SA_RESTART: poll returns at once
  sigaction(SIGINT, &sa, nullptr);
  sigaction(SIGTERM, &sa, nullptr);
}

}  // namespace qv::printer::sock
