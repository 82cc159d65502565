// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <uxtheme.h>
// clang-format on

#include <algorithm>

#include "base/wintext.h"
#include "link/spool.h"
#include "win/controls.h"
#include "win/form.h"
#include "win/screen.h"

namespace qv {

namespace {

// Captions such as "MODEL  &  KẾT NỐI" mean a plain ampersand; no caption
// carries a keyboard mnemonic.
constexpr DWORD kNoPrefix = SS_NOPREFIX;

// Each FontId maps to one of the App's font handles; FontId::normal leaves the switch and gets
// fontNormal.
HFONT fontOf(const App& app, FontId f) {
  switch (f) {
    case FontId::bold:
      return app.fontBold.get();
    case FontId::header:
      return app.fontHeader.get();
    case FontId::big:
      return app.fontBig.get();
    case FontId::small:
      return app.fontSmall.get();
    case FontId::normal:
      break;
  }
  return app.fontNormal.get();
}

// Only a change of state goes to the system: the layout runs for every
// control after each model change and at start-up.
void showIf(HWND h, bool on) {
  // Compares the WS_VISIBLE style bit with the wanted state and calls ShowWindow only when they
  // differ. For example, an already visible control asked to show is left untouched. A null handle
  // is skipped.
  if (h && ((GetWindowLongW(h, GWL_STYLE) & WS_VISIBLE) != 0) != on) ShowWindow(h, on ? SW_SHOW : SW_HIDE);
}

// Dispatches on the row's kind. Header and muted rows ignore row.id and row.font, so they get ID 0
// and their own fonts. Check boxes and combo boxes replace the row's height with their own.
HWND create(App& app, const ControlRow& row) {
  const lrect& r = row.rect;
  const HFONT font = fontOf(app, row.font);
  switch (row.kind) {
    case Kind::label:
      return mk(app, L"STATIC", row.caption, SS_CENTERIMAGE | kNoPrefix, 0, r, row.id, font);
    case Kind::text:
      return mk(app, L"STATIC", row.caption, SS_LEFT | kNoPrefix, 0, r, row.id, font);
    case Kind::centredText:
      return mk(app, L"STATIC", row.caption, SS_CENTER | kNoPrefix, 0, r, row.id, font);
    case Kind::header:
      return header(app, row.caption, r.y);
    case Kind::muted:
      return muted(app, row.caption, r.x, r.y, r.w, row.align);
    case Kind::textBox:
      return mk(app, L"EDIT", row.caption, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, r, row.id, font);
    case Kind::numberBox:
      return mk(app, L"EDIT", row.caption, WS_TABSTOP | ES_NUMBER | ES_AUTOHSCROLL | ES_CENTER, WS_EX_CLIENTEDGE, r,
                row.id, font);
    case Kind::readOnlyBox:
      return mk(app, L"EDIT", row.caption, ES_READONLY | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE, r, row.id, font);
    case Kind::listBox:
      return combo(app, row.id, r, false, row.items);
    case Kind::editableBox:
      return combo(app, row.id, r, true, row.items);
    case Kind::checkBox:
      return check(app, row.id, row.caption, r.x, r.y, r.w);
    case Kind::button:
      return mk(app, L"BUTTON", row.caption, WS_TABSTOP | BS_OWNERDRAW, 0, r, row.id, font);
  }
  // Reached only for a kind outside the enum; buildUI skips a null result.
  return nullptr;
}

}  // namespace

HWND mk(App& app, const wchar_t* cls, const std::string& text, DWORD style, DWORD exStyle, lrect r, int id,
        HFONT font) {
  // viewRect turns the layout-unit rectangle into pixels for the current scale.
  const RECT p = app.viewRect(r);
  // The control ID travels in the HMENU argument, as child windows require.
  HWND h = CreateWindowExW(exStyle, cls, u16(text).c_str(), style | WS_CHILD | WS_VISIBLE, p.left, p.top,
                           p.right - p.left, p.bottom - p.top, app.hwndMain,
                           reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), app.hInst, nullptr);
  // A control the system refused is left out of every registry, so the
  // layout and the form never address a null window.
  if (!h) return nullptr;
  // A null font falls back to fontNormal; TRUE has the control redraw with it.
  SendMessageW(h, WM_SETFONT, reinterpret_cast<WPARAM>(font ? font : app.fontNormal.get()), TRUE);
  // Controls with ID 0 stay out of ctrl and are reached only through their handle or a slot.
  if (id > 0) app.ctrl[id] = h;
  // The mask comes from curMask, which buildUI sets before each row; calls made after buildUI get
  // kShowAlways.
  app.masks[h] = app.curMask;
  app.controls.push_back(h);
  // rects keeps the default rectangle in layout units, which layoutRect starts from; placed keeps
  // the pixels it was last put at.
  app.rects[h] = r;
  app.placed[h] = p;
  return h;
}

HWND muted(App& app, const std::string& text, int x, int y, int w, DWORD style) {
  // Masking with 0xFF keeps only the low byte of the style, where SS_LEFT and SS_CENTER live. The
  // height is always 18.
  HWND h = mk(app, L"STATIC", text, (style & 0xFF) | kNoPrefix, 0, {x, y, w, 18}, 0, app.fontSmall.get());
  if (h) app.mutedSet.insert(h);
  return h;
}

HWND header(App& app, const std::string& text, int y) {
  // Only y comes from the caller; every header sits at x 24 with width 600 and height 24.
  HWND h = mk(app, L"STATIC", text, SS_LEFT | kNoPrefix, 0, {24, y, 600, 24}, 0, app.fontHeader.get());
  if (h) {
    app.headerSet.insert(h);
    app.headers.push_back(h);
  }
  return h;
}

HWND combo(App& app, int id, lrect r, bool editable, const std::vector<std::string>& items) {
  // A combo box's height includes its opened list, so 320 sets the drop-down's height.
  r.h = 320;
  const DWORD style = WS_VSCROLL | WS_TABSTOP | (editable ? CBS_DROPDOWN : CBS_DROPDOWNLIST);
  HWND h = mk(app, L"COMBOBOX", "", style, 0, r, id, nullptr);
  for (const auto& s : items) SendMessageW(h, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u16(s).c_str()));
  return h;
}

HWND check(App& app, int id, const std::string& text, int x, int y, int w) {
  // Check boxes take the row's x, y and width, with a fixed height of 28.
  HWND h = mk(app, L"BUTTON", text, WS_TABSTOP | BS_AUTOCHECKBOX, 0, {x, y, w, 28}, id, nullptr);
  // Themed check boxes ignore the colours of WM_CTLCOLORSTATIC; the dark
  // theme needs the classic drawing.
  if (h) SetWindowTheme(h, L"", L"");
  return h;
}

void buildUI(App& app) {
  for (const ControlRow& row : controlRows()) {
    // curMask must be set before create, because mk reads it when registering the handle.
    app.curMask = row.mask;
    HWND h = create(app, row);
    if (!h) continue;
    if (row.sira) app.altRects[kModelSira][h] = *row.sira;
    if (row.tuvo) app.altRects[kModelTuvo][h] = *row.tuvo;
    // An up of 0 means no shift, even when a height is given.
    if (row.tuvoShift.up != 0) app.shifts[kModelTuvo][h] = row.tuvoShift;
    // The pointer to member stores the handle in the App field the row names.
    if (row.slot) app.*row.slot = h;
  }
  // Reset so that controls made later are shown for every model.
  app.curMask = kShowAlways;
  app.previewRect = app.pxRect(kPreviewArea);
}

HWND editFieldOf(const ControlRow& row, HWND h) {
  COMBOBOXINFO cb{};
  cb.cbSize = sizeof cb;
  // hwndItem is the combo box's edit child; other kinds, or a failed query, give nullptr.
  return row.kind == Kind::editableBox && GetComboBoxInfo(h, &cb) ? cb.hwndItem : nullptr;
}

int modelIndex(const App& app) { return std::clamp(cbGet(app, idModel), kNoModel, kModelTuvo); }

lrect layoutRect(const App& app, HWND h, int m) {
  // A replacement rectangle for the model wins outright; a shift is applied only when there is
  // none.
  if (const auto alt = app.altRects.find(m); alt != app.altRects.end())
    if (const auto it = alt->second.find(h); it != alt->second.end()) return it->second;
  // at() requires h to have been registered by mk.
  lrect r = app.rects.at(h);
  if (const auto shifts = app.shifts.find(m); shifts != app.shifts.end())
    if (const auto it = shifts->second.find(h); it != shifts->second.end()) {
      // Example: y 400 with up 40 and h 0 gives y 360 at the same height.
      r.y -= it->second.up;
      if (it->second.h != 0) r.h = it->second.h;
    }
  return r;
}

void layoutModel(App& app) {
  placeControls(app);
  const int m = modelIndex(app);
  // A control shows when bit m of its mask is set. A kShowSira-only control is hidden when m is
  // kModelPelo.
  for (HWND h : app.controls) showIf(h, (app.masks[h] >> m) & 1);
  // These run after the mask pass, so their show and hide decisions override it for their
  // controls.
  showConn(app);
  showMode(app);
  orderForReading(app);
  InvalidateRect(app.hwndMain, nullptr, TRUE);
}

void showConn(App& app) {
  const bool lan = linkAt(cbGet(app, idConn)) == Link::Tcp;
  for (HWND h : {app.lblPrinter, app.item(idPrinter), app.item(idRefresh)}) showIf(h, !lan);
  for (HWND h : {app.lblHost, app.item(idHost), app.lblPort, app.item(idPort)}) showIf(h, lan);
}

void showMode(App& app) {
  const int m = modelIndex(app);
  const bool textKind = m == kModelPelo && choiceAt(cbGet(app, idMode), PrintKind::Text) == PrintKind::Text;
  // For other models the encoding row keeps whatever the mask pass decided.
  if (m == kModelPelo)
    for (HWND h : {app.lblEncoding, app.item(idKind), app.item(idEncodingTest)}) showIf(h, textKind);

  std::vector<int> imageOnly = {idLogoBrowse, idLogoClear, idLogoWidth, idLogoAlign, idQRSize, idQRAlign, idQRPos};
  for (int r = 0; r <= 4; ++r) {
    // Columns b+1 (font) and b+4 (italic) of every line-editor row, label row 4 included.
    imageOnly.push_back(lineBase(r) + 1);
    imageOnly.push_back(lineBase(r) + 4);
  }
  for (int id : imageOnly)
    if (HWND h = app.item(id)) EnableWindow(h, !textKind);
  for (int id : {idTestTicket, idUpload})
    if (HWND h = app.item(id)) EnableWindow(h, m != kNoModel);
}

void loadPrinterList(App& app) {
  HWND box = app.item(idPrinter);
  // The box is emptied first, so a second call does not duplicate entries.
  SendMessageW(box, CB_RESETCONTENT, 0, 0);
  // options.printers, when set, replaces the system listing.
  const std::vector<std::string> names = app.options.printers ? app.options.printers() : listPrinters();
  for (const auto& n : names) SendMessageW(box, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(u16(n).c_str()));
  selectSavedPrinter(app);
}

void selectSavedPrinter(App& app) {
  HWND box = app.item(idPrinter);
  std::vector<std::string> names;
  const auto count = static_cast<int>(SendMessageW(box, CB_GETCOUNT, 0, 0));
  for (int i = 0; i < count; ++i) {
    // The buffer holds the reported length plus the terminator that CB_GETLBTEXT writes.
    std::vector<wchar_t> text(static_cast<size_t>(SendMessageW(box, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(text.data()));
    names.push_back(fromWide(text.data()));
  }
  const auto pick = pickPrinter(names, app.cfg.Printer);
  // With no pick, as for an empty list, the selection and cfg.Printer stay unchanged.
  if (!pick) return;
  SendMessageW(box, CB_SETCURSEL, *pick, 0);
  // cfg.Printer takes the exact name as listed.
  app.cfg.Printer = names[*pick];
}

}  // namespace qv
