#pragma once
// A printer stand-in on loopback: accepts connections one after another and
// treats each as its plan says, recording what each one received.
#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "testnet.h"

namespace qv::test {

enum class Peer {
  Read,        // reads everything until the sender ends
  Stall,       // accepts, never reads, keeps the connection open
  ResetLater,  // accepts, never reads, resets the connection after 200 ms
};

class Sink {
 public:
  // plan[i] is how connection i is treated; Read for the ones past the plan.
  // On `port`, or a free one when it is 0.
  explicit Sink(std::vector<Peer> plan = {}, bool v6 = false, int port = 0);
  ~Sink();
  Sink(const Sink&) = delete;
  Sink& operator=(const Sink&) = delete;

  bool ok() const { return listener_ != kNoSock; }
  int port() const { return port_; }

  // Stops (every connection already made is still accepted first) and
  // returns the bytes of each connection in the order they came.
  std::vector<std::string> stop();

 private:
  void loop();
  void serve(Sock c, Peer p);

  std::vector<Peer> plan_;
  Sock listener_ = kNoSock;
  int port_ = 0;
  std::atomic<bool> stop_{false};
  std::vector<std::string> got_;
  std::vector<Sock> held_;
  std::thread thread_;
};

// A listener that never accepts, its queue filled so that a further
// connection attempt hangs (as with a printer that does not answer).
class Deaf {
 public:
  Deaf();
  ~Deaf();
  Deaf(const Deaf&) = delete;
  Deaf& operator=(const Deaf&) = delete;
  bool ok() const { return full_; }
  int port() const { return port_; }

 private:
  Sock listener_ = kNoSock;
  int port_ = 0;
  bool full_ = false;
  std::vector<Sock> fillers_;
};

}  // namespace qv::test
