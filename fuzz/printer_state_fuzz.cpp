// quorvan-printer's state file: any text is either refused whole or read
// into a state that is saved back the same and that FEED can print from.
#include <cstdint>
#include <string_view>

#include "fuzz.h"
#include "printer.h"
#include "stored.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const auto s = qv::printer::storedFromJson(qv::fuzz::asText(data, size));
  if (!s) {
    FUZZ_CHECK(!s.error().msg.empty());
    return 0;
  }
  const auto back = qv::printer::storedFromJson(qv::printer::storedJson(*s));
  FUZZ_CHECK(back.has_value() && *back == *s);

  qv::printer::Options o;
  o.clock = [] { return qv::LocalTime{2025, 3, 1, 8, 0, 0}; };
  qv::printer::Printer p(o, *s);
  for (int i = 0; i < 2; ++i) p.feed();
  for (const qv::printer::Slip& slip : p.takeSlips())
    FUZZ_CHECK(slip.paper.Bits.size() == static_cast<std::size_t>(slip.paper.W) * slip.paper.H);
  return 0;
}
