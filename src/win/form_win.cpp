// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
// clang-format on

#include <algorithm>
#include <vector>

#include "base/scoped_value.h"
#include "base/wintext.h"
#include "layout/preview.h"
#include "text/words.h"
#include "win/controls.h"
#include "win/design.h"
#include "win/form.h"
#include "win/paint.h"

namespace qv {

namespace {

std::int64_t clampI(std::int64_t v, std::int64_t lo, std::int64_t hi) { return std::clamp(v, lo, hi); }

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

void writeLine(const App& app, int row, const Line& line) {
  const int b = lineBase(row);
  setTextOf(app, b, line.Text);
  setTextOf(app, b + 1, line.Font);
  setTextOf(app, b + 2, fmtPt(line.Pt));
  chkSet(app, b + 3, line.Bold);
  chkSet(app, b + 4, line.Italic);
  cbSet(app, b + 5, clampI(line.Align, 0, 2));
  if (row < 4) cbSet(app, b + 6, line.Top ? 0 : 1);
}

Line readLine(const App& app, int row, const Line& old) {
  const int b = lineBase(row);
  Line l = old;
  l.Text = textOf(app, b);
  if (std::string font(trimSpace(textOf(app, b + 1))); !font.empty()) l.Font = font;
  if (auto pt = parsePt(textOf(app, b + 2))) l.Pt = *pt;
  l.Bold = chkGet(app, b + 3);
  l.Italic = chkGet(app, b + 4);
  l.Align = clampI(cbGet(app, b + 5), 0, 2);
  if (row < 4) l.Top = cbGet(app, b + 6) == 0;
  return l;
}

void writeUI(App& app) {
  const ScopedValue loading(app.loading, true);
  const Config& c = app.cfg;
  cbSet(app, idConn, linkItem(c.ConnType));
  setTextOf(app, idHost, c.Host);
  setTextOf(app, idPort, std::to_string(c.Port));
  cbSet(app, idPaper, c.Paper == 384 ? 1 : 0);
  cbSet(app, idMode, itemOf(c.Mode, PrintKind::Text));
  setTextOf(app, idLogo, c.Logo);
  cbSet(app, idLogoWidth, clampI((c.LogoWidth - 20) / 10, 0, 8));
  cbSet(app, idLogoAlign, clampI(c.LogoAlign, 0, 2));
  for (size_t i = 0; i < c.Lines.size() && i < 4; ++i) writeLine(app, static_cast<int>(i), c.Lines[i]);
  writeLine(app, 4, c.Label);
  setTextOf(app, idStart, c.Start);
  cbSet(app, idNumW, c.NumW - 1);
  cbSet(app, idNumH, c.NumH - 1);
  setTextOf(app, idQR, c.QR);
  cbSet(app, idQRSize, clampI(c.QRSize, 2, 12) - 2);
  cbSet(app, idQRAlign, clampI(c.QRAlign, 0, 2));
  cbSet(app, idQRPos, itemOf(c.QRPos, QRPlace::Top));
  cbSet(app, idNumMethod, itemOf(c.NumMethod, NumberSize::Printer));
  cbSet(app, idBackMM, clampI(c.BackMM / 2, 0, 15));
  cbSet(app, idBackCmd, itemOf(c.BackCmd, PullBack::EscE));
  cbSet(app, idDateMode, itemOf(c.DateMode, DateShown::TimeAndDate));
  chkSet(app, idSep, c.Sep);
  setTextOf(app, idSepLen, std::to_string(c.SepLen));
  chkSet(app, idAutoDaily, c.AutoDaily);
  cbSet(app, idKind, itemOf(c.Kind, Encoding::Plain));
  cbSet(app, idModel, modelItemOf(c.ModelSet, c.Brand));
  cbSet(app, idCopies, clampI(c.Copies, 1, 2) - 1);
  setTextOf(app, idText2, c.Text2);
  setTextOf(app, idQueueIP, c.QueueIP);
  layoutModel(app);
}

void readUI(App& app) {
  Config& c = app.cfg;
  c.ConnType = linkAt(cbGet(app, idConn));
  if (std::string p = cbText(app, idPrinter); !p.empty()) c.Printer = p;
  c.Host = trimSpace(textOf(app, idHost));
  if (auto port = parseWhole(textOf(app, idPort)); port && *port > 0) c.Port = *port;
  c.Paper = cbGet(app, idPaper) == 1 ? 384 : 576;
  c.Mode = choiceAt(cbGet(app, idMode), PrintKind::Text);
  c.Logo = textOf(app, idLogo);
  c.LogoWidth = 20 + 10 * clampI(cbGet(app, idLogoWidth), 0, 8);
  c.LogoAlign = clampI(cbGet(app, idLogoAlign), 0, 2);
  for (size_t i = 0; i < c.Lines.size() && i < 4; ++i) c.Lines[i] = readLine(app, static_cast<int>(i), c.Lines[i]);
  c.Label = readLine(app, 4, c.Label);
  c.Label.Top = true;
  c.Start = trimSpace(textOf(app, idStart));
  c.NumW = 1 + clampI(cbGet(app, idNumW), 0, 7);
  c.NumH = 1 + clampI(cbGet(app, idNumH), 0, 7);
  c.QR = textOf(app, idQR);
  c.QRSize = 2 + clampI(cbGet(app, idQRSize), 0, 10);
  c.QRAlign = clampI(cbGet(app, idQRAlign), 0, 2);
  c.QRPos = choiceAt(cbGet(app, idQRPos), QRPlace::Top);
  c.NumMethod = choiceAt(cbGet(app, idNumMethod), NumberSize::Printer);
  c.BackMM = 2 * clampI(cbGet(app, idBackMM), 0, 15);
  c.BackCmd = choiceAt(cbGet(app, idBackCmd), PullBack::EscE);
  c.DateMode = choiceAt(cbGet(app, idDateMode), DateShown::TimeAndDate);
  c.Sep = chkGet(app, idSep);
  if (auto len = parseWhole(textOf(app, idSepLen)); len && *len >= 5) c.SepLen = *len;
  c.AutoDaily = chkGet(app, idAutoDaily);
  c.Kind = choiceAt(cbGet(app, idKind), Encoding::Plain);
  if (const std::optional<Model> m = modelAtItem(cbGet(app, idModel))) {
    c.Brand = *m;
    c.ModelSet = true;
  }
  c.Copies = 1 + clampI(cbGet(app, idCopies), 0, 1);
  c.Text2 = textOf(app, idText2);
  if (std::string ip(trimSpace(textOf(app, idQueueIP))); !ip.empty()) c.QueueIP = ip;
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
