// The owner-drawn buttons, drawn as plain system push buttons.
#include "base/wintext.h"
#include "render/gdi_scoped_win.h"
#include "win/controls.h"
#include "win/form.h"
#include "win/handlers.h"

namespace qv {

void paintButton(App& app, const DRAWITEMSTRUCT& d) {
  const bool disabled = d.itemState & ODS_DISABLED;
  const bool pressed = d.itemState & ODS_SELECTED;
  RECT r = d.rcItem;
  DrawFrameControl(d.hDC, &r, DFC_BUTTON,
                   DFCS_BUTTONPUSH | (pressed ? DFCS_PUSHED : 0) | (disabled ? DFCS_INACTIVE : 0));
  const std::string caption = getText(d.hwndItem);
  if (caption.empty()) return;
  const int id = static_cast<int>(d.CtlID);
  const bool big = id == idTestTicket || id == idUpload;
  gdi::Selection font;
  font.select(d.hDC, big ? app.fontBig.get() : app.fontNormal.get());
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, GetSysColor(disabled ? COLOR_GRAYTEXT : COLOR_BTNTEXT));
  std::wstring text = u16(caption);
  DrawTextW(d.hDC, text.c_str(), static_cast<int>(text.size()), &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

}  // namespace qv
