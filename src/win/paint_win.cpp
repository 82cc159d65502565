/*
 * Paints the window's dark theme into a device context, owner-draws its buttons and chooses the
 * colours of its static controls. The painting helpers here convert layout units through App::px
 * or App::pxRect and draw with the App's brushes and fonts. The window's WM_PAINT path runs paint,
 * which shifts the viewport by the scroll position and hands the DC to paintWindow. paintButton
 * draws each button from its DRAWITEMSTRUCT, and staticColours answers WM_CTLCOLORSTATIC. Pens and
 * brushes created here are scoped owners, and each selection is undone when its win::Selection
 * leaves scope.
 */
#include "base/scoped_win.h"
#include "base/wintext.h"
#include "layout/ticket_rules.h"
#include "render/dib_win.h"
#include "win/controls.h"
#include "win/form.h"
#include "win/handlers.h"
#include "win/paint.h"

namespace qv {

namespace {

constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kBlack = RGB(0, 0, 0);
constexpr COLORREF kNearBlack = RGB(17, 17, 17);
// The focus mark's distance from the button's edge, in layout units.
constexpr int kFocusMarkInset = 4;

// The three colours of one button face: the rounded fill, its border pen and the caption text.
struct ButtonColours {
  COLORREF fill, border, text;
};

// A disabled button is flat panel with muted text, whatever its id. The upload button is a solid
// accent block that darkens when pressed, and every other button is panel with an accent border,
// filled dark accent while pressed.
ButtonColours buttonColours(int id, UINT state) {
  if (state & ODS_DISABLED) return {colPanel, colPanel, colMuted};
  const bool pressed = state & ODS_SELECTED;
  if (id == idUpload)
    return pressed ? ButtonColours{colAccentDark, colAccentDark, kWhite}
                   : ButtonColours{colAccent, colAccent, kNearBlack};
  return pressed ? ButtonColours{colAccentDark, colAccent, kWhite} : ButtonColours{colPanel, colAccent, colText};
}

// Stretches a 32-bit top-down pixel buffer of srcW by srcH into the pixel rectangle (x, y, w, h),
// with halftone filtering for smooth scaling.
void stretchTopDown(HDC dc, int x, int y, int w, int h, int srcW, int srcH, const std::uint8_t* pix) {
  const BITMAPINFO bi = win::topDown32(srcW, srcH);
  SetStretchBltMode(dc, HALFTONE);
  SetBrushOrgEx(dc, 0, 0, nullptr);  // HALFTONE needs the origin reset
  StretchDIBits(dc, x, y, w, h, 0, 0, srcW, srcH, pix, &bi, DIB_RGB_COLORS, SRCCOPY);
}

// The focus mark: on a focused button that is enabled, unless the keyboard
// cues are hidden (the operator has not used the keyboard yet).
bool showsFocus(const DRAWITEMSTRUCT& d) {
  // No mark unless the button has the focus, and none when it is disabled or told not to draw a
  // focus rectangle.
  if (!(d.itemState & ODS_FOCUS) || (d.itemState & (ODS_NOFOCUSRECT | ODS_DISABLED))) return false;
  return !(SendMessageW(d.hwndItem, WM_QUERYUISTATE, 0, 0) & UISF_HIDEFOCUS);
}

// Tests the control's own WS_VISIBLE style bit, so a null handle counts as not visible.
bool visible(HWND h) { return h && (GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE); }

}  // namespace

void fillRect(const App& app, HDC dc, HBRUSH brush, int x, int y, int w, int h) {
  const RECT r = app.pxRect({x, y, w, h});
  FillRect(dc, &r, brush);
}

void drawText(const App& app, HDC dc, const std::string& text, HFONT font, COLORREF colour, int x, int y, int w, int h,
              UINT format) {
  // Returning before the selection means an empty text leaves the DC untouched.
  if (text.empty()) return;
  win::Selection sel;
  sel.select(dc, font);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, colour);
  RECT r = app.pxRect({x, y, w, h});
  std::wstring t = u16(text);
  DrawTextW(dc, t.c_str(), static_cast<int>(t.size()), &r, format);
}

void setStatus(App& app, const std::string& text, COLORREF colour) {
  // The colour is stored first, so the repaint that follows reads it back through staticColours.
  app.statusColor = colour;
  setText(app.lblStatus, text);
  if (app.lblStatus) InvalidateRect(app.lblStatus, nullptr, TRUE);
}

void showStatus(App& app, const std::string& text, COLORREF colour) {
  setStatus(app, text, colour);
  if (app.lblStatus) ShowWindow(app.lblStatus, SW_SHOW);
}

std::optional<PreviewPlace> placePreview(const App& app, int W, int H) {
  // For a 400 by 800 picture in an area 300 wide with 500 left for it, the full width gives a
  // height of 600, which is too tall. So the height becomes 500, the width 400*500/800 = 250, and
  // the picture is centred at p.left + 25.
  if (W <= 0 || H <= 0) return std::nullopt;
  const RECT& p = app.previewRect;
  const int availW = p.right - p.left;
  const int availH = p.bottom - p.top - app.px(50);  // the strip of lblPreview
  // 64-bit products: a tall ticket times the area's width stays exact.
  int dw = availW;
  int dh = static_cast<int>(static_cast<long long>(H) * availW / W);
  if (dh > availH) {
    dw = static_cast<int>(static_cast<long long>(W) * availH / H);
    dh = availH;
  }
  return PreviewPlace{p.left + (availW - dw) / 2, p.top, dw, dh};
}

void paint(App& app) {
  win::PaintDC dc(app.hwndMain);
  if (!dc.get()) return;
  // The negative origin lets paintWindow draw in content coordinates while the client area shows
  // the scrolled part.
  SetViewportOrgEx(dc.get(), -app.scroll.x, -app.scroll.y, nullptr);
  paintWindow(app, dc.get());
}

void paintWindow(const App& app, HDC dc) {
  fillRect(app, dc, app.brushDeep.get(), 0, 0, 1200, 68);
  fillRect(app, dc, app.brushAccent.get(), 0, 68, 1200, 3);

  int x = 24;
  if (const rgba& logo = app.brandLogo; logo.w > 0 && logo.h > 0) {
    // The logo is drawn 48 units tall with its aspect kept: a 200 by 100 logo gets dw = 96, its
    // accent separator sits at 138, and the titles start at 156.
    const int dw = logo.w * 48 / logo.h;
    stretchTopDown(dc, app.px(24), app.px(10), app.px(dw), app.px(48), logo.w, logo.h, logo.pix.data());
    fillRect(app, dc, app.brushAccent.get(), dw + 42, 14, 2, 40);
    x = dw + 60;
  }
  drawText(app, dc, "PHẦN MỀM IN SỐ THỨ TỰ TAVIK", app.fontTitle.get(), colText, x, 8, 700, 34,
           DT_VCENTER | DT_SINGLELINE);
  drawText(app, dc, "Cài đặt mẫu phiếu  →  Nạp lên máy in  →  Bấm nút FEED để lấy số (không cần máy tính)",
           app.fontGuide.get(), colMuted, x, 40, 900, 22, DT_VCENTER | DT_SINGLELINE);

  const int m = modelIndex(app);
  for (HWND h : app.headers) {
    // Each visible section header gets a 2-unit accent underline 24 units below the top of its
    // layout rectangle for the current model.
    if (visible(h)) fillRect(app, dc, app.brushAccent.get(), 24, layoutRect(app, h, m).y + 24, 816, 2);
  }

  {
    // The pen has the panel colour, so the rounded card shows no separate outline.
    const win::Pen pen(CreatePen(PS_SOLID, 1, colPanel));
    win::Selection selPen, selBrush;
    selPen.select(dc, pen.get());
    selBrush.select(dc, app.brushPanel.get());
    RoundRect(dc, app.px(860), app.px(76), app.px(1188), app.px(864), app.px(14), app.px(14));
  }
  drawText(app, dc, "XEM TRƯỚC PHIẾU", app.fontHeader.get(), colAccent, 860, 80, 328, 28,
           DT_CENTER | DT_VCENTER | DT_SINGLELINE);

  const Ticket& t = app.preview;
  // The size check makes sure the buffer holds W*H 32-bit pixels before StretchDIBits reads it.
  if (auto at = placePreview(app, t.W, t.H); at && t.Pix.size() >= static_cast<size_t>(t.W) * t.H * 4) {
    const int off = app.px(kPreviewShadow);
    const RECT shadow{at->x + off, at->y + off, at->x + at->w + off, at->y + at->h + off};
    // The shadow is filled first, and the picture drawn over it leaves only the offset strip
    // showing to the right and below.
    FillRect(dc, &shadow, app.brushDeep.get());
    stretchTopDown(dc, at->x, at->y, at->w, at->h, t.W, t.H, t.Pix.data());
  }
}

void paintButton(App& app, const DRAWITEMSTRUCT& d) {
  if (d.CtlType != ODT_BUTTON) return;
  const int id = static_cast<int>(d.CtlID);
  const bool big = id == idTestTicket || id == idUpload;
  const RECT& r = d.rcItem;
  // Filling the whole item rectangle with the window background first keeps the corners outside
  // the rounded face from showing old pixels.
  FillRect(d.hDC, &r, app.brushBg.get());

  const ButtonColours c = buttonColours(id, d.itemState);
  {
    const win::Brush fill(CreateSolidBrush(c.fill));
    const win::Pen border(CreatePen(PS_SOLID, app.px(2), c.border));
    win::Selection selBrush, selPen;
    selBrush.select(d.hDC, fill.get());
    selPen.select(d.hDC, border.get());
    RoundRect(d.hDC, r.left + 1, r.top + 1, r.right - 1, r.bottom - 1, app.px(10), app.px(10));
  }

  if (showsFocus(d)) {
    const win::Pen mark(CreatePen(PS_SOLID, app.px(1), c.text));
    win::Selection selBrush, selPen;
    // The null brush leaves the face inside the focus mark unpainted, so only its outline is
    // drawn.
    selBrush.select(d.hDC, GetStockObject(NULL_BRUSH));
    selPen.select(d.hDC, mark.get());
    const int in = app.px(kFocusMarkInset);
    RoundRect(d.hDC, r.left + in, r.top + in, r.right - in, r.bottom - in, app.px(6), app.px(6));
  }

  const std::string caption = getText(d.hwndItem);
  if (caption.empty()) return;
  win::Selection font;
  // The test-ticket and upload buttons use the big font, and all others use the normal one.
  font.select(d.hDC, big ? app.fontBig.get() : app.fontNormal.get());
  SetBkMode(d.hDC, TRANSPARENT);
  SetTextColor(d.hDC, c.text);
  RECT tr = r;
  std::wstring text = u16(caption);
  DrawTextW(d.hDC, text.c_str(), static_cast<int>(text.size()), &tr, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
}

StaticColours staticColours(const App& app, HWND c) {
  const HBRUSH bg = app.brushBg.get();
  // The checks run in order and the first match decides, so a control listed in two sets gets the
  // colours of the earlier check.
  if (c == app.lblStatus) return {app.statusColor, colBg, bg};
  if (app.headerSet.count(c)) return {colAccent, colBg, bg};
  if (app.mutedSet.count(c)) return {colMuted, colBg, bg};
  if (c == app.lblPreview) return {colErr, colPanel, app.brushPanel.get()};
  // Decided at every drawing, so it follows cfg as the form is read back.
  if (c == app.lblText2Count) return {siraTextFits(text2Bytes(app.cfg)) ? colOK : colErr, colBg, bg};
  if (c == app.lblText2Hint) return {colAccent, colBg, bg};
  // A null c is guarded here because a missing idLogo item returns null, which must not match.
  if (c && c == app.item(idLogo)) return {kBlack, kWhite, app.brushWhite};
  return {colText, colBg, bg};
}

}  // namespace qv
