// BSD sockets.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "net/socket.h"
#ifdef __linux__
#include <linux/sockios.h>
#endif

namespace qv::net::os {
namespace {

using Native = int;
// A Socket stores the file descriptor itself in its intptr_t.
Native native(std::intptr_t h) { return static_cast<int>(h); }
int lastError() { return errno; }
std::string errorText(int code) { return std::strerror(code); }
// A connect interrupted by a signal still completes in the background, so EINTR counts as in
// progress.
bool inProgress(int code) { return code == EINPROGRESS || code == EINTR; }
void closeNative(int fd) { ::close(fd); }

bool setNonBlocking(int fd) {
  // F_SETFD replaces the descriptor flags with close-on-exec alone; the status flags are read back
  // so O_NONBLOCK is added, not substituted.
  return fcntl(fd, F_SETFD, FD_CLOEXEC) == 0 && fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK) == 0;
}

std::intptr_t openStream(int family) {
  const int fd = ::socket(family, SOCK_STREAM, IPPROTO_TCP);
  if (fd < 0) return -1;
  if (!setNonBlocking(fd)) {
    // errno is kept across close so that the caller's lastError reports the fcntl failure.
    const int err = errno;
    closeNative(fd);
    errno = err;
    return -1;
  }
#ifdef SO_NOSIGPIPE
  int one = 1;
  // Where the flag exists, the socket gives EPIPE instead of raising SIGPIPE; a failure to set it
  // is ignored.
  setsockopt(fd, SOL_SOCKET, SO_NOSIGPIPE, &one, sizeof one);
#endif
  return fd;
}

void guardPort(int fd, int family) {
  // A port left in TIME_WAIT by an earlier run may be taken again; two
  // listeners on one port are still refused.
  int one = 1;
  setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
  // An IPv6 listener then takes no IPv4-mapped connections.
  if (family == AF_INET6) setsockopt(fd, IPPROTO_IPV6, IPV6_V6ONLY, &one, sizeof one);
}

int pendingError(int fd) {
  int err = 0;
  socklen_t len = sizeof err;
  // If getsockopt itself fails, its errno stands in for the socket's error.
  return getsockopt(fd, SOL_SOCKET, SO_ERROR, &err, &len) == 0 ? err : errno;
}

// One poll for room to write; an error the socket carries wins over readiness.
int waitWrite(int fd, int ms) {
  pollfd p{fd, POLLOUT, 0};
  // poll treats a negative timeout as infinite, so a negative ms becomes a check without waiting.
  const int n = ::poll(&p, 1, ms < 0 ? 0 : ms);
  if (n < 0) return errno == EINTR ? kNotYet : errno;
  if (n == 0) return kNotYet;
  if (p.revents & (POLLERR | POLLNVAL)) {
    const int err = pendingError(fd);
    // When SO_ERROR holds nothing, an invalid descriptor reports EBADF and any other error state
    // ECONNRESET.
    return err ? err : (p.revents & POLLNVAL ? EBADF : ECONNRESET);
  }
  return kReady;
}

}  // namespace
}  // namespace qv::net::os

#include "net/bsd.h"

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
    // A connection timing out is reported as a lost printer, not as a reset.
    case ETIMEDOUT:
#ifdef EHOSTDOWN
    case EHOSTDOWN:
#endif
      return Cause::Unreachable;
    default:
      return Cause::Other;
  }
}

// Sockets need no library start-up on POSIX.
void startup() {}

namespace {

// EWOULDBLOCK is EAGAIN on Linux and a value of its own on some systems.
bool wouldBlock(int e) {
#if EWOULDBLOCK != EAGAIN
  if (e == EWOULDBLOCK) return true;
#endif
  return e == EAGAIN;
}

}  // namespace

std::int64_t Socket::sendSome(const char* data, std::size_t size) {
  int flags = 0;
#ifdef MSG_NOSIGNAL
  flags |= MSG_NOSIGNAL;  // a reset peer must give an error, not end the process
#endif
  const ssize_t n = ::send(os::native(h_), data, size, flags);
  if (n >= 0) return n;
  // A full buffer and an interrupted call both report 0, so the caller waits and sends again.
  if (wouldBlock(errno) || errno == EINTR) return 0;
  return -static_cast<std::int64_t>(errno);
}

long Socket::readSome(char* buf, std::size_t size) {
  for (;;) {
    const ssize_t n = ::recv(os::native(h_), buf, size, 0);
    if (n >= 0) return n;
    if (errno == EINTR) continue;
    // Every error other than would-block, EINTR aside, counts as a broken connection.
    return wouldBlock(errno) ? kWouldBlock : kFailed;
  }
}

std::size_t Socket::available() const {
  int n = 0;
  return ::ioctl(os::native(h_), FIONREAD, &n) == 0 && n > 0 ? static_cast<std::size_t>(n) : 0;
}

int Socket::shutdownSend() { return ::shutdown(os::native(h_), SHUT_WR) == 0 ? kReady : errno; }

int Socket::drain() {
  char buf[512];
  for (;;) {
    // Never blocks; stops at the peer's end of data (0) or when nothing more is queued.
    const ssize_t n = ::recv(os::native(h_), buf, sizeof buf, MSG_DONTWAIT);
    if (n > 0) continue;
    if (n == 0) break;
    if (errno == EINTR) continue;
    if (wouldBlock(errno)) break;
    return errno;
  }
  // A reset that arrived without failing recv still shows through the socket's pending error.
  return os::pendingError(os::native(h_));
}

int Socket::allAcked() {
#if defined(__linux__) && defined(SIOCOUTQ)
  // Bytes written but not yet acknowledged, the end-of-data marker included.
  int outq = 0;
  if (ioctl(os::native(h_), SIOCOUTQ, &outq) != 0) return -1;
  return outq == 0 ? 1 : 0;
#else
  return -1;
#endif
}

bool waitReadable(const std::vector<const Socket*>& socks, std::vector<bool>& ready, int ms) {
  std::vector<pollfd> p;
  for (const Socket* s : socks) p.push_back(pollfd{os::native(s->get()), POLLIN, 0});
  ready.assign(socks.size(), false);
  if (::poll(p.data(), p.size(), ms) < 0) return false;
  // Any event, error or hang-up included, marks the socket ready, so a failed connection is also
  // reported.
  for (size_t i = 0; i < p.size(); ++i) ready[i] = p[i].revents != 0;
  return true;
}

}  // namespace qv::net
