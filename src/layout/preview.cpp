// The preview: one ticket as the printer will print it, head, number and foot
// stacked. Image-kind heads and feet are the very rasters that are stored in
// the printer; what the printer prints in its own font is imitated in Arial.
#include "layout/preview.h"

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "layout/blocks.h"
#include "layout/ticket_rules.h"
#include "render/mono.h"
#include "render/render.h"

namespace qv {

namespace {

item gap(int dots) {
  item it;
  it.kind = kGap;
  it.gap = dots;
  return it;
}

Ticket stack(int W, const std::vector<const Ticket*>& pieces) {
  Ticket t{W, 0, {}};
  for (const Ticket* p : pieces)
    if (p->H > 0 && p->W == W) t.H += p->H;
  t.Pix.reserve(static_cast<size_t>(W) * t.H * 4);
  for (const Ticket* p : pieces)
    if (p->H > 0 && p->W == W) t.Pix.insert(t.Pix.end(), p->Pix.begin(), p->Pix.end());
  return t;
}

// Model Sira prints a fixed ticket: its text, the number, the date.
Preview siraPreview(const Config& c, const LocalTime& now) {
  const int W = static_cast<int>(c.Paper);
  item number;
  number.kind = kText;
  number.text = digitsOnly(c.Start);
  number.face = "Arial";
  number.px = 96;
  number.wpx = 30;
  number.align = 1;
  const std::vector<item> items{printerItem(text2Printed(c), 1, false, 1), gap(6), number, gap(6),
                                printerItem(dmy(now), 1, false, 1)};
  return Preview{renderItems(W, items, nullptr, 0, 0).ticket, siraTextCount(c)};
}

// The number in the printer's font. ESC ! can only double; Model Tuvo
// sizes its number with GS ! whatever NumMethod says.
Ticket numberPiece(const Config& c, Model model) {
  std::int64_t w = clamp8(c.NumW), h = clamp8(c.NumH);
  if (c.NumMethod == NumberSize::Double && model != Model::Tuvo) {
    w = std::min<std::int64_t>(w, 2);
    h = std::min<std::int64_t>(h, 2);
  }
  item it = printerItem(digitsOnly(c.Start), static_cast<int>(h), true, 1);
  it.wpx = static_cast<int>(11 * w);
  return renderItems(static_cast<int>(c.Paper), {it}, nullptr, 0, 0).ticket;
}

}  // namespace

Preview renderPreview(const Config& settings, const LocalTime& now) {
  const Model model = modelOf(settings.Brand);
  Config c = settings;
  switch (model) {
    case Model::Sira:
      return siraPreview(settings, now);
    case Model::Tuvo:
      c = tuvoConfig(settings);
      break;
    case Model::Pelo:
      break;
  }
  const int W = static_cast<int>(c.Paper);

  Preview out;
  Ticket head, foot;
  if (c.Mode != PrintKind::Image) {
    const HeadFoot hf = headFootItems(c, now);
    head = renderItems(W, hf.head, nullptr, 0, 0).ticket;
    foot = renderItems(W, hf.foot, nullptr, 0, 0).ticket;
  } else {
    Result<Blocks> b = renderBlocks(c, now);
    if (!b) {
      // The rest of the ticket is still worth seeing, without the logo: the
      // message says why (a logo that cannot be read, or a part too large
      // to draw, which may draw without the logo).
      out.message = b.error().msg;
      Config noLogo = c;
      noLogo.Logo.clear();
      b = renderBlocks(noLogo, now);
    } else if (Status tall = checkBlockHeights(*b); !tall) {
      out.message = tall.error().msg;  // the upload would be refused
    }
    if (b) {
      head = monoToTicket(b->head);
      foot = monoToTicket(b->foot);
    }
  }
  const Ticket number = numberPiece(c, model);
  out.ticket = stack(W, {&head, &number, &foot});
  return out;
}

}  // namespace qv
