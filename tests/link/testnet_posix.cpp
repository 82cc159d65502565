/*
 * Implements the loopback helpers declared in testnet.h directly on POSIX sockets, with int
 * descriptors carried in Sock. A listener is bound to a loopback address and its port is read back
 * with getsockname. Connections are started non-blocking and checked later with poll and SO_ERROR.
 * Closing with a zero linger time makes the peer see a reset.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

#include "testnet.h"

namespace qv::test {

Sock listenLoopback(bool v6, int backlog, int rcvbuf, int* port) {
  int s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (s < 0) return kNoSock;
  // Set before listen, so that connections accepted from this socket begin with the small buffer.
  if (rcvbuf > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, &rcvbuf, sizeof rcvbuf);
  sockaddr_storage ss{};
  socklen_t len;
  if (v6) {
    auto* a = reinterpret_cast<sockaddr_in6*>(&ss);
    a->sin6_family = AF_INET6;
    a->sin6_addr = in6addr_loopback;
    len = sizeof *a;
  } else {
    auto* a = reinterpret_cast<sockaddr_in*>(&ss);
    a->sin_family = AF_INET;
    a->sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    len = sizeof *a;
  }
  // The port is read back with getsockname after the listen succeeds; any failed step closes the
  // descriptor.
  if (::bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(s, backlog) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
    ::close(s);
    return kNoSock;
  }
  *port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  return s;
}

bool readable(Sock s, int ms) {
  pollfd p{static_cast<int>(s), POLLIN, 0};
  // Any event counts, including an error or hang-up, which lets the caller then see the failure on
  // recv.
  return ::poll(&p, 1, ms) > 0;
}

Sock acceptOne(Sock listener) {
  int c = ::accept(static_cast<int>(listener), nullptr, nullptr);
  return c < 0 ? kNoSock : c;
}

long recvSome(Sock s, char* buf, std::size_t size) { return ::recv(static_cast<int>(s), buf, size, 0); }

void closeSock(Sock s) {
  if (s != kNoSock) ::close(static_cast<int>(s));
}

void resetSock(Sock s) {
  linger l{1, 0};
  setsockopt(static_cast<int>(s), SOL_SOCKET, SO_LINGER, &l, sizeof l);
  ::close(static_cast<int>(s));
}

Sock connectStart(int port) {
  int s = ::socket(AF_INET, SOCK_STREAM, 0);
  // Non-blocking, so connect returns at once and connected() waits for the result.
  fcntl(s, F_SETFL, fcntl(s, F_GETFL) | O_NONBLOCK);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<uint16_t>(port));
  ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return s;
}

bool connected(Sock s, int ms) {
  pollfd p{static_cast<int>(s), POLLOUT, 0};
  // Writable means the attempt has finished; SO_ERROR then says whether it succeeded, since a
  // refused connection also becomes writable.
  if (::poll(&p, 1, ms) <= 0) return false;
  int err = 0;
  socklen_t len = sizeof err;
  getsockopt(static_cast<int>(s), SOL_SOCKET, SO_ERROR, &err, &len);
  return err == 0;
}

int freePort() {
  int port = 0;
  // If listening fails, port stays 0 and closing kNoSock does nothing, so 0 is returned.
  Sock s = listenLoopback(false, 1, 0, &port);
  closeSock(s);
  return port;
}

}  // namespace qv::test
