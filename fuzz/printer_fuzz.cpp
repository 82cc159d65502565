// quorvan-printer's interpreter on any byte stream, received in pieces of
// any size: no crash, hang or wild memory; FEED afterwards; the slips'
// transcripts; and the stored state survives its state file unchanged.
#include <algorithm>
#include <cstdint>
#include <string_view>

#include "fuzz.h"
#include "output.h"
#include "printer.h"
#include "stored.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 2) return 0;
  // Byte 0: paper width, a play-back session, FEED presses, stopping at
  // each cut (and reading on at once); byte 1: the size of the pieces the
  // stream arrives in.
  const std::uint8_t flags = data[0];
  const std::size_t piece = data[1] % 64 + 1;
  std::string_view stream = qv::fuzz::asText(data + 2, size - 2);

  qv::printer::Options o;
  o.paper = flags & 1 ? 384 : 576;
  // A shorter paper limit than the real one: slips stay small enough for
  // many runs a second, and the limit itself is reached more often.
  o.maxPaper = 4096;
  o.clock = [] { return qv::LocalTime{2025, 3, 1, 8, 0, 0}; };
  o.stopAtCut = (flags & 16) != 0;
  qv::printer::Printer p(o);
  {
    qv::printer::Session s(p, "fuzz", (flags & 2) != 0);
    while (!stream.empty()) {
      const std::size_t n = std::min(piece, stream.size());
      s.receive(stream.substr(0, n));
      for (int stops = 0; s.stalled(); ++stops) {
        FUZZ_CHECK(stops < 4096);
        s.resume();
      }
      stream.remove_prefix(n);
    }
    s.finish();
  }
  for (int i = 0; i < (flags >> 2 & 3); ++i) FUZZ_CHECK(!p.feed().empty());
  p.tearOff("end of the fuzz input");
  for (qv::printer::Slip& s : p.takeSlips()) {
    FUZZ_CHECK(s.paper.Bits.size() == static_cast<std::size_t>(s.paper.W) * s.paper.H);
    FUZZ_CHECK(!qv::printer::transcriptBody(s).empty());
    const std::size_t rowBytes = (static_cast<std::size_t>(s.paper.W) + 7) / 8 * static_cast<std::size_t>(s.paper.H);
    FUZZ_CHECK(qv::printer::pack(std::move(s)).rows.size() == rowBytes);
  }

  const std::string state = qv::printer::storedJson(p.stored());
  const auto back = qv::printer::storedFromJson(state);
  FUZZ_CHECK(back.has_value());
  FUZZ_CHECK(*back == p.stored());
  return 0;
}
