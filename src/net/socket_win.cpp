// Winsock. The acknowledgement query (SIO_TCP_INFO) exists from Windows 10
// 1703 on; its declarations need that target version.
#undef NTDDI_VERSION
#define NTDDI_VERSION 0x0A000003
#include <winsock2.h>
// after winsock2.h:
#include <mstcpip.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <climits>
#include <string>

#include "net/socket.h"

namespace qv::net::os {
namespace {

using Native = SOCKET;
Native native(std::intptr_t h) { return static_cast<SOCKET>(h); }
int lastError() { return WSAGetLastError(); }
std::string errorText(int code) { return "Winsock error " + std::to_string(code); }
bool inProgress(int code) { return code == WSAEWOULDBLOCK || code == WSAEINPROGRESS; }
void closeNative(SOCKET s) { ::closesocket(s); }

bool setNonBlocking(SOCKET s) {
  u_long on = 1;
  return ioctlsocket(s, FIONBIO, &on) == 0;
}

std::intptr_t openStream(int family) {
  const SOCKET s = WSASocketW(family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return -1;
  if (!setNonBlocking(s)) {
    const int err = WSAGetLastError();
    closeNative(s);
    WSASetLastError(err);
    return -1;
  }
  return static_cast<std::intptr_t>(s);
}

void guardPort(SOCKET s, int) {
  // Another program may not take the port over while this one listens.
  BOOL one = TRUE;
  setsockopt(s, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&one), sizeof one);
}

int pendingError(SOCKET s) {
  int err = 0;
  int len = sizeof err;
  const int r = getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len);
  return r == 0 ? err : WSAGetLastError();
}

// One select: a failed connection attempt is reported in the exception set,
// which a poll does not show on every Windows; its cause is the socket's
// pending error.
int waitWrite(SOCKET s, int ms) {
  fd_set io, ex;
  FD_ZERO(&io);
  FD_ZERO(&ex);
  FD_SET(s, &io);
  FD_SET(s, &ex);
  ms = std::max(ms, 0);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  const int n = ::select(0, nullptr, &io, &ex, &tv);
  if (n == SOCKET_ERROR) return WSAGetLastError();
  if (n == 0) return kNotYet;
  if (FD_ISSET(s, &ex)) {
    const int err = pendingError(s);
    return err ? err : WSAECONNRESET;
  }
  return kReady;
}

}  // namespace
}  // namespace qv::net::os

#include "net/bsd.h"

namespace qv::net {

void startup() {
  // Started once and never cleaned up: sockets may be in use until the
  // process ends (a job can outlive the window).
  static const int started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d);
  }();
  (void)started;
}

Cause causeOf(int code) {
  switch (code) {
    case WSAECONNRESET:
    case WSAECONNABORTED:
    case WSAENETRESET:
    case WSAESHUTDOWN:
    case WSAENOTCONN:
      return Cause::Reset;
    case WSAEHOSTUNREACH:
    case WSAENETUNREACH:
    case WSAENETDOWN:
    case WSAETIMEDOUT:
    case WSAEHOSTDOWN:
      return Cause::Unreachable;
    default:
      return Cause::Other;
  }
}

std::int64_t Socket::sendSome(const char* data, std::size_t size) {
  const int n = ::send(os::native(h_), data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (n != SOCKET_ERROR) return n;
  const int err = WSAGetLastError();
  if (err == WSAEWOULDBLOCK || err == WSAEINTR) return 0;
  return -static_cast<std::int64_t>(err);
}

long Socket::readSome(char* buf, std::size_t size) {
  const int n = ::recv(os::native(h_), buf, static_cast<int>(std::min<std::size_t>(size, 1 << 20)), 0);
  if (n >= 0) return n;
  return WSAGetLastError() == WSAEWOULDBLOCK ? kWouldBlock : kFailed;
}

std::size_t Socket::available() const {
  u_long n = 0;
  return ioctlsocket(os::native(h_), FIONREAD, &n) == 0 ? static_cast<std::size_t>(n) : 0;
}

int Socket::shutdownSend() { return ::shutdown(os::native(h_), SD_SEND) == 0 ? kReady : WSAGetLastError(); }

int Socket::drain() {
  char buf[512];
  for (;;) {
    const int n = ::recv(os::native(h_), buf, sizeof buf, 0);
    if (n > 0) continue;
    if (n == 0) break;
    const int err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK || err == WSAEINTR) break;
    return err;
  }
  return os::pendingError(os::native(h_));
}

int Socket::allAcked() {
  // After the sending side is shut down, the connection leaves FIN_WAIT_1
  // only when the peer has acknowledged the end marker, which follows every
  // data byte. (A reset also ends in CLOSED; drain() reports that first.)
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD got = 0;
  if (WSAIoctl(os::native(h_), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &got, nullptr, nullptr) !=
          0 ||
      got < sizeof info)
    return -1;
  switch (info.State) {
    case TCPSTATE_FIN_WAIT_2:
    case TCPSTATE_TIME_WAIT:
    case TCPSTATE_CLOSED:
      return 1;
    default:
      return 0;
  }
}

bool waitReadable(const std::vector<const Socket*>& socks, std::vector<bool>& ready, int ms) {
  std::vector<WSAPOLLFD> p;
  for (const Socket* s : socks) p.push_back(WSAPOLLFD{os::native(s->get()), POLLRDNORM, 0});
  ready.assign(socks.size(), false);
  if (WSAPoll(p.data(), static_cast<ULONG>(p.size()), ms) < 0) return false;
  for (size_t i = 0; i < p.size(); ++i) ready[i] = p[i].revents != 0;
  return true;
}

}  // namespace qv::net
