// The real main window, created in this process and driven with the messages
// its controls would send.
#include <gtest/gtest.h>
#include <windows.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "base/wintext.h"
#include "win/app.h"
#include "win/controls.h"
#include "win/form.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::tempPath;
using wintest::Window;

// ---------------------------------------------------------------------------
// Start-up

TEST_F(Window, StartsFixedSizeWithItsTitleClassAndTimer) {
  start();
  HWND w = app->hwndMain;
  RECT client;
  GetClientRect(w, &client);
  // 1200 × 872 is the client size at scale 1; the 144 DPI test below expects exactly 1.5 times
  // both figures (1800 × 1308).
  EXPECT_EQ(client.right, 1200);
  EXPECT_EQ(client.bottom, 872);
  const LONG style = GetWindowLongW(w, GWL_STYLE);
  // Every bit of kWindowStyle must be set, and other bits may be too; the resize frame and the
  // maximize box must be absent, which keeps the size fixed.
  EXPECT_EQ(style & static_cast<LONG>(kWindowStyle), static_cast<LONG>(kWindowStyle));
  EXPECT_FALSE(style & (WS_THICKFRAME | WS_MAXIMIZEBOX));

  wchar_t buf[128] = {};
  GetWindowTextW(w, buf, 128);
  // The title is read as wide text and turned back into UTF-8 by fromWide, so the expected value
  // can be written as a UTF-8 literal.
  EXPECT_EQ(fromWide(buf), "Phần mềm in số thứ tự Tavik – Cài đặt & nạp mẫu phiếu");
  GetClassNameW(w, buf, 128);
  EXPECT_EQ(std::wstring(buf), L"QuorvanWnd");

  // KillTimer returns nonzero only when the timer exists, so the tests use it as a probe. It also
  // stops the timer, so each probe can be made only once before the timer is started again.
  EXPECT_TRUE(KillTimer(w, kTimerTick)) << "the 30-second timer runs from start-up";
  EXPECT_FALSE(KillTimer(w, kTimerDebounce)) << "filling the form starts no debounce";
  EXPECT_FALSE(app->loading);
}

// A 2560 × 1600 work area holds the window at 144 DPI.
constexpr RECT kLargeWorkArea{0, 0, 2560, 1600};

TEST_F(Window, ScalesEverythingAt144Dpi) {
  // start takes the scale and the work area; this work area is large enough for the window scaled
  // by 1.5.
  start(1.5, kLargeWorkArea);
  RECT client;
  GetClientRect(app->hwndMain, &client);
  EXPECT_EQ(client.right, 1800);
  EXPECT_EQ(client.bottom, 1308);
  EXPECT_EQ(app->scale, 1.5);

  LOGFONTW lf{};
  GetObjectW(app->fontNormal.get(), sizeof lf, &lf);
  EXPECT_EQ(lf.lfHeight, -23);  // 15 × 1.5 = 22.5, rounded up
  EXPECT_EQ(fromWide(lf.lfFaceName), "Segoe UI");
  EXPECT_EQ(lf.lfQuality, ANTIALIASED_QUALITY);

  RECT r;
  GetWindowRect(h(idModel), &r);
  // MapWindowPoints turns the control's screen rectangle into client coordinates of the main
  // window. Passing the RECT as two POINTs maps both corners in one call.
  MapWindowPoints(HWND_DESKTOP, app->hwndMain, reinterpret_cast<POINT*>(&r), 2);
  EXPECT_EQ(r.left, 177);   // 118 × 1.5
  EXPECT_EQ(r.top, 159);    // 106 × 1.5
  EXPECT_EQ(r.right, 552);  // (118 + 250) × 1.5
  // The preview rectangle scales too: 1314 and 1278 are 876 and 852 times 1.5.
  EXPECT_EQ(app->previewRect.left, 1314);
  EXPECT_EQ(app->previewRect.bottom, 1278);
}

TEST_F(Window, IconGroupOneHoldsSevenSizesIn32BitColour) {
  HMODULE self = GetModuleHandleW(nullptr);
  // Icon group resource 1 is looked up in the test executable itself, through the module handle of
  // the running process.
  HRSRC group = FindResourceW(self, MAKEINTRESOURCEW(1), RT_GROUP_ICON);
  ASSERT_NE(group, nullptr);
  const auto* dir = static_cast<const BYTE*>(LockResource(LoadResource(self, group)));
  ASSERT_NE(dir, nullptr);
  // A group icon directory starts with three WORDs (reserved, type, count), so the count sits at
  // byte offset 4. The 14-byte GRPICONDIRENTRY records follow from offset 6.
  const WORD count = *reinterpret_cast<const WORD*>(dir + 4);
  std::vector<int> sizes;
  for (WORD i = 0; i < count; ++i) {
    const BYTE* e = dir + 6 + 14 * i;  // GRPICONDIRENTRY
    // The width byte holds at most 255, and 0 stands for 256 pixels.
    sizes.push_back(e[0] == 0 ? 256 : e[0]);
    // Byte offset 6 of an entry is the WORD bit count, which must be 32 for every size.
    EXPECT_EQ(*reinterpret_cast<const WORD*>(e + 6), 32) << "bits per pixel of entry " << i;
  }
  EXPECT_EQ(sizes, (std::vector<int>{16, 24, 32, 48, 64, 128, 256}));

  for (int s : sizes) {
    // Each listed size is loaded on its own, and the colour bitmap's width must equal the size
    // that was asked for.
    HICON icon = static_cast<HICON>(LoadImageW(self, MAKEINTRESOURCEW(1), IMAGE_ICON, s, s, LR_DEFAULTCOLOR));
    ASSERT_NE(icon, nullptr) << s;
    ICONINFO info{};
    ASSERT_TRUE(GetIconInfo(icon, &info));
    BITMAP bm{};
    GetObjectW(info.hbmColor, sizeof bm, &bm);
    EXPECT_EQ(bm.bmWidth, s);
    // GetIconInfo creates copies of the colour and mask bitmaps, and the caller owns them, so both
    // are deleted before the icon is destroyed.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    DestroyIcon(icon);
  }

  start();
  EXPECT_TRUE(app->iconLarge) << "the window takes the program's own icon";
}

// ---------------------------------------------------------------------------
// Layout for the model, link and print kind

const char* const kHint = "⬆  Hãy chọn MODEL máy in trước – phần cấu hình sẽ hiện theo đúng tính năng của model đó.";

// The fixture describes the controls expected on screen for a model state as (control, y) pairs,
// with y as at() reports it. It then checks that list against every control in app->controls.
class Layout : public Window {
 protected:
  // Every listed control is shown at its y; every control not listed is hidden.
  void expectExactly(const std::vector<std::pair<HWND, int>>& visible) {
    // The set of listed handles lets the second loop find the controls that were not listed.
    std::set<HWND> listed;
    for (auto [c, y] : visible) {
      ASSERT_NE(c, nullptr);
      listed.insert(c);
      // The control's text and ID are printed because a bare HWND does not tell which control
      // failed.
      EXPECT_TRUE(shown(c)) << getText(c) << " id " << GetDlgCtrlID(c);
      EXPECT_EQ(at(c).y, y) << getText(c) << " id " << GetDlgCtrlID(c);
    }
    // The loop runs over all controls, so a control added to the form but not to these lists fails
    // every test that calls expectExactly until it is listed or hidden.
    for (HWND c : app->controls)
      if (!listed.count(c)) {
        EXPECT_FALSE(shown(c)) << "should be hidden: '" << getText(c) << "' id " << GetDlgCtrlID(c);
      }
  }
  // Section one has its header at 76, the model, link and paper row at 106, and the preview label
  // at 812. The second row at 142 depends on the link: host and port for the LAN link, the queue
  // list and refresh button for the print queue.
  std::vector<std::pair<HWND, int>> section1(bool lan) {
    std::vector<std::pair<HWND, int>> v = {
        {app->headers[0], 76}, {byCaption("Model"), 106}, {h(idModel), 106}, {byCaption("Kết nối"), 106},
        {h(idConn), 106},      {byCaption("Khổ"), 106},   {h(idPaper), 106}, {app->lblPreview, 812},
    };
    if (lan)
      v.insert(v.end(), {{app->lblHost, 142}, {h(idHost), 142}, {app->lblPort, 142}, {h(idPort), 142}});
    else
      v.insert(v.end(), {{app->lblPrinter, 142}, {h(idPrinter), 142}, {h(idRefresh), 141}});
    return v;
  }
  // The line editor: captions and five rows, starting at `top` (294 or 258).
  void lineEditor(std::vector<std::pair<HWND, int>>& v, int top) {
    for (const char* c : {"Nội dung", "Phông chữ", "Cỡ (pt)", "Đậm", "Nghiêng", "Căn lề"})
      v.push_back({byCaption(c), top});
    // The "Vị trí" column caption is the one held in mutedSet. The other control with that text is
    // the QR position label, which qrPosLabel finds.
    for (HWND c : app->mutedSet)
      if (getText(c) == "Vị trí") v.push_back({c, top});
    for (int r = 0; r <= 4; ++r) {
      // Rows are 36 apart under a 20-unit caption band, and the label row gets 4 more. With top
      // 294, rows 1 to 4 sit at 314, 350, 386 and 422, and the label row at 294 + 20 + 144 + 4 =
      // 462.
      const int y = top + 20 + 36 * r + (r == 4 ? 4 : 0);
      v.push_back({byCaption(r < 4 ? "Dòng " + std::to_string(r + 1) : "Tiêu đề trên số"), y});
      // Each line row has seven controls from lineBase(r) up, and the label row has six. The label
      // row therefore has no +6 position box, as WriteUIShowsPointSizesAndPositions also checks.
      for (int k = 0; k <= (r < 4 ? 6 : 5); ++k) v.push_back({h(lineBase(r) + k), y});
    }
  }
  HWND headerAt(size_t i) { return app->headers.at(i); }
  // "Vị trí" is both a column caption and the QR position label.
  HWND qrPosLabel() {
    // Returns the first matching control outside mutedSet, or nullptr. A nullptr in a visible list
    // fails the ASSERT_NE in expectExactly.
    for (HWND c : app->controls)
      if (getText(c) == "Vị trí" && !app->mutedSet.count(c)) return c;
    return nullptr;
  }
};

TEST_F(Layout, NoModelChosenShowsOnlySectionOneTheHintAndTheCaption) {
  start();
  Config c = defaultConfig();
  // With ModelSet false, the model box shows the placeholder at index 0 whatever Brand holds.
  c.ModelSet = false;
  fill(c);
  EXPECT_EQ(cbGet(*app, idModel), 0);
  EXPECT_EQ(cbText(*app, idModel), "— Chọn model máy in —");
  auto v = section1(false);
  v.push_back({byCaption(kHint), 200});
  expectExactly(v);
  // While no model is chosen, the test print and upload buttons are disabled as well as hidden.
  EXPECT_FALSE(enabled(h(idTestTicket)));
  EXPECT_FALSE(enabled(h(idUpload)));
}

TEST_F(Layout, ModelPeloImageKind) {
  start();
  // Index 0 of the model box is the placeholder, so indexes 1, 2 and 3 pick Pelo, Sira and Tuvo.
  choose(idModel, 1);
  auto v = section1(false);
  v.insert(v.end(), {{headerAt(1), 188},
                     {byCaption("Kiểu in"), 218},
                     {h(idMode), 218},
                     {byCaption("Logo"), 254},
                     {h(idLogo), 254},
                     {h(idLogoBrowse), 253},
                     {h(idLogoClear), 253},
                     {byCaption("Rộng"), 254},
                     {h(idLogoWidth), 254},
                     {h(idLogoAlign), 254}});
  // In Pelo the line editor starts at 294, below the print-kind row at 218 and the logo row at
  // 254.
  lineEditor(v, 294);
  v.insert(v.end(), {{headerAt(2), 508},
                     {byCaption("Số bắt đầu"), 538},
                     {h(idStart), 538},
                     {byCaption("Cỡ số   Rộng ×"), 538},
                     {h(idNumW), 538},
                     {byCaption("Cao ×"), 538},
                     {h(idNumH), 538},
                     {byCaption("Cách phóng"), 538},
                     {h(idNumMethod), 538},
                     {byCaption("Kéo lùi giấy"), 574},
                     {h(idBackMM), 574},
                     {h(idBackCmd), 574},
                     {byCaption("← bù khoảng trống máy in tự thêm trên số (nếu máy hỗ trợ)."), 580},
                     {byCaption("Mã QR"), 610},
                     {h(idQR), 610},
                     {byCaption("Cỡ"), 610},
                     {h(idQRSize), 610},
                     {byCaption("Căn"), 610},
                     {h(idQRAlign), 610},
                     {qrPosLabel(), 610},
                     {h(idQRPos), 610},
                     {byCaption("Ngày giờ"), 646},
                     {h(idDateMode), 646},
                     {h(idSep), 646},
                     {byCaption("dài"), 646},
                     {h(idSepLen), 646},
                     {byCaption("(chế độ chữ)"), 646},
                     {h(idAutoDaily), 682},
                     {h(idTestTicket), 760},
                     {h(idUpload), 760},
                     {app->lblStatus, 822}});
  expectExactly(v);
  // The auto-daily check box is 370 wide here but 600 in Sira and Tuvo, so its width changes with
  // the model as well as its y.
  EXPECT_EQ(at(h(idAutoDaily)).w, 370);
  EXPECT_TRUE(enabled(h(idTestTicket)));
  EXPECT_TRUE(enabled(h(idUpload)));
  EXPECT_EQ(getText(app->lblStatus), "Sẵn sàng.");
}

TEST_F(Layout, ModelPeloPrinterTextShowsEncodingRowAndDisablesImageOnlyControls) {
  start();
  choose(idModel, 1);
  choose(idMode, 1);
  for (HWND c : {app->lblEncoding, h(idKind), h(idEncodingTest)}) {
    EXPECT_TRUE(shown(c)) << getText(c);
    // Both the label and the box sit at 718, and the button one unit higher, as the other buttons
    // do.
    EXPECT_EQ(at(c).y, c == h(idEncodingTest) ? 717 : 718);
  }
  // These controls serve only the image kind: the logo controls other than the path box, the QR
  // size, alignment and position boxes, and in every row the +1 font box and the +4 box.
  std::vector<int> off = {idLogoBrowse, idLogoClear, idLogoWidth, idLogoAlign, idQRSize, idQRAlign, idQRPos};
  for (int r = 0; r <= 4; ++r) off.insert(off.end(), {lineBase(r) + 1, lineBase(r) + 4});
  for (int id : off) EXPECT_FALSE(enabled(h(id))) << id;
  // The path boxes, the text, point-size and +3 boxes, the label row's alignment box and both
  // action buttons stay usable in the printer-text kind.
  for (int id : {idQR, idLogo, lineBase(0), lineBase(0) + 2, lineBase(0) + 3, lineBase(4) + 5, idTestTicket, idUpload})
    EXPECT_TRUE(enabled(h(id))) << id;

  choose(idMode, 0);  // back to the image kind
  for (HWND c : {app->lblEncoding, h(idKind), h(idEncodingTest)}) EXPECT_FALSE(shown(c)) << getText(c);
  // Going back to the image kind re-enables every control that was disabled, so the disabling does
  // not stick.
  for (int id : off) EXPECT_TRUE(enabled(h(id))) << id;
}

TEST_F(Layout, ModelSira) {
  start();
  choose(idModel, 1);
  choose(idMode, 1);  // the printer-text kind must not follow into Model Sira
  choose(idModel, 2);
  auto v = section1(false);
  v.insert(v.end(), {{headerAt(1), 188},
                     {byCaption("Văn bản"), 218},
                     {h(idText2), 218},
                     {app->lblText2Count, 218},
                     {app->lblEncoding, 254},
                     {h(idKind), 254},
                     {app->lblText2Hint, 290},
                     {headerAt(3), 340},
                     {byCaption("Số bắt đầu"), 370},
                     {h(idStart), 370},
                     {byCaption("Bản in"), 370},
                     {h(idCopies), 370},
                     {byCaption("IP"), 370},
                     {h(idQueueIP), 370},
                     {byCaption("(ô IP trong công cụ hãng, mặc định 0.0.0.0)"), 376},
                     {h(idAutoDaily), 406},
                     {h(idTestTicket), 456},
                     {h(idUpload), 456},
                     {h(idQueueOff), 456},
                     {app->lblStatus, 520}});
  expectExactly(v);
  EXPECT_EQ(getText(headerAt(3)), "3   SỐ THỨ TỰ  &  BẢN IN");
  EXPECT_EQ(at(h(idAutoDaily)).w, 600);
  EXPECT_EQ(at(byCaption("Bản in")).x, 214);
  EXPECT_EQ(at(h(idCopies)).x, 266);
  EXPECT_EQ(at(h(idQueueOff)).x, 608);
  // These include a line row's font box and the label row's +4 box, which are hidden in Sira. They
  // must still be enabled, so the disabling from Pelo's text kind was undone and not just hidden.
  for (int id : {idLogoBrowse, idLogoClear, idLogoWidth, idLogoAlign, idQRSize, idQRAlign, idQRPos, lineBase(2) + 1,
                 lineBase(4) + 4})
    EXPECT_TRUE(enabled(h(id))) << id;
}

TEST_F(Layout, ModelTuvoStandsThirtySixUnitsHigher) {
  start();
  choose(idModel, 3);
  auto v = section1(false);
  // Tuvo has no print-kind row, so the logo row takes y 218 and everything below moves up 36. The
  // line editor starts at 258 instead of 294, and the section-two header sits at 472 instead of
  // 508.
  v.insert(v.end(), {{headerAt(1), 188},
                     {byCaption("Logo"), 218},
                     {h(idLogo), 218},
                     {h(idLogoBrowse), 217},
                     {h(idLogoClear), 217},
                     {byCaption("Rộng"), 218},
                     {h(idLogoWidth), 218},
                     {h(idLogoAlign), 218}});
  lineEditor(v, 258);
  v.insert(v.end(), {{headerAt(2), 472},
                     {byCaption("Số bắt đầu"), 502},
                     {h(idStart), 502},
                     {byCaption("Cỡ số   Rộng ×"), 502},
                     {h(idNumW), 502},
                     {byCaption("Cao ×"), 502},
                     {h(idNumH), 502},
                     {byCaption("Bản in"), 502},
                     {h(idCopies), 502},
                     {byCaption("Mã QR"), 538},
                     {h(idQR), 538},
                     {byCaption("Cỡ"), 538},
                     {h(idQRSize), 538},
                     {byCaption("Căn"), 538},
                     {h(idQRAlign), 538},
                     {qrPosLabel(), 538},
                     {h(idQRPos), 538},
                     {byCaption("Ngày giờ"), 574},
                     {h(idDateMode), 574},
                     {h(idSep), 574},
                     {byCaption("Model Tuvo: máy in tự in ngày (không có giờ)."), 580},
                     {h(idAutoDaily), 610},
                     {h(idTestTicket), 656},
                     {h(idUpload), 656},
                     {h(idQueueOff), 656},
                     {app->lblStatus, 720}});
  expectExactly(v);
  EXPECT_EQ(at(byCaption("Bản in")).x, 500);
  EXPECT_EQ(at(h(idCopies)).x, 552);
  EXPECT_EQ(at(h(idCopies)).w, 56);
  EXPECT_EQ(at(h(idAutoDaily)).w, 600);
  // Boxes that move up keep x and w and close to their field's height (the
  // window's own rectangle of a box is its closed field, so the layout is
  // asked); the line editor's boxes keep their list's height.
  EXPECT_EQ(layoutRect(*app, h(idLogoWidth), kModelTuvo), (lrect{646, 218, 74, 28}));
  EXPECT_EQ(layoutRect(*app, h(idQRPos), kModelTuvo), (lrect{656, 538, 184, 28}));
  EXPECT_EQ(layoutRect(*app, h(idQRPos), kModelPelo), (lrect{656, 610, 184, 320}));
  EXPECT_EQ(layoutRect(*app, h(lineBase(0) + 1), kModelTuvo), (lrect{374, 278, 150, 320}));
}

// Every control's rectangle, mask, text, tip and items for each model state,
// against the recorded table (QUORVAN_UPDATE_GOLDEN=1 writes it anew): the
// table the form is built from can be rewritten without moving a control.
TEST_F(Layout, EveryControlKeepsItsRecordedPlace) {
  start();
  std::ostringstream got;
  // Each model state gets its own block in the output, headed by "model m", so a difference shows
  // which state moved.
  for (int m : {kNoModel, kModelPelo, kModelSira, kModelTuvo}) {
    got << "model " << m << "\n";
    for (HWND c : app->controls) {
      const lrect r = layoutRect(*app, c, m);
      // Each control gives one line with its ID, layout rectangle for that model, mask, text and
      // tooltip. A change in any of these breaks the comparison.
      got << GetDlgCtrlID(c) << " " << r.x << " " << r.y << " " << r.w << " " << r.h << " mask " << app->masks[c]
          << " '" << getText(c) << "' tip '" << tooltipOf(*app, c) << "'";
      // Only controls that answer CB_GETCOUNT with a positive count have their items written.
      // Other controls answer zero or an error value, and an empty list writes nothing.
      if (const auto n = SendMessageW(c, CB_GETCOUNT, 0, 0); n > 0) {
        std::vector<wchar_t> buf;
        for (WPARAM i = 0; i < static_cast<WPARAM>(n); ++i) {
          // CB_GETLBTEXTLEN leaves out the terminating null, hence the extra wide character.
          buf.assign(static_cast<size_t>(SendMessageW(c, CB_GETLBTEXTLEN, i, 0)) + 1, L'\0');
          SendMessageW(c, CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf.data()));
          got << (i == 0 ? " [" : "|") << fromWide(buf.data());
        }
        got << "]";
      }
      got << "\n";
    }
  }
  // QUORVAN_TEST_DATA is a string literal, and adjacent literals join into one path.
  const std::string file = QUORVAN_TEST_DATA "/win/layout.txt";
  // Any value of the variable, even "0" or an empty one, counts, because only the presence of the
  // variable is tested.
  if (std::getenv("QUORVAN_UPDATE_GOLDEN")) {
    // The file is written and read in binary so that line endings match on both sides.
    std::ofstream(file, std::ios::binary) << got.str();
    // The recording run is skipped rather than passed, because nothing was compared.
    GTEST_SKIP() << "recorded " << file;
  }
  std::ifstream in(file, std::ios::binary);
  ASSERT_TRUE(in) << file;
  std::stringstream want;
  want << in.rdbuf();
  std::istringstream a(got.str()), b(want.str());
  std::string la, lb;
  // The loop follows the recorded lines, so a failure names the first line that differs or is
  // missing. The check after the loop catches output that runs longer than the record.
  for (int n = 1; std::getline(b, lb); ++n) {
    ASSERT_TRUE(std::getline(a, la)) << "line " << n << " missing: " << lb;
    ASSERT_EQ(la, lb) << "line " << n;
  }
  EXPECT_FALSE(std::getline(a, la)) << "more controls than recorded: " << la;
}

TEST_F(Layout, LanLinkShowsAddressRowInEveryModelState) {
  start();
  // Model state 0 is included: the address row must appear even while only the placeholder is
  // chosen.
  for (int m : {0, 1, 2, 3}) {
    choose(idModel, m);
    choose(idConn, 1);
    for (HWND c : {app->lblHost, h(idHost), app->lblPort, h(idPort)}) {
      EXPECT_TRUE(shown(c)) << "model " << m;
      EXPECT_EQ(at(c).y, 142);
    }
    for (HWND c : {app->lblPrinter, h(idPrinter), h(idRefresh)}) EXPECT_FALSE(shown(c)) << "model " << m;
    // Going back to the print queue swaps the rows again, whatever the model.
    choose(idConn, 0);
    EXPECT_TRUE(shown(h(idPrinter)));
    EXPECT_FALSE(shown(h(idHost)));
  }
}

TEST_F(Layout, ChoosingThePlaceholderAgainReturnsToTheFirstStateAndKeepsTheModel) {
  start();
  choose(idModel, 3);
  EXPECT_TRUE(app->cfg.ModelSet);
  EXPECT_EQ(app->cfg.Brand, Model::Tuvo);
  // Choosing the placeholder hides everything past section one, but the earlier choice stays in
  // cfg.
  choose(idModel, 0);
  auto v = section1(false);
  v.push_back({byCaption(kHint), 200});
  expectExactly(v);
  EXPECT_FALSE(enabled(h(idUpload)));
  EXPECT_TRUE(app->cfg.ModelSet);
  EXPECT_EQ(app->cfg.Brand, Model::Tuvo);
}

TEST_F(Layout, QueueOffOnlyForSiraAndTuvoEncodingTestOnlyForPelo) {
  start();
  struct Case {
    int model, mode;
    bool queueOff, encodingTest;
  };
  // Each case is {model index, print-kind index, queue-off shown, encoding test shown}. The cases
  // cover all eight combinations, including the placeholder.
  const Case cases[] = {{0, 0, false, false}, {0, 1, false, false}, {1, 0, false, false}, {1, 1, false, true},
                        {2, 0, true, false},  {2, 1, true, false},  {3, 0, true, false},  {3, 1, true, false}};
  for (const auto& c : cases) {
    choose(idModel, c.model);
    choose(idMode, c.mode);
    EXPECT_EQ(shown(h(idQueueOff)), c.queueOff) << c.model << "/" << c.mode;
    EXPECT_EQ(shown(h(idEncodingTest)), c.encodingTest) << c.model << "/" << c.mode;
  }
}

// ---------------------------------------------------------------------------
// Form ↔ settings

Config unusual() {
  // Many fields are set to edge values: padded texts that must keep their spaces, a fractional
  // point size, an empty line text, a start number with leading zeros, and enum values unlike the
  // first item.
  Config c = defaultConfig();
  c.ConnType = Link::Tcp;
  c.Host = "10.0.0.7";
  c.Port = 9101;
  c.Paper = 384;
  c.Mode = PrintKind::Text;
  c.Logo = "  C:\\logo.png ";
  c.LogoWidth = 70;
  c.LogoAlign = 2;
  c.Lines[0] = Line{" Quầy số 5 ", "Tahoma", 10.5, false, true, 0, false};
  c.Lines[3] = Line{"", "Courier New", 72, true, true, 2, true};
  c.Label = Line{"MỜI", "Georgia", 24, false, true, 2, true};
  c.Start = "0042";
  c.NumW = 8;
  c.NumH = 1;
  c.QR = " https://example.vn/q ";
  c.QRSize = 12;
  c.QRAlign = 0;
  c.QRPos = QRPlace::Top;
  c.NumMethod = NumberSize::Factors;
  c.BackMM = 30;
  c.BackCmd = PullBack::EscE;
  c.DateMode = DateShown::Date;
  c.Sep = false;
  c.SepLen = 48;
  c.AutoDaily = false;
  c.Kind = Encoding::Plain;
  c.ModelSet = true;
  c.Brand = Model::Tuvo;
  c.Copies = 2;
  c.Text2 = " Lấy số ";
  c.QueueIP = "192.168.0.9";
  c.LastUpload = "2024-05-05";
  c.TextPos = 3;
  return c;
}

TEST_F(Window, ReadUIGivesBackWhatWriteUIShowed) {
  start();
  const Config want = unusual();
  fill(want);
  Config before = defaultConfig();
  before.LastUpload = want.LastUpload;  // not in the form
  before.TextPos = want.TextPos;
  // cfg starts from defaults, so readUI has to write every field the form holds. Only the two
  // fields outside the form are copied from want.
  app->cfg = before;
  readUI(*app);
  EXPECT_EQ(app->cfg, want);
}

// Every control that edits something has a field of its kind, and a list's
// field covers exactly the items the list shows; only the print-queue list,
// filled from the system, has none.
TEST(ControlTable, EveryEditingControlHasAFieldThatFitsIt) {
  for (const ControlRow& row : controlRows()) {
    // The controls that edit a value are text, number, read-only, list, editable and check boxes.
    // Buttons and captions must have no field.
    const bool edits = row.kind == Kind::textBox || row.kind == Kind::numberBox || row.kind == Kind::readOnlyBox ||
                       row.kind == Kind::listBox || row.kind == Kind::editableBox || row.kind == Kind::checkBox;
    if (!edits || row.id == idPrinter) {
      EXPECT_FALSE(row.field) << "id " << row.id;
      continue;
    }
    ASSERT_TRUE(row.field) << "id " << row.id;
    // A list box holds an item index, a check box a tick, and every other editing kind holds text.
    const Holds holds = row.kind == Kind::listBox    ? Holds::Item
                        : row.kind == Kind::checkBox ? Holds::Tick
                                                     : Holds::Text;
    EXPECT_EQ(row.field.holds, holds) << "id " << row.id;
    if (holds == Holds::Item) {
      // The field's item count must equal the list's own item count, so the items and the field
      // cannot drift apart.
      EXPECT_EQ(row.field.items, static_cast<int>(row.items.size())) << "id " << row.id;
    }
  }
}

TEST_F(Window, WriteUIShowsPointSizesAndPositions) {
  start();
  fill(unusual());
  EXPECT_EQ(getText(h(lineBase(0) + 2)), "10.5");
  EXPECT_EQ(getText(h(lineBase(3) + 2)), "72");
  EXPECT_EQ(getText(h(lineBase(0) + 1)), "Tahoma");
  // Row 1 shows "Dưới" because unusual() sets Lines[0].Top false. Row 2, which unusual() leaves
  // untouched, shows "Trên".
  EXPECT_EQ(cbText(*app, lineBase(0) + 6), "Dưới");
  EXPECT_EQ(cbText(*app, lineBase(1) + 6), "Trên");
  EXPECT_EQ(getText(h(idPort)), "9101");
  EXPECT_EQ(cbText(*app, idModel), "Model Tuvo");
  EXPECT_EQ(h(lineBase(4) + 6), nullptr) << "the label row has no position box";
}

// Values the form shows through a clamped or mapped index, and what the next
// readUI stores.
TEST_F(Window, IndexMappingsAndClamps) {
  start();
  struct Case {
    const char* what;
    std::function<void(Config&)> set;
    int id;
    int index;
    std::function<std::string(const Config&)> get;
    std::string stored;
  };
  // The value is cast to int64 first, so enums and ints both print as plain numbers.
  auto i = [](auto v) { return std::to_string(static_cast<std::int64_t>(v)); };
  const Case cases[] = {
      {"logoWidth 55", [](Config& c) { c.LogoWidth = 55; }, idLogoWidth, 3,
       [&](const Config& c) { return i(c.LogoWidth); }, "50"},
      {"logoWidth 10", [](Config& c) { c.LogoWidth = 10; }, idLogoWidth, 0,
       [&](const Config& c) { return i(c.LogoWidth); }, "20"},
      {"logoWidth 15", [](Config& c) { c.LogoWidth = 15; }, idLogoWidth, 0,
       [&](const Config& c) { return i(c.LogoWidth); }, "20"},
      {"logoWidth 100", [](Config& c) { c.LogoWidth = 100; }, idLogoWidth, 8,
       [&](const Config& c) { return i(c.LogoWidth); }, "100"},
      {"backMM 5", [](Config& c) { c.BackMM = 5; }, idBackMM, 2, [&](const Config& c) { return i(c.BackMM); }, "4"},
      {"backMM 30", [](Config& c) { c.BackMM = 30; }, idBackMM, 15, [&](const Config& c) { return i(c.BackMM); }, "30"},
      {"backMM -3", [](Config& c) { c.BackMM = -3; }, idBackMM, 0, [&](const Config& c) { return i(c.BackMM); }, "0"},
      {"qrSize 1", [](Config& c) { c.QRSize = 1; }, idQRSize, 0, [&](const Config& c) { return i(c.QRSize); }, "2"},
      {"qrSize 13", [](Config& c) { c.QRSize = 13; }, idQRSize, 10, [&](const Config& c) { return i(c.QRSize); }, "12"},
      {"numW 9 (no selection)", [](Config& c) { c.NumW = 9; }, idNumW, -1, [&](const Config& c) { return i(c.NumW); },
       "1"},
      {"numH 0 (no selection)", [](Config& c) { c.NumH = 0; }, idNumH, -1, [&](const Config& c) { return i(c.NumH); },
       "1"},
      {"copies 3", [](Config& c) { c.Copies = 3; }, idCopies, 1, [&](const Config& c) { return i(c.Copies); }, "2"},
      {"paper 500", [](Config& c) { c.Paper = 500; }, idPaper, 0, [&](const Config& c) { return i(c.Paper); }, "576"},
      {"mode 7", [](Config& c) { c.Mode = PrintKind{7}; }, idMode, 1, [&](const Config& c) { return i(c.Mode); }, "1"},
      {"kind -1", [](Config& c) { c.Kind = Encoding{-1}; }, idKind, 0, [&](const Config& c) { return i(c.Kind); }, "0"},
      // A word other than "tcp" in the file is the print queue.
      {"connType TCP", [](Config& c) { c = configFromText(R"({"connType": "TCP", "modelSet": true})", true); }, idConn,
       0, [](const Config& c) { return std::string(c.ConnType == Link::Tcp ? "tcp" : "spool"); }, "spool"},
      {"align 9", [](Config& c) { c.Lines[1].Align = 9; }, lineBase(1) + 5, 2,
       [&](const Config& c) { return i(c.Lines[1].Align); }, "2"},
      {"brand 7", [](Config& c) { c.Brand = Model{7}; }, idModel, 3, [&](const Config& c) { return i(c.Brand); }, "2"},
  };
  // Each case starts again from defaults with a model set. The first check is on the index the box
  // shows, and the second on what readUI stores from that index.
  for (const auto& c : cases) {
    Config cfg = defaultConfig();
    cfg.ModelSet = true;
    c.set(cfg);
    fill(cfg);
    EXPECT_EQ(cbGet(*app, c.id), c.index) << c.what;
    readUI(*app);
    EXPECT_EQ(c.get(app->cfg), c.stored) << c.what;
  }
}

// Typed values: what is kept, trimmed or refused (the old value stays).
TEST_F(Window, TypedValuesAreTrimmedOrRefused) {
  start();
  struct Case {
    int id;
    std::string typed;
    std::function<std::string(const Config&)> get;
    std::string stored;
  };
  auto pt0 = [](const Config& c) { return fmtPt(c.Lines[0].Pt); };         // default 16
  auto font0 = [](const Config& c) { return c.Lines[0].Font; };            // default Arial
  auto port = [](const Config& c) { return std::to_string(c.Port); };      // default 9100
  auto sepLen = [](const Config& c) { return std::to_string(c.SepLen); };  // default 40
  const Case cases[] = {
      {lineBase(0) + 2, "10,5", pt0, "10.5"},
      {lineBase(0) + 2, "5", pt0, "16"},
      {lineBase(0) + 2, "250", pt0, "16"},
      {lineBase(0) + 2, "abc", pt0, "16"},
      {lineBase(0) + 2, " 200 ", pt0, "200"},
      {lineBase(4) + 2, "6", [](const Config& c) { return fmtPt(c.Label.Pt); }, "6"},
      {lineBase(0) + 1, "", font0, "Arial"},
      {lineBase(0) + 1, "   ", font0, "Arial"},
      {lineBase(0) + 1, " Verdana ", font0, "Verdana"},
      {idPort, "0", port, "9100"},
      {idPort, "-5", port, "9100"},
      {idPort, "90a", port, "9100"},
      {idPort, " 9200 ", port, "9200"},
      {idSepLen, "4", sepLen, "40"},
      {idSepLen, "60", sepLen, "60"},
      {idSepLen, "5", sepLen, "5"},
      {idHost, "  10.0.0.5  ", [](const Config& c) { return c.Host; }, "10.0.0.5"},
      {idHost, "", [](const Config& c) { return c.Host; }, ""},
      {idStart, " 007 ", [](const Config& c) { return c.Start; }, "007"},
      {idQueueIP, "  ", [](const Config& c) { return c.QueueIP; }, "0.0.0.0"},
      {idQueueIP, " 10.1.1.1 ", [](const Config& c) { return c.QueueIP; }, "10.1.1.1"},
      {idLogo, " D:\\a b.png ", [](const Config& c) { return c.Logo; }, " D:\\a b.png "},
      {idQR, "  x  ", [](const Config& c) { return c.QR; }, "  x  "},
      {lineBase(2), "  Chờ  ", [](const Config& c) { return c.Lines[2].Text; }, "  Chờ  "},
      {idText2, " SỐ ", [](const Config& c) { return c.Text2; }, " SỐ "},
  };
  for (const auto& c : cases) {
    // The form is refilled from defaults for each case, so an earlier case cannot leak into the
    // next.
    fill(defaultConfig());
    type(c.id, c.typed);
    readUI(*app);
    EXPECT_EQ(c.get(app->cfg), c.stored) << "id " << c.id << " typed '" << c.typed << "'";
    // readUI does not write back into the box, so even a refused value stays on screen.
    EXPECT_EQ(getText(h(c.id)), c.typed) << "the box keeps what was typed";
  }
}

TEST_F(Window, LineTopFollowsThePositionBoxAndTheLabelIsAlwaysOnTop) {
  start();
  Config c = defaultConfig();
  c.Label.Top = false;  // whatever the file held
  fill(c);
  // Index 0 of the position box means top and index 1 means below, and -1 (no selection) also
  // reads as below.
  cbSet(*app, lineBase(0) + 6, 1);
  cbSet(*app, lineBase(2) + 6, 0);
  cbSet(*app, lineBase(3) + 6, -1);
  readUI(*app);
  EXPECT_FALSE(app->cfg.Lines[0].Top);
  EXPECT_TRUE(app->cfg.Lines[1].Top);
  EXPECT_TRUE(app->cfg.Lines[2].Top);
  EXPECT_FALSE(app->cfg.Lines[3].Top) << "no selection reads as below";
  // The label row has no position box, so readUI always stores Top true for it.
  EXPECT_TRUE(app->cfg.Label.Top);
}

TEST_F(Window, ModelSetOnlyChangesWhenAModelIsPicked) {
  start();
  Config c = defaultConfig();
  c.ModelSet = false;
  c.Brand = Model::Tuvo;
  fill(c);
  // Until a model is picked, readUI keeps both ModelSet and Brand as the file held them.
  readUI(*app);
  EXPECT_FALSE(app->cfg.ModelSet);
  EXPECT_EQ(app->cfg.Brand, Model::Tuvo);

  choose(idModel, 2);
  EXPECT_TRUE(app->cfg.ModelSet) << "the model box reads the form at once";
  EXPECT_EQ(app->cfg.Brand, Model::Sira);

  // The placeholder neither clears ModelSet nor changes Brand.
  choose(idModel, 0);
  readUI(*app);
  EXPECT_TRUE(app->cfg.ModelSet);
  EXPECT_EQ(app->cfg.Brand, Model::Sira);
}

TEST_F(Window, RefreshLeavesNoPreviewWhileNoModelIsChosen) {
  start();
  Config c = defaultConfig();
  c.ModelSet = false;
  fill(c);
  // clockCalls counts the reads of the clock, which the tests take as the count of preview
  // renders.
  clockCalls = 0;
  setText(app->lblPreview, "cũ");
  refresh(*app);
  EXPECT_EQ(app->preview.W, 0);
  EXPECT_EQ(app->preview.H, 0);
  EXPECT_EQ(getText(app->lblPreview), "");
  EXPECT_EQ(clockCalls, 0) << "nothing is rendered";

  c.ModelSet = true;
  fill(c);
  refresh(*app);
  EXPECT_EQ(clockCalls, 1) << "the preview is rendered at the current time";
}

// ---------------------------------------------------------------------------
// Commands

TEST_F(Window, EditsAreReadBackOnceAfterTheDebounce) {
  start();
  choose(idModel, 1);
  // Pumping first lets any timer started by the model choice run out before the counting begins.
  pump(500);
  clockCalls = 0;
  for (const char* t : {"Q", "Qu", "Quầ", "Quầy", "Quầy 1"}) type(lineBase(0), t);  // each sends EN_CHANGE
  EXPECT_NE(app->cfg.Lines[0].Text, "Quầy 1") << "nothing is read before the timer fires";
  // The read-back must happen within 700 ms of the last EN_CHANGE.
  pump(700);
  EXPECT_EQ(app->cfg.Lines[0].Text, "Quầy 1");
  EXPECT_EQ(clockCalls, 1) << "one refresh for the burst";
  // The timer is gone after it fired, so KillTimer finds nothing to stop.
  EXPECT_FALSE(KillTimer(app->hwndMain, kTimerDebounce)) << "the debounce timer is one-shot";
}

TEST_F(Window, NotificationsWhileLoadingChangeNothing) {
  start();
  // loading is set by hand to stand for a fill in progress, during which notifications must be
  // ignored.
  app->loading = true;
  choose(idModel, 1);
  choose(idConn, 1);
  EXPECT_FALSE(KillTimer(app->hwndMain, kTimerDebounce));
  EXPECT_FALSE(app->cfg.ModelSet);
  EXPECT_FALSE(shown(h(idMode))) << "no re-layout";
  EXPECT_TRUE(shown(h(idPrinter)));
  app->loading = false;

  // Focus changes do not count as edits and start no debounce.
  notify(idQR, EN_SETFOCUS);  // not an edit
  EXPECT_FALSE(KillTimer(app->hwndMain, kTimerDebounce));
  notify(idSep, BN_CLICKED);
  // A click on a check box counts as an edit and starts the debounce.
  EXPECT_TRUE(KillTimer(app->hwndMain, kTimerDebounce));
}

TEST_F(Window, ClearLogoEmptiesThePathAtOnce) {
  start();
  choose(idModel, 1);
  type(idLogo, "C:\\logo.png");
  readUI(*app);
  ASSERT_EQ(app->cfg.Logo, "C:\\logo.png");
  // Typing started a debounce. Stopping it here makes the render count below come only from the
  // clear button.
  KillTimer(app->hwndMain, kTimerDebounce);
  clockCalls = 0;
  notify(idLogoClear, BN_CLICKED);
  EXPECT_EQ(getText(h(idLogo)), "");
  EXPECT_EQ(app->cfg.Logo, "");
  EXPECT_EQ(clockCalls, 1) << "refreshed without waiting for the timer";
}

TEST_F(Window, ClosingSavesTheFormAndDestroysTheWindow) {
  {
    // A probe save to a temporary path decides whether this build can write settings at all. If it
    // cannot, the test is skipped instead of failing.
    const std::string probe = tempPath("probe.json");
    const bool canSave = saveConfigTo(defaultConfig(), probe);
    DeleteFileW(u16(probe).c_str());
    if (!canSave) GTEST_SKIP() << "the settings file cannot be written in this build";
  }
  start();
  editForm();
  SendMessageW(app->hwndMain, WM_CLOSE, 0, 0);
  // After WM_CLOSE, hwndMain must be reset to null, since the window no longer exists.
  EXPECT_EQ(app->hwndMain, nullptr);
  expectFormSaved();
}

// ---------------------------------------------------------------------------
// Print queue box

TEST_F(Window, PrinterListChoices) {
  struct Case {
    std::string saved;
    std::vector<std::string> queues;
    int selected;
    std::string printer;
  };
  // A saved queue that still exists is selected. Otherwise the PDF printer is passed over, and Fax
  // gives way to an ordinary printer but is taken over the XPS writer. With no queues nothing is
  // selected and the saved name stays.
  const Case cases[] = {
      {"Kho", {"XP-80C", "Kho"}, 1, "Kho"},
      {"Gone", {"Microsoft Print to PDF", "XP-58"}, 1, "XP-58"},
      {"Gone", {"Fax", "Microsoft XPS Document Writer"}, 0, "Fax"},
      {"Gone", {"Fax", "Office Laser 1580"}, 1, "Office Laser 1580"},
      {"Kept", {}, -1, "Kept"},
  };
  start();
  for (const auto& c : cases) {
    // The fixture's queues stand for the system's print queues that the refresh reads.
    queues = c.queues;
    app->cfg.Printer = c.saved;
    // Any pending debounce is stopped first, so the later probe sees only what the refresh
    // started.
    KillTimer(app->hwndMain, kTimerDebounce);
    notify(idRefresh, BN_CLICKED);
    EXPECT_EQ(cbGet(*app, idPrinter), c.selected) << c.saved;
    EXPECT_EQ(app->cfg.Printer, c.printer) << c.saved;
    EXPECT_EQ(SendMessageW(h(idPrinter), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(c.queues.size()));
    EXPECT_FALSE(KillTimer(app->hwndMain, kTimerDebounce)) << "selecting sends no change";
    readUI(*app);
    EXPECT_EQ(app->cfg.Printer, c.printer) << "readUI keeps the printer when the box is empty";
  }
}

TEST_F(Window, PrinterListKeepsTheSystemOrder) {
  // The queues are set before start, so the first fill happens during start-up.
  queues = {"Zebra", "Alpha", "Mid"};
  start();
  for (int i = 0; i < 3; ++i) {
    wchar_t buf[32] = {};
    // The 32-character buffer holds these short names, and the index is the system order.
    SendMessageW(h(idPrinter), CB_GETLBTEXT, i, reinterpret_cast<LPARAM>(buf));
    EXPECT_EQ(fromWide(buf), queues[i]);
  }
  EXPECT_EQ(app->cfg.Printer, "Zebra") << "filled at start-up";
}

// ---------------------------------------------------------------------------
// The logo dialog, driven from a timer that runs inside its modal loop.

std::function<void(HWND)> g_dialogAction;

// A thread timer (null HWND) fires from inside the dialog's modal loop, because that loop
// dispatches WM_TIMER. The callback looks for the dialog by its class and title and waits for the
// next tick until the dialog appears.
void CALLBACK onDialogTimer(HWND, UINT, UINT_PTR id, DWORD) {
  HWND dlg = FindWindowW(L"#32770", u16("Chọn file logo").c_str());
  if (!dlg || !g_dialogAction) return;
  KillTimer(nullptr, id);
  // The action is moved out and the global cleared before the call. Later ticks then do nothing,
  // and the test can see from an empty global that the dialog appeared.
  auto action = std::move(g_dialogAction);
  g_dialogAction = nullptr;
  action(dlg);
}

TEST_F(Window, LogoDialogCancelChangesNothing) {
  start();
  choose(idModel, 1);
  pump(400);
  const Config before = app->cfg;
  clockCalls = 0;
  // The dialog is cancelled with a posted IDCANCEL, as its Cancel button would send.
  g_dialogAction = [](HWND dlg) { PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0); };
  const UINT_PTR t = SetTimer(nullptr, 0, 200, onDialogTimer);
  notify(idLogoBrowse, BN_CLICKED);
  // The timer is stopped even if the dialog never appeared, so it cannot act on a later test.
  KillTimer(nullptr, t);
  EXPECT_FALSE(g_dialogAction) << "the dialog opened";
  EXPECT_EQ(app->cfg, before);
  EXPECT_EQ(clockCalls, 0) << "not even the preview";
}

TEST_F(Window, LogoDialogChoiceBecomesTheLogo) {
  const std::string file = tempPath("logo.png");
  // The test writes one byte so that the chosen path names a real file.
  std::ofstream(file, std::ios::binary) << "x";
  start();
  choose(idModel, 1);
  pump(400);
  clockCalls = 0;
  g_dialogAction = [file](HWND dlg) {
    // The file-name field of the explorer-style dialog (cmb13, or edt1).
    HWND name = GetDlgItem(dlg, 0x47c);
    // If the first field is not there, the other ID is used.
    if (!name) name = GetDlgItem(dlg, 0x480);
    SetWindowTextW(name, u16(file).c_str());
    PostMessageW(dlg, WM_COMMAND, IDOK, 0);
  };
  const UINT_PTR t = SetTimer(nullptr, 0, 200, onDialogTimer);
  notify(idLogoBrowse, BN_CLICKED);
  KillTimer(nullptr, t);
  // The file is deleted before the checks, so a failed check leaves no file behind.
  DeleteFileW(u16(file).c_str());
  EXPECT_FALSE(g_dialogAction) << "the dialog opened";
  EXPECT_EQ(getText(h(idLogo)), file);
  EXPECT_EQ(app->cfg.Logo, file);
  EXPECT_EQ(clockCalls, 1);
}

TEST(Utf16z, EachPartEndsInZeroAndOneMoreEndsTheList) {
  const std::wstring z = utf16z({"Ảnh", "*.png", "Tất cả", "*.*"});
  // The literal has embedded nulls, so its length must be given: 4 + 6 + 7 + 4 characters for the
  // parts with their nulls, plus 1 for the final null, makes 22.
  EXPECT_EQ(z, std::wstring(L"\u1ea2nh\0*.png\0T\u1ea5t c\u1ea3\0*.*\0\0", 22));
}

}  // namespace
}  // namespace qv
