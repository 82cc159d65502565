/*
 * Runs a loopback listener whose own thread accepts connections one at a time and serves each in
 * turn, by the plan entry with the same index, appending what it reads to the matching entry of
 * got_. stop() sets the flag, joins the thread, then closes the held connections and the listener.
 * Deaf fills a listener's queue with connection attempts that it never accepts.
 */
#include "sink.h"

#include <chrono>

namespace qv::test {

Sink::Sink(std::vector<Peer> plan, bool v6, int port) : plan_(std::move(plan)), port_(port) {
  listener_ = listenLoopback(v6, 8, 4096, &port_);
  if (ok()) thread_ = std::thread([this] { loop(); });
}

Sink::~Sink() { stop(); }

std::vector<std::string> Sink::stop() {
  stop_ = true;
  if (thread_.joinable()) thread_.join();
  for (Sock c : held_) closeSock(c);
  held_.clear();
  closeSock(listener_);
  listener_ = kNoSock;
  return got_;
}

void Sink::loop() {
  for (;;) {
    if (readable(listener_, 20)) {
      Sock c = acceptOne(listener_);
      if (c == kNoSock) continue;
      // The index is taken before emplace_back, so connection i uses plan_[i] and got_[i]: with
      // plan {Stall}, the first connection is held and the second is read.
      size_t i = got_.size();
      got_.emplace_back();
      // serve runs on the loop thread, so a ResetLater delays the next accept by 200 ms.
      serve(c, i < plan_.size() ? plan_[i] : Peer::Read);
    } else if (stop_) {
      return;
    }
  }
}

void Sink::serve(Sock c, Peer p) {
  switch (p) {
    case Peer::Read: {
      char buf[65536];
      for (;;) {
        if (!readable(c, 20)) {
          // After stop(), a Read connection ends only once it has been silent for 20 ms.
          if (stop_) break;
          continue;
        }
        long n = recvSome(c, buf, sizeof buf);
        if (n <= 0) break;
        got_.back().append(buf, static_cast<size_t>(n));
      }
      closeSock(c);
      return;
    }
    case Peer::Stall:
      held_.push_back(c);
      return;
    case Peer::ResetLater:
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      resetSock(c);
      return;
  }
}

Deaf::Deaf() {
  listener_ = listenLoopback(false, 0, 0, &port_);
  if (listener_ == kNoSock) return;
  // Each attempt that completes takes a place in the queue; the first one
  // that hangs shows the queue is full.
  for (int i = 0; i < 16 && !full_; ++i) {
    Sock s = connectStart(port_);
    fillers_.push_back(s);
    full_ = !connected(s, 200);
  }
}

Deaf::~Deaf() {
  for (Sock s : fillers_) closeSock(s);
  closeSock(listener_);
}

}  // namespace qv::test
