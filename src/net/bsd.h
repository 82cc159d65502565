// The part of the socket layer that BSD sockets and Winsock share word for
// word (Winsock took the BSD calls and structures over). It is compiled
// twice, against each system's own declarations: socket_posix.cpp and
// socket_win.cpp include it once each, after the system headers and after
// defining, in qv::net::os, what differs between the two:
//
//   Native                   the system's socket type
//   native(h)                a Socket's handle as that type
//   lastError()              the code of the last failed call
//   errorText(code)          that code in words (English)
//   inProgress(code)         a non-blocking connect goes on
//   closeNative(s)           closes a socket
//   openStream(family)       a non-blocking, non-inherited TCP socket, or -1
//   setNonBlocking(s)        the same for an accepted connection
//   guardPort(s, family)     a listener's port options (no take-over)
//   pendingError(s)          the error the socket carries (0: none)
//   waitWrite(s, ms)         one wait for room to write: kReady, kNotYet or
//                            an error (one the socket carries wins)
//
// No other file includes it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "net/socket.h"

namespace qv::net {

namespace bsd {
namespace {

// Both systems take the option value as bytes (Winsock as char*).
template <class T>
int setOption(os::Native s, int level, int name, const T& value) {
  return ::setsockopt(s, level, name, reinterpret_cast<const char*>(&value), sizeof value);
}

int portOf(const sockaddr_storage& a) {
  return a.ss_family == AF_INET ? ntohs(reinterpret_cast<const sockaddr_in*>(&a)->sin_port)
                                : ntohs(reinterpret_cast<const sockaddr_in6*>(&a)->sin6_port);
}

std::string peerText(const sockaddr_storage& a) {
  char buf[INET6_ADDRSTRLEN] = "?";
  if (a.ss_family == AF_INET) {
    inet_ntop(AF_INET, &reinterpret_cast<const sockaddr_in*>(&a)->sin_addr, buf, sizeof buf);
    return addressText(buf, portOf(a));
  }
  const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&a);
  inet_ntop(AF_INET6, &v6->sin6_addr, buf, sizeof buf);
  const std::string scope = v6->sin6_scope_id != 0 ? "%" + std::to_string(v6->sin6_scope_id) : "";
  return addressText(buf + scope, portOf(a));
}

const sockaddr* raw(const Addr& a) { return reinterpret_cast<const sockaddr*>(a.sockaddr.data()); }
socklen_t rawSize(const Addr& a) { return static_cast<socklen_t>(a.sockaddr.size()); }

}  // namespace
}  // namespace bsd

std::string addressText(const Addr& a) {
  sockaddr_storage s{};
  std::memcpy(&s, a.sockaddr.data(), std::min(a.sockaddr.size(), sizeof s));
  return bsd::peerText(s);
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

// inet_pton, not the resolver: it takes no shortened forms such as "127.1".
std::optional<Addr> numericAddr(const std::string& host, int port) {
  startup();
  sockaddr_in v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4.sin_addr) == 1) {
    v4.sin_family = AF_INET;
    v4.sin_port = htons(static_cast<std::uint16_t>(port));
    return Addr{AF_INET, std::string(reinterpret_cast<const char*>(&v4), sizeof v4)};
  }
  sockaddr_in6 v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6.sin6_addr) == 1) {
    v6.sin6_family = AF_INET6;
    v6.sin6_port = htons(static_cast<std::uint16_t>(port));
    return Addr{AF_INET6, std::string(reinterpret_cast<const char*>(&v6), sizeof v6)};
  }
  return std::nullopt;
}

bool isLoopback(const std::string& host) {
  startup();
  in_addr v4{};
  if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
  in6_addr v6{};
  if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) return IN6_IS_ADDR_LOOPBACK(&v6);
  return false;
}

Socket::~Socket() { close(); }

void Socket::close() {
  if (h_ != -1) os::closeNative(os::native(h_));
  h_ = -1;
}

int Socket::connect(const Addr& a) {
  startup();
  *this = Socket(os::openStream(a.family));
  if (!valid()) return os::lastError();
  if (::connect(os::native(h_), bsd::raw(a), bsd::rawSize(a)) == 0) return kReady;
  const int err = os::lastError();
  return os::inProgress(err) ? kPending : err;
}

int Socket::waitConnected(int ms) {
  const int r = os::waitWrite(os::native(h_), ms);
  if (r != kReady) return r;
  const int err = os::pendingError(os::native(h_));
  return err ? err : kReady;
}

int Socket::waitWritable(int ms) { return os::waitWrite(os::native(h_), ms); }

void Socket::closeWithReset() {
  if (!valid()) return;
  linger l{};
  l.l_onoff = 1;
  l.l_linger = 0;
  bsd::setOption(os::native(h_), SOL_SOCKET, SO_LINGER, l);
  close();
}

std::expected<Listener, std::string> listenOn(const std::string& host, int port, int backlog, int receiveBuffer) {
  const std::optional<Addr> a = numericAddr(host, port);
  if (!a) return std::unexpected("not a numeric IP address: " + host);
  const std::string where = addressText(host, port);
  Socket s(os::openStream(a->family));
  if (!s.valid()) return std::unexpected("cannot open a socket for " + where + ": " + os::errorText(os::lastError()));
  const os::Native n = os::native(s.get());
  os::guardPort(n, a->family);
  // Set before listening: accepted connections inherit it, and their window
  // is announced from it.
  if (receiveBuffer > 0) bsd::setOption(n, SOL_SOCKET, SO_RCVBUF, receiveBuffer);
  if (::bind(n, bsd::raw(*a), bsd::rawSize(*a)) != 0 || ::listen(n, backlog) != 0)
    return std::unexpected("cannot listen on " + where + ": " + os::errorText(os::lastError()));
  sockaddr_storage bound{};
  socklen_t len = sizeof bound;
  if (getsockname(n, reinterpret_cast<sockaddr*>(&bound), &len) != 0)
    return std::unexpected("cannot listen on " + where + ": " + os::errorText(os::lastError()));
  const int boundPort = bsd::portOf(bound);
  return Listener{std::move(s), boundPort};
}

Socket accept(const Socket& listener, std::string* peer) {
  sockaddr_storage a{};
  socklen_t len = sizeof a;
  Socket s(static_cast<std::intptr_t>(::accept(os::native(listener.get()), reinterpret_cast<sockaddr*>(&a), &len)));
  if (!s.valid() || !os::setNonBlocking(os::native(s.get()))) return Socket();
  if (peer) *peer = bsd::peerText(a);
  return s;
}

}  // namespace qv::net
