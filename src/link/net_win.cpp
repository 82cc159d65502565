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

#include "link/net.h"

namespace qv::net {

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

void startup() {
  // Started once and never cleaned up: sockets may be in use until the
  // process ends (a job can outlive the window).
  static const int started = [] {
    WSADATA d;
    return WSAStartup(MAKEWORD(2, 2), &d);
  }();
  (void)started;
}

std::vector<Addr> resolve(const std::string& host, int port, bool numericOnly) {
  startup();
  addrinfo hints{};
  hints.ai_family = AF_UNSPEC;
  hints.ai_socktype = SOCK_STREAM;
  hints.ai_protocol = IPPROTO_TCP;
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

SOCKET sock(std::intptr_t h) { return static_cast<SOCKET>(h); }

int pendingError(SOCKET s) {
  int err = 0;
  int len = sizeof err;
  if (getsockopt(s, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&err), &len) != 0) return WSAGetLastError();
  return err;
}

// One select for room to write. A failed connection attempt is reported in
// the exception set; its cause is the socket's pending error.
int waitWrite(SOCKET s, int ms) {
  fd_set io, ex;
  FD_ZERO(&io);
  FD_ZERO(&ex);
  FD_SET(s, &io);
  FD_SET(s, &ex);
  ms = std::max(ms, 0);
  timeval tv{ms / 1000, (ms % 1000) * 1000};
  int n = ::select(0, nullptr, &io, &ex, &tv);
  if (n == SOCKET_ERROR) return WSAGetLastError();
  if (n == 0) return kNotYet;
  if (FD_ISSET(s, &ex)) {
    int err = pendingError(s);
    return err ? err : WSAECONNRESET;
  }
  return kReady;
}

}  // namespace

Socket::~Socket() { close(); }

void Socket::close() {
  if (h_ != -1) ::closesocket(sock(h_));
  h_ = -1;
}

int Socket::connect(const Addr& a) {
  startup();
  close();
  SOCKET s = WSASocketW(a.family, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (s == INVALID_SOCKET) return WSAGetLastError();
  h_ = static_cast<std::intptr_t>(s);
  u_long on = 1;
  if (ioctlsocket(s, FIONBIO, &on) != 0) return WSAGetLastError();
  if (::connect(s, reinterpret_cast<const sockaddr*>(a.sockaddr.data()), static_cast<int>(a.sockaddr.size())) == 0)
    return kReady;
  int err = WSAGetLastError();
  return err == WSAEWOULDBLOCK || err == WSAEINPROGRESS ? kPending : err;
}

int Socket::waitConnected(int ms) {
  int r = waitWrite(sock(h_), ms);
  if (r != kReady) return r;
  int err = pendingError(sock(h_));
  return err ? err : kReady;
}

int Socket::waitWritable(int ms) { return waitWrite(sock(h_), ms); }

std::int64_t Socket::sendSome(const char* data, std::size_t size) {
  int n = ::send(sock(h_), data, static_cast<int>(std::min<std::size_t>(size, INT_MAX)), 0);
  if (n != SOCKET_ERROR) return n;
  int err = WSAGetLastError();
  if (err == WSAEWOULDBLOCK || err == WSAEINTR) return 0;
  return -static_cast<std::int64_t>(err);
}

int Socket::shutdownSend() { return ::shutdown(sock(h_), SD_SEND) == 0 ? kReady : WSAGetLastError(); }

int Socket::drain() {
  char buf[512];
  for (;;) {
    int n = ::recv(sock(h_), buf, sizeof buf, 0);
    if (n > 0) continue;
    if (n == 0) break;
    int err = WSAGetLastError();
    if (err == WSAEWOULDBLOCK || err == WSAEINTR) break;
    return err;
  }
  return pendingError(sock(h_));
}

int Socket::allAcked() {
  // After the sending side is shut down, the connection leaves FIN_WAIT_1
  // only when the peer has acknowledged the end marker, which follows every
  // data byte. (A reset also ends in CLOSED; drain() reports that first.)
  DWORD version = 0;
  TCP_INFO_v0 info{};
  DWORD got = 0;
  if (WSAIoctl(sock(h_), SIO_TCP_INFO, &version, sizeof version, &info, sizeof info, &got, nullptr, nullptr) != 0 ||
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

}  // namespace qv::net
