// The settings file: any text loads into a repaired record, and what is
// saved from it loads back unchanged.
#include <algorithm>
#include <string>

#include "fuzz.h"
#include "settings/config.h"
#include "settings/json_text.h"

namespace {

bool in(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

void checkLine(const qv::Line& l) {
  FUZZ_CHECK(!l.Font.empty());
  FUZZ_CHECK(l.Pt >= 6 && l.Pt <= 200);
  FUZZ_CHECK(in(l.Align, 0, 2));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string text(qv::fuzz::asText(data, size));
  const qv::Config c = qv::configFromText(text, true);

  // A text the reader refuses is named by a place inside it (the warning
  // of a damaged file quotes it).
  qv::JsonPlace where;
  if (!qv::parseJson(text, &where)) {
    FUZZ_CHECK(where.line >= 1 && where.column >= 1);
    FUZZ_CHECK(where.line <= 1 + static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n')));
  }

  FUZZ_CHECK(c.Lines.size() == 4);
  for (const qv::Line& l : c.Lines) checkLine(l);
  checkLine(c.Label);
  FUZZ_CHECK(c.Paper == 576 || c.Paper == 384);
  FUZZ_CHECK(c.Port != 0);
  FUZZ_CHECK(!c.Start.empty() && !c.QueueIP.empty() && !c.Text2.empty());
  FUZZ_CHECK(in(c.NumW, 1, 8) && in(c.NumH, 1, 8));
  FUZZ_CHECK(in(c.BackMM, 0, 30) && in(c.Copies, 1, 2) && in(c.QRSize, 2, 12));
  FUZZ_CHECK(in(c.LogoWidth, 10, 100) && in(c.SepLen, 5, 48));
  FUZZ_CHECK(c.Version == 4);

  // What the program saves reads back as the same record, and is then
  // saved byte for byte the same.
  const std::string saved = qv::configJson(c);
  // The link is saved as one of its two words, whatever the file held.
  FUZZ_CHECK(saved.find("\"connType\": \"tcp\"") != std::string::npos ||
             saved.find("\"connType\": \"spool\"") != std::string::npos);
  const qv::Config back = qv::configFromText(saved, true);
  FUZZ_CHECK(back == c);
  FUZZ_CHECK(qv::configJson(back) == saved);
  return 0;
}
