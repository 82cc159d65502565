// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "base/scoped_value.h"
#include "base/wintext.h"
#include "layout/preview.h"
#include "win/controls.h"
#include "win/design.h"
#include "win/form.h"
#include "win/paint.h"

namespace qv {

namespace {

std::string textOf(const App& app, int id) { return getText(app.item(id)); }
void setTextOf(const App& app, int id, const std::string& s) { setText(app.item(id), s); }

}  // namespace

void cbSet(const App& app, int id, std::int64_t index) {
  HWND h = app.item(id);
  if (!h) return;
  // Some combo box implementations keep the old selection for an index past
  // the end; -1 clears it everywhere.
  const std::int64_t count = SendMessageW(h, CB_GETCOUNT, 0, 0);
  const WPARAM w = index >= 0 && index < count ? static_cast<WPARAM>(index) : static_cast<WPARAM>(-1);
  SendMessageW(h, CB_SETCURSEL, w, 0);
}

int cbGet(const App& app, int id) {
  HWND h = app.item(id);
  if (!h) return -1;
  return static_cast<std::int32_t>(SendMessageW(h, CB_GETCURSEL, 0, 0));
}

std::string cbText(const App& app, int id) {
  const int i = cbGet(app, id);
  if (i < 0) return "";
  HWND h = app.item(id);
  const auto n = static_cast<std::int32_t>(SendMessageW(h, CB_GETLBTEXTLEN, i, 0));
  if (n < 0) return "";
  std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
  SendMessageW(h, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
  return fromWide(std::wstring_view(buf.data(), buf.size()));
}

void chkSet(const App& app, int id, bool on) { SendMessageW(app.item(id), BM_SETCHECK, on ? BST_CHECKED : 0, 0); }

bool chkGet(const App& app, int id) {
  HWND h = app.item(id);
  return h && SendMessageW(h, BM_GETCHECK, 0, 0) == BST_CHECKED;
}

std::string getText(HWND h) {
  if (!h) return "";
  const int n = GetWindowTextLengthW(h);
  if (n <= 0) return "";
  std::vector<wchar_t> buf(static_cast<size_t>(n) + 1, L'\0');
  GetWindowTextW(h, buf.data(), n + 1);
  return fromWide(std::wstring_view(buf.data(), buf.size()));
}

void setText(HWND h, const std::string& text) {
  if (h) SetWindowTextW(h, u16(text).c_str());
}

namespace {

// What control `row` holds, by its kind.
Shown shownBy(const App& app, const ControlRow& row) {
  switch (row.field.holds) {
    case Holds::Item:
      return shownItem(cbGet(app, row.id));
    case Holds::Text:
      return shownText(textOf(app, row.id));
    case Holds::Tick:
      return shownTick(chkGet(app, row.id));
  }
  return {};
}

void show(const App& app, const ControlRow& row, const Shown& value) {
  switch (row.field.holds) {
    case Holds::Item:
      cbSet(app, row.id, value.item);
      return;
    case Holds::Text:
      setTextOf(app, row.id, value.text);
      return;
    case Holds::Tick:
      chkSet(app, row.id, value.ticked);
      return;
  }
}

}  // namespace

void writeUI(App& app) {
  const ScopedValue loading(app.loading, true);
  for (const ControlRow& row : controlRows())
    if (row.field)
      if (const std::optional<Shown> value = row.field.show(app.cfg)) show(app, row, *value);
  layoutModel(app);
}

void readUI(App& app) {
  Config& c = app.cfg;
  for (const ControlRow& row : controlRows())
    if (row.field) row.field.take(c, shownBy(app, row));
  // The print queues are listed from the system, not from the settings.
  if (std::string p = cbText(app, idPrinter); !p.empty()) c.Printer = p;
  // The label stands above the number whatever the file held.
  c.Label.Top = true;
}

void refresh(App& app) {
  std::string msg;
  if (app.cfg.ModelSet) {
    // A relative logo path leads from the design file's folder.
    Preview p = renderPreview(withDesignLogo(app.cfg, settingsPathOf(app)), app.now());
    app.preview = std::move(p.ticket);
    msg = std::move(p.message);
  } else {
    app.preview = Ticket{};
  }
  if (app.cfg.ModelSet && modelOf(app.cfg.Brand) == Model::Sira) {
    setText(app.lblText2Count, msg);
    if (app.lblText2Count) InvalidateRect(app.lblText2Count, nullptr, TRUE);
    msg.clear();
  }
  setText(app.lblPreview, msg);
  if (app.hwndMain) {
    // The picture's shadow reaches past the area on the right and at the
    // bottom; it must go and come with the picture.
    RECT area = app.toView(app.previewRect);
    area.right += app.px(kPreviewShadow);
    area.bottom += app.px(kPreviewShadow);
    InvalidateRect(app.hwndMain, &area, FALSE);
  }
}

std::wstring utf16z(std::initializer_list<std::string> parts) {
  std::wstring out;
  for (const auto& p : parts) {
    out += u16(p);
    out += L'\0';
  }
  out += L'\0';
  return out;
}

void browseLogo(App& app) {
  if (const std::optional<std::string> path = chooseFile(app, FileDialog::Logo)) setLogo(app, *path);
}

void setLogo(App& app, const std::string& path) {
  setText(app.item(idLogo), path);
  readUI(app);
  refresh(app);
}

void clearLogo(App& app) { setLogo(app, ""); }

}  // namespace qv
