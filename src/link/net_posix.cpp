/*
 * Implements the socket layer on POSIX: name resolution through getaddrinfo and a non-blocking
 * Socket that owns one descriptor. A connection is started with connect and finished with
 * waitConnected; data goes out with sendSome, waiting on waitWritable when nothing fits. Then
 * shutdownSend, drain and allAcked tell whether the peer took everything. Each wait is a single
 * poll bounded by the caller's milliseconds, so deadlines stay with the caller. Errors come back
 * as positive errno values, which causeOf sorts into reset, unreachable or other.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <string>

#include "link/net.h"
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace qv::net {

Cause causeOf(int code) {
  switch (code) {
    case ECONNRESET:
    case EPIPE:
    case ECONNABORTED:
    case ENETRESET:
    case ENOTCONN:
      return Cause::Reset;
    case EHOSTUNREACH:
    case ENETUNREACH:
    case ENETDOWN:
    case ETIMEDOUT:
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
      return Cause::Unreachable;
    default:
      return Cause::Other;
  }
}

void startup() {}

std::vector<Addr> resolve(const std::string& host, int port, bool numericOnly) {
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
  // AI_NUMERICSERV because the port is always passed as decimal text; numericOnly adds
  // AI_NUMERICHOST so that a name fails at once without a lookup.
  hints.ai_flags = AI_NUMERICSERV | (numericOnly ? AI_NUMERICHOST : 0);
  addrinfo* list = nullptr;
  std::vector<Addr> out;
  if (getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list) != 0) return out;
  for (addrinfo* p = list; p; p = p->ai_next)
    out.push_back(Addr{p->ai_family, std::string(reinterpret_cast<const char*>(p->ai_addr), p->ai_addrlen)});
  freeaddrinfo(list);
  return out;
}

namespace {

int pendingError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  // SO_ERROR gives 0 when the socket carries no error.
  if (getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0) return errno;
  return err;
}

// One poll for room to write; an error the socket carries wins over readiness.
int waitWrite(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  // A negative wait becomes 0, so an expired deadline polls once without blocking.
  int n = ::poll(&p, 1, ms < 0 ? 0 : ms);
  // An interrupted poll reports kNotYet, so the caller checks its deadline and waits again.
  if (n < 0) return errno == EINTR ? kNotYet : errno;
  if (n == 0) return kNotYet;
  if (p.revents & (POLLERR | POLLNVAL)) {
    int err = pendingError(fd);
    // Without a pending error, POLLNVAL becomes EBADF and POLLERR ECONNRESET, so an error
    // condition never reads as ready.
    return err ? err : (p.revents & POLLNVAL ? EBADF : ECONNRESET);
  }
  return kReady;
}

}  // namespace

Socket::~Socket() { close(); }

void Socket::close() {
  // Resetting h_ makes a second close, from the destructor or the next connect, do nothing.
  if (h_ >= 0) ::close(static_cast<int>(h_));
  h_ = -1;
}

int Socket::connect(const Addr& a) {
  // Closing any earlier descriptor first lets one Socket try address after address.
  close();
  int fd = ::socket(a.family, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return errno;
  h_ = fd;
  // On failure the descriptor is already in h_, so the destructor or the next connect closes it.
  if (fcntl(fd, F_SETFD, FD_CLOEXEC) != 0 || fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) != 0) return errno;
#ifdef SO_NOSIGPIPE
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  if (::connect(fd, reinterpret_cast<const sockaddr*>(a.sockaddr.data()), static_cast<socklen_t>(a.sockaddr.size())) ==
      0)
    return kReady;
  // An interrupted connect goes on in the background, so it counts as pending like EINPROGRESS.
  return errno == EINPROGRESS || errno == EINTR ? kPending : errno;
}

int Socket::waitConnected(int ms) {
  int r = waitWrite(static_cast<int>(h_), ms);
  if (r != kReady) return r;
  // Writability alone does not mean success; a refused connection also becomes writable, and its
  // cause is in SO_ERROR.
  int err = pendingError(static_cast<int>(h_));
  return err ? err : kReady;
}

int Socket::waitWritable(int ms) { return waitWrite(static_cast<int>(h_), ms); }

std::int64_t Socket::sendSome(const char* data, std::size_t size) {
  int flags = 0;
#ifdef MSG_NOSIGNAL
  flags |= MSG_NOSIGNAL;  // a reset peer must give an error, not end the process
#endif
  ssize_t n = ::send(static_cast<int>(h_), data, size, flags);
  if (n >= 0) return n;
  // Would-block and interruption return 0, so the caller waits for room and tries again.
  if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return 0;
  // Errors are negated so that a byte count and an error share one return value.
  return -static_cast<std::int64_t>(errno);
}

int Socket::shutdownSend() { return ::shutdown(static_cast<int>(h_), SHUT_WR) == 0 ? kReady : errno; }

int Socket::drain() {
  char buf[512];
  for (;;) {
    ssize_t n = ::recv(static_cast<int>(h_), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    // 0 means the peer closed its side; any reset still shows in the pending error below.
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (errno == EAGAIN || errno == EWOULDBLOCK) break;
    return errno;
  }
  return pendingError(static_cast<int>(h_));
}

int Socket::allAcked() {
#if defined(__linux__) && defined(SIOCOUTQ)
  // Bytes written but not yet acknowledged, the end-of-data marker included.
  int outq = 0;
  if (ioctl(static_cast<int>(h_), SIOCOUTQ, &outq) != 0) return -1;
  // A queue of 0 means every byte and the end marker have been acknowledged.
  return outq == 0 ? 1 : 0;
#else
  // Without SIOCOUTQ the caller cannot learn about acknowledgement from this call.
  return -1;
#endif
}

}  // namespace qv::net
