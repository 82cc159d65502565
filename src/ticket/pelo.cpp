/*
 * Assembles Model Pelo's upload. buildUploadPelo takes a PeloBody from the printer-text or image
 * path, and cmdQueue checks that before, after, start number and QR text fit the 1024-byte block.
 * It then returns the body's set-up steps followed by either the padded block or a single test
 * ticket, so every set-up is sent before the ticket.
 */
#include "ticket/pelo.h"

#include <string>

#include "base/error.h"
#include "base/utf8.h"
#include "text/nfc.h"
#include "text/words.h"
#include "ticket/image_body.h"
#include "ticket/text_body.h"

namespace qv {

using std::chrono::milliseconds;

Steps cmdMode(Encoding kind) {
  switch (kind) {
    case Encoding::Cp1258:
      return {step{Bytes("\x1F\x1B\x6C\x02\x00\x00", 6), milliseconds(700)},
              step{Bytes("\x1F\x1B\x05\x15\x00\x00", 6), milliseconds(700)}};
    case Encoding::Utf8:
      return {step{Bytes("\x1F\x1B\x6C\x0A\x00\x00", 6), milliseconds(700)}};
    case Encoding::Plain:
      break;
  }
  return {};  // plain ASCII needs no table, nor does a number outside the named kinds
}

Result<Bytes> cmdQueue(const Config& c, std::string_view before, std::string_view after) {
  Bytes block("\x1F\x5B", 2);
  block.reserve(kQueueBlock);
  block += before;
  block += '\0';
  block += after;
  block += '\0';
  block += digitsOnly(c.Start);
  block += '\0';
  if (c.Mode != PrintKind::Image) block += nfc(trimSpace(textOnly(c.QR)));
  block += '\0';
  // The size is taken after the last separator, so exactly 1024 bytes passes unpadded, while 1030
  // fails with the message showing 1030/1024.
  if (block.size() > kQueueBlock)
    return fail(fillMsg("nội dung quá dài (%d/1024 byte) – hãy rút ngắn các dòng", {std::to_string(block.size())}));
  block.resize(kQueueBlock, '\0');
  return block;
}

PeloBody textBody(const Config& c, const LocalTime& now) {
  TextParts p = textParts(c, c.Kind, now);
  return PeloBody{cmdMode(c.Kind), std::move(p.before), std::move(p.after)};
}

Result<Steps> buildUploadPelo(const Config& c, const LocalTime& now, bool test) {
  Result<PeloBody> body = c.Mode != PrintKind::Image ? textBody(c, now) : imageBody(c, now);
  if (!body) return std::unexpected(body.error());
  // Checked for the test print too: a ticket that cannot be stored is not
  // worth printing.
  Result<Bytes> block = cmdQueue(c, body->before, body->after);
  if (!block) return std::unexpected(block.error());

  // The set-up steps (character table or image definition) lead in both branches, so the printer
  // is ready before the ticket or the block arrives.
  Steps steps = std::move(body->setup);
  if (test) {
    // The test prints the parts directly after ESC @ with the start number in place of the
    // counter, instead of storing the block.
    Bytes ticket = escInit + body->before + digitsOnly(c.Start) + body->after;
    if (c.Mode == PrintKind::Image) ticket += testHint;
    ticket += feedCut;
    steps.push_back(step{std::move(ticket), milliseconds(500)});
  } else {
    steps.push_back(step{std::move(*block), milliseconds(800)});
  }
  return steps;
}

}  // namespace qv
