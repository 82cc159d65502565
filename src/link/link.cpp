/*
 * Sends blocks to the printer over the link the settings choose and runs step lists in order.
 * runSteps counts the steps that carry data, reports progress before each, and passes each block
 * to send, which picks TCP or the print queue. The pause after a block comes from the injected
 * sleep when LinkOptions sets one, else the calling thread sleeps.
 */
#include "link/link.h"

#include <algorithm>
#include <thread>
#include <utility>

#include "link/spool.h"
#include "net/socket.h"

namespace qv {

std::string tcpAddress(const std::string& host, std::int64_t port) { return net::addressText(host, port); }

std::string linkTarget(const Config& c) {
  switch (c.ConnType) {
    case Link::Tcp:
      return tcpAddress(c.Host, c.Port);
    case Link::Spool:
      return "\"" + c.Printer + "\"";
  }
  std::unreachable();
}

Status send(const Config& c, const Bytes& data, const LinkOptions& o) {
  if (c.ConnType == Link::Tcp) return sendTCP(c.Host, c.Port, data, o);
  // An injected spool function replaces rawPrint, so the queue can be stood in for.
  if (!c.Printer.empty()) return o.spool ? o.spool(c.Printer, data) : rawPrint(c.Printer, data);
  return fail("chưa chọn máy in – cắm USB, cài driver rồi bấm \"Làm mới\"");
}

Status runSteps(const Config& c, const Steps& steps, const LinkOptions& o) {
  const auto count =
      static_cast<std::size_t>(std::ranges::count_if(steps, [](const step& s) { return !s.data.empty(); }));
  std::size_t number = 0;
  for (const step& s : steps) {
    if (s.data.empty()) continue;
    if (o.progress) o.progress(StepProgress{++number, count, s.data.size()});
    if (auto sent = send(c, s.data, o); !sent) return sent;
    if (o.sleep)
      o.sleep(s.wait);
    else
      std::this_thread::sleep_for(s.wait);
  }
  return {};
}

}  // namespace qv
