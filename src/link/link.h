#pragma once
// Sending step lists to the printer over the configured link.
//
// Every block travels on its own TCP connection or as its own print job;
// nothing stays open between steps. A step's pause starts only after its
// block was sent successfully. Nothing here touches the window: the jobs call
// runSteps on their own thread.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The numbering-mode-off blocks: Model Tuvo's and every other model's.
extern const Bytes queueOff;
extern const Bytes queueOffTuvo;

// The one-step numbering-mode-off list for a settings record (500 ms wait).
Steps queueOffSteps(const Config& c);

// Where runSteps is, reported before each block is sent.
struct StepProgress {
  std::size_t number = 0;  // 1-based, counting only steps with data
  std::size_t count = 0;   // steps with data in the list
  std::size_t bytes = 0;   // size of this block
};

// What the link takes from its surroundings. The defaults are the real ones;
// tests shorten the limits, record the pauses or stand in for the print queue.
struct LinkOptions {
  using Clock = std::chrono::steady_clock;
  // The whole connection attempt, name resolution included.
  std::chrono::milliseconds connectLimit{4000};
  // Writing the block and seeing it acknowledged, counted from the
  // connection: writeLimit, plus the block's size at storeRate bytes a
  // second in whole seconds, as a printer whose buffer is small takes a
  // large block in only as fast as it stores it. storeRate 0: writeLimit.
  std::chrono::milliseconds writeLimit{30000};
  std::size_t storeRate{kStoreBytesPerSecond};
  // The clock the two limits are measured on (must advance); empty: Clock::now.
  std::function<Clock::time_point()> now{};
  // The pause after a sent step; empty: the calling thread sleeps.
  std::function<void(std::chrono::milliseconds)> sleep{};
  // One block as one print job; empty: rawPrint.
  std::function<Status(const std::string& printer, const Bytes& data)> spool{};
  // Called before each block that is sent; may be empty.
  std::function<void(const StepProgress&)> progress{};
};

// The address as the TCP link writes it: "host:port", or "[host]:port" when
// the host contains a colon (always, even when it is not an IPv6 address).
std::string tcpAddress(const std::string& host, std::int64_t port);

// Where a block of these settings goes, for progress lines: the TCP address,
// or the print queue's name in double quotes.
std::string linkTarget(const Config& c);

// The addresses sendTCP would try for host and port, resolved the same way
// (a host name within connectLimit), each as net::addressText writes it
// ("127.0.0.1:9100"), in the resolver's order: the same printer gives the
// same text however its address is spelled ("127.1", "localhost",
// "0x7f.0.0.1"). Empty for an empty host, a port outside 1..65535, or a
// name that does not resolve in time.
std::vector<std::string> tcpAddresses(const std::string& host, std::int64_t port, const LinkOptions& o = {});

// One block over a new TCP connection.
// Fails with "chưa nhập địa chỉ IP máy in" for an empty host; with
// "không kết nối được <host>:<port> – kiểm tra IP / cáp mạng" when the name
// does not resolve, the port is outside 1..65535, the connection is refused
// or not made within connectLimit. A host containing a colon must be an IPv6
// literal (optionally with a zone). Once connected, the block is written, the
// sending side is shut down and the call waits until the peer's TCP has
// acknowledged every byte (where the system can tell), all within the write
// limit (writeLimit and the block's time at storeRate); otherwise the error
// is the link's own text for the write, beginning with "gửi dữ liệu tới
// <address>". The connection is always closed.
Status sendTCP(const std::string& host, std::int64_t port, const Bytes& data, const LinkOptions& o = {});

// One block over the link chosen in the settings: TCP when ConnType is
// exactly "tcp", else the print queue named by Printer; with no printer name
// it fails with "chưa chọn máy in – cắm USB, cài driver rồi bấm "Làm mới"".
Status send(const Config& c, const Bytes& data, const LinkOptions& o = {});

// The steps in order with their pauses; stops at the first error, which is
// returned as it is (the failed step's pause and later steps are skipped).
// Steps with empty data are skipped together with their pause.
Status runSteps(const Config& c, const Steps& steps, const LinkOptions& o = {});

}  // namespace qv
