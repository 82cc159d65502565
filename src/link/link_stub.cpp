// Placeholder until the link exists: nothing is ever reported as sent.
#include "link/link.h"

namespace qv {

const Bytes queueOff("\x1F\x1B\x16\x0F", 4);
// The explicit lengths keep the zero bytes inside queueOffTuvo, which a length taken from the
// first NUL would cut off.
const Bytes queueOffTuvo("\x1F\x1B\x1F\x84\x01\x00\x00\x00\x01\x15\x11\x19\x00", 13);

Steps queueOffSteps(const Config& c) {
  // Brand 2 gets queueOffTuvo, any other brand queueOff; always a single step followed by a 500 ms
  // pause.
  return {step{c.Brand == 2 ? queueOffTuvo : queueOff, std::chrono::milliseconds(500)}};
}
Status sendTCP(const std::string&, std::int64_t, const Bytes&) { return fail("chưa có đường truyền"); }
Status send(const Config&, const Bytes&) { return fail("chưa có đường truyền"); }
Status runSteps(const Config&, const Steps&) { return fail("chưa có đường truyền"); }

}  // namespace qv

#include "link/spool.h"

namespace qv {

Status rawPrint(const std::string&, const Bytes&) { return fail("chưa có đường truyền"); }
std::vector<std::string> listPrinters() { return {}; }

}  // namespace qv
