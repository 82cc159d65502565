/*
 * Implements the loopback helpers declared in testnet.h with Winsock, keeping each SOCKET in a
 * Sock. Winsock is started once, before the first socket is made. select stands in for poll when
 * waiting to read or connect. The listener setup, non-blocking connect and zero-linger reset
 * follow the same steps as the POSIX helpers.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "testnet.h"

namespace qv::test {

namespace {
SOCKET sock(Sock s) { return static_cast<SOCKET>(s); }
void startup() {
  // A function-local static runs WSAStartup only once, even with calls from several threads, and
  // the result is kept but not checked.
  static const int started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d);
  }();
  (void)started;
}
}  // namespace

Sock listenLoopback(bool v6, int backlog, int rcvbuf, int* port) {
  startup();
  SOCKET s = ::socket(v6 ? AF_INET6 : AF_INET, SOCK_STREAM, 0);
  if (s == INVALID_SOCKET) return kNoSock;
  if (rcvbuf > 0) setsockopt(s, SOL_SOCKET, SO_RCVBUF, reinterpret_cast<const char*>(&rcvbuf), sizeof rcvbuf);
  sockaddr_storage ss{};
  int len;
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
  if (::bind(s, reinterpret_cast<sockaddr*>(&ss), len) != 0 || ::listen(s, backlog) != 0 ||
      getsockname(s, reinterpret_cast<sockaddr*>(&ss), &len) != 0) {
    ::closesocket(s);
    return kNoSock;
  }
  *port = ntohs(v6 ? reinterpret_cast<sockaddr_in6*>(&ss)->sin6_port : reinterpret_cast<sockaddr_in*>(&ss)->sin_port);
  return static_cast<Sock>(s);
}

bool readable(Sock s, int ms) {
  fd_set r;
  FD_ZERO(&r);
  FD_SET(sock(s), &r);
  // Splits milliseconds into seconds and microseconds: 1500 ms becomes {1, 500000}.
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  // Winsock ignores select's first argument, so 0 is passed.
  return ::select(0, &r, nullptr, nullptr, &tv) > 0;
}

Sock acceptOne(Sock listener) {
  SOCKET c = ::accept(sock(listener), nullptr, nullptr);
  return c == INVALID_SOCKET ? kNoSock : static_cast<Sock>(c);
}

long recvSome(Sock s, char* buf, std::size_t size) { return ::recv(sock(s), buf, static_cast<int>(size), 0); }

void closeSock(Sock s) {
  if (s != kNoSock) ::closesocket(sock(s));
}

void resetSock(Sock s) {
  linger l{1, 0};
  setsockopt(sock(s), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&l), sizeof l);
  ::closesocket(sock(s));
}

// Calls startup because it may be the first Winsock use in a test.
Sock connectStart(int port) {
  startup();
  SOCKET s = ::socket(AF_INET, SOCK_STREAM, 0);
  u_long on = 1;
  // Makes the socket non-blocking, so connect returns before the handshake ends.
  ioctlsocket(s, FIONBIO, &on);
  sockaddr_in a{};
  a.sin_family = AF_INET;
  a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  a.sin_port = htons(static_cast<u_short>(port));
  ::connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
  return static_cast<Sock>(s);
}

bool connected(Sock s, int ms) {
  fd_set w, e;
  FD_ZERO(&w);
  FD_ZERO(&e);
  FD_SET(sock(s), &w);
  FD_SET(sock(s), &e);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  // Winsock reports a failed connect in the exception set, so only a socket in the write set
  // counts as connected.
  return ::select(0, nullptr, &w, &e, &tv) > 0 && FD_ISSET(sock(s), &w);
}

int freePort() {
  int port = 0;
  // On failure port stays 0, and closeSock ignores kNoSock.
  Sock s = listenLoopback(false, 1, 0, &port);
  closeSock(s);
  return port;
}

}  // namespace qv::test
