#include "layout/blocks.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <utility>

#include "base/utf8.h"
#include "layout/ticket_rules.h"
#include "render/logo_cache.h"
#include "render/mono.h"
#include "text/nfc.h"
#include "text/vn.h"
#include "text/words.h"

namespace qv {

namespace {

bool isImage(const Config& c) { return c.Mode == PrintKind::Image; }

bool hasLogo(const Config& c) { return isImage(c) && !trimSpace(c.Logo).empty(); }

// A line as an item of the kind being drawn; nothing for a blank line.
std::optional<item> textItem(const Config& c, const Line& l) {
  if (blankText(l.Text)) return std::nullopt;
  if (isImage(c)) return lineItem(l);
  // As printed: printer text drops control characters, and the printer
  // shows the bytes of the encoding ('?' or a stand-in included).
  return printerItem(printedVN(textOnly(l.Text), c.Kind), static_cast<int>(ptMul(l.Pt)), l.Bold, alignOf(l.Align));
}

std::optional<item> separator(const Config& c, bool top) {
  if (!c.Sep || !hasText(c.Lines, top)) return std::nullopt;
  if (isImage(c)) {
    item it;
    it.kind = kRule;
    return it;
  }
  item it = printerItem(sepDashes(c), 1, false, 1);
  it.kind = kCentredLine;
  return it;
}

std::optional<item> dateItem(const Config& c, const LocalTime& now) {
  std::string date = dateText(c.DateMode, now);
  if (date.empty()) return std::nullopt;
  if (!isImage(c)) return printerItem(printedVN(date, c.Kind), 1, false, 1);
  item it;
  it.kind = kText;
  it.text = std::move(date);
  it.face = c.Label.Font;
  it.px = 28;
  it.align = 1;
  return it;
}

void add(std::vector<item>& to, std::optional<item> it) {
  if (it) to.push_back(std::move(*it));
}

}  // namespace

int ptToPx(double pt) {
  const double v = pt * 203 / 72 + 0.5;
  if (!(v >= 0)) return 0;
  if (v >= 100000) return 100000;
  return static_cast<int>(std::trunc(v));
}

item lineItem(const Line& l) {
  item it;
  it.kind = kText;
  // NUL characters would end the text where it is drawn; printer text
  // drops them, and so does the image.
  it.text = withoutNul(l.Text);
  it.face = l.Font;
  it.px = ptToPx(l.Pt);
  it.bold = l.Bold;
  it.italic = l.Italic;
  it.align = alignOf(l.Align);
  return it;
}

item printerItem(std::string text, int h, bool bold, int align) {
  item it;
  it.kind = kText;
  it.text = std::move(text);
  it.face = "Arial";
  it.px = 24 * h;
  it.wpx = 11 * h;
  it.bold = bold;
  it.align = align;
  return it;
}

std::optional<item> qrItem(const Config& c) {
  if (!isImage(c)) return std::nullopt;
  // Composed like every text; control characters stay, since a QR code
  // drawn as an image is data (a contact card holds line breaks) and no
  // printer command.
  const std::string text = nfc(trimSpace(c.QR));
  if (text.empty()) return std::nullopt;
  Result<QR> q = EncodeQR(text);
  if (!q) return std::nullopt;
  std::int64_t mod = c.QRSize;
  while (mod > 1 && q->Size() * mod > c.Paper - 32) --mod;
  item it;
  it.kind = kQR;
  it.mod = static_cast<int>(mod);
  it.align = alignOf(c.QRAlign);
  it.qr = std::make_shared<const QR>(std::move(*q));
  return it;
}

HeadFoot headFootItems(const Config& c, const LocalTime& now) {
  HeadFoot hf;
  const std::optional<item> qr = qrItem(c);
  if (c.QRPos == QRPlace::Top) add(hf.head, qr);
  if (hasLogo(c)) {
    item logo;
    logo.kind = kLogo;
    hf.head.push_back(std::move(logo));
  }
  for (const Line& l : c.Lines)
    if (l.Top) add(hf.head, textItem(c, l));
  add(hf.head, separator(c, true));
  add(hf.head, textItem(c, c.Label));

  if (c.QRPos == QRPlace::BelowNumber) add(hf.foot, qr);
  add(hf.foot, dateItem(c, now));
  add(hf.foot, separator(c, false));
  for (const Line& l : c.Lines)
    if (!l.Top) add(hf.foot, textItem(c, l));
  if (c.QRPos == QRPlace::End) add(hf.foot, qr);
  return hf;
}

Result<Blocks> renderBlocks(const Config& c, const LocalTime& now) {
  std::shared_ptr<const rgba> logo;
  if (hasLogo(c)) {
    Result<std::shared_ptr<const rgba>> loaded = cachedLogo(c.Logo);
    if (!loaded) return std::unexpected(loaded.error());
    logo = std::move(*loaded);
  }
  const HeadFoot hf = headFootItems(c, now);
  const int W = static_cast<int>(c.Paper);
  const Rendered head =
      renderItems(W, hf.head, logo.get(), static_cast<int>(std::clamp<std::int64_t>(c.LogoWidth, 0, 100)),
                  alignOf(c.LogoAlign));
  const Rendered foot = renderItems(W, hf.foot, nullptr, 0, 0);
  // A part with items always has rows; none means its raster could not be
  // made (too large, out of memory). Going on would store the ticket
  // without that part.
  if (!hf.head.empty() && head.ticket.H == 0)
    return fail("phần trên số quá lớn, không vẽ được – hãy bớt dòng hoặc thu nhỏ logo");
  if (!hf.foot.empty() && foot.ticket.H == 0)
    return fail("phần dưới số quá lớn, không vẽ được – hãy bớt dòng hoặc thu nhỏ mã QR");
  Blocks b;
  b.head = trimRows(toMono(head.ticket.W, head.ticket.H, head.ticket.Pix, head.logos), false, true);
  b.foot = trimRows(toMono(foot.ticket.W, foot.ticket.H, foot.ticket.Pix, {}), true, false);
  return b;
}

Status checkBlockHeights(const Blocks& b) {
  if (b.head.H > kMaxImageDots)
    return fail(
        fillMsg("phần trên số cao %d chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ logo", {std::to_string(b.head.H)}));
  if (b.foot.H > kMaxImageDots)
    return fail(
        fillMsg("phần dưới số cao %d chấm, tối đa 2304 – hãy bớt dòng hoặc thu nhỏ mã QR", {std::to_string(b.foot.H)}));
  return {};
}

}  // namespace qv
