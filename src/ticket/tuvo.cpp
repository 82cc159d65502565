/*
 * Builds Model Tuvo's steps: an optional step defining the stored images, then either the template
 * filled in for a test print or the programme command storing counter, date, copies and template.
 * Both paths share tuvoTemplate's placeholder layout. Images are built from the settings as given,
 * the template from tuvoConfig's copy.
 */
#include "ticket/tuvo.h"

#include <algorithm>
#include <string>
#include <utility>

#include "ticket/image_body.h"
#include "ticket/text_body.h"

namespace qv {

namespace {

using std::chrono::milliseconds;

void replaceFirst(Bytes& s, std::string_view what, std::string_view with) {
  if (size_t at = s.find(what); at != Bytes::npos) s.replace(at, what.size(), with);
}

}  // namespace

// bcd(24) gives (2 × 16) + 4 = 0x24, with the tens in the high nibble and the units in the low.
std::uint8_t bcd(int v) { return static_cast<std::uint8_t>((v / 10) * 16 + v % 10); }

Bytes tuvoTemplate(const Config& c, int head, int foot) {
  Bytes t = escInit;
  if (head > 0) t += printImage(head);
  t += escAlign(1) + escSize(true, c.NumW, c.NumH);
  t += "@cnt\n";
  t += escSize(false, 1, 1);
  if (c.DateMode != DateShown::None) t += "@date\n";
  if (foot > 0) t += printImage(foot);
  t += Bytes("\x1D\x56\x42\x00", 4);
  t += "@end";
  return t;
}

Result<Bytes> tuvoProgramme(const Config& c, const LocalTime& now, std::string_view tmpl) {
  const std::optional<std::uint16_t> start = startNumber(c.Start);
  if (!start) return fail("số bắt đầu tối đa 65535");
  // Start 1 stores 0, and the max makes start 0 store 0 as well rather than −1.
  const int counter = std::max(*start - 1, 0);
  Bytes block("\x1F\x1B\x1F\x84\x01\x01", 6);
  block += static_cast<char>(counter & 0xFF);
  block += static_cast<char>(counter >> 8);
  block += '\x01';
  block += static_cast<char>(bcd(now.year % 100));
  block += static_cast<char>(bcd(now.month));
  block += static_cast<char>(bcd(now.day));
  block += '\0';
  block += Bytes("\x1F\x1B\x1F\x84\x05", 5);
  block += static_cast<char>(c.Copies > 0 ? c.Copies : 1);
  block += Bytes("\x1F\x1B\x1F\x84\x02", 5);
  block += tmpl;
  // The limit covers all three headers and the template together, checked only once everything is
  // assembled.
  if (block.size() > kTuvoBlock) return fail(fillMsg("mẫu phiếu quá dài (%d byte)", {std::to_string(block.size())}));
  return block;
}

Result<Steps> buildUploadTuvo(const Config& c, const LocalTime& now, bool test) {
  const Config t = tuvoConfig(c);
  Result<Blocks> blocks = storedBlocks(c, now);
  if (!blocks) return std::unexpected(blocks.error());
  Result<StoredImages> images = storedImages(*blocks);
  if (!images) return std::unexpected(images.error());

  Steps steps;
  if (!images->define.empty()) {
    const milliseconds wait = defineWait(images->define.size(), 3);
    steps.push_back(step{std::move(images->define), wait});
  }
  Bytes tmpl = tuvoTemplate(t, images->head, images->foot);

  if (test) {
    // replaceFirst changes nothing when the placeholder is missing, as "@date" is when DateMode is
    // None.
    replaceFirst(tmpl, "@cnt", digitsOnly(t.Start));
    replaceFirst(tmpl, "@date", dmy(now));
    if (tmpl.ends_with("@end")) tmpl.resize(tmpl.size() - 4);
    steps.push_back(step{std::move(tmpl), milliseconds(500)});
    return steps;
  }

  Result<Bytes> block = tuvoProgramme(t, now, tmpl);
  if (!block) return std::unexpected(block.error());
  steps.push_back(step{std::move(*block), milliseconds(800)});
  return steps;
}

}  // namespace qv
