// The programmes of every model and print kind, built from a fuzzed settings
// file at a fixed time: the upload, the test ticket, the encoding test print
// and the preview. A logo named in the file is replaced by a path that does
// not exist or by a small fixture, so that no input reads the machine's files.
#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/utf8.h"
#include "fuzz.h"
#include "layout/preview.h"
#include "layout/ticket_rules.h"
#include "settings/config.h"
#include "text/nfc.h"
#include "text/words.h"
#include "ticket/pelo.h"
#include "ticket/programmes.h"
#include "ticket/text_body.h"

namespace {

const qv::LocalTime kNow{2024, 12, 31, 23, 59, 58};

// The Model Pelo programme block holds four fields, each ended by a 00 byte:
// before the number, after it, the start number and the QR text. Whatever
// the texts hold, the printer must find the start number and the QR text in
// their places.
void checkPeloBlock(const qv::Config& c, const qv::Bytes& block) {
  FUZZ_CHECK(block.size() == qv::kQueueBlock);
  FUZZ_CHECK(block.starts_with("\x1F\x5B"));
  std::string_view rest(block);
  rest.remove_prefix(2);
  std::string_view fields[4];
  for (auto& f : fields) {
    const std::size_t end = rest.find('\0');
    FUZZ_CHECK(end != std::string_view::npos);
    f = rest.substr(0, end);
    rest.remove_prefix(end + 1);
  }
  FUZZ_CHECK(fields[2] == qv::digitsOnly(c.Start));
  // The QR text as the printer must read it: without control characters (a
  // NUL would end the field early, the others are printer commands), then
  // trimmed and composed.
  const std::string qr = c.Mode != qv::PrintKind::Image ? qv::nfc(qv::trimSpace(qv::textOnly(c.QR))) : std::string();
  FUZZ_CHECK(fields[3] == qr);
}

bool textOnly(std::string_view s) {
  return std::none_of(s.begin(), s.end(), [](char ch) { return qv::isControl(ch); });
}

// Whatever the settings texts hold, they reach the printer as text only:
// each printed line is its alignment and size commands, text without a
// control character, and CR LF; Model Sira's text has none either.
void checkTextOnly(const qv::Config& c) {
  std::vector<qv::Line> lines = c.Lines;
  lines.push_back(c.Label);
  for (const qv::Line& l : lines) {
    const qv::Bytes t = qv::textLine(l, c.Kind);
    if (t.empty()) continue;
    const std::int64_t f = qv::ptMul(l.Pt);
    const qv::Bytes head = qv::escAlign(l.Align) + qv::escSize(l.Bold, f, f);
    FUZZ_CHECK(t.starts_with(head) && t.ends_with("\r\n"));
    FUZZ_CHECK(textOnly(std::string_view(t).substr(head.size(), t.size() - head.size() - 2)));
  }
  FUZZ_CHECK(textOnly(qv::text2Bytes(c)));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  qv::Config c = qv::configFromText(std::string(qv::fuzz::asText(data, size)), true);
  if (!c.Logo.empty())
    c.Logo = c.Logo.size() % 2 ? std::string(QUORVAN_FUZZ_LOGO) : std::string("/nonexistent/quorvan-fuzz/logo.png");

  for (bool test : {false, true}) {
    const auto steps = qv::buildUpload(c, kNow, test);
    if (!steps) {
      FUZZ_CHECK(!steps.error().msg.empty());
      continue;
    }
    FUZZ_CHECK(!steps->empty());
    if (!test && qv::modelOf(c.Brand) == qv::Model::Pelo) checkPeloBlock(c, steps->back().data);
  }
  checkTextOnly(c);
  const qv::Steps kinds = qv::buildKindTest(c, kNow);
  FUZZ_CHECK(!kinds.empty());

  const qv::Preview p = qv::renderPreview(c, kNow);
  FUZZ_CHECK(p.ticket.Pix.size() == static_cast<std::size_t>(p.ticket.W) * p.ticket.H * 4);
  return 0;
}
