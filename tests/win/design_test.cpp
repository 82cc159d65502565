// Design files in the window: opening and saving through the system menu
// and the keyboard, the recent list, the title, the file the jobs record in,
// files dropped on the window, a path handed over by a second start, and a
// design's logo found beside it.
#include "win/design.h"

#include <gtest/gtest.h>
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <shlobj.h>
// clang-format on

#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "../link/sink.h"
#include "base/fileio.h"
#include "render/png.h"
#include "scratch_folder.h"
#include "win/paint.h"
#include "win/tray.h"
#include "window_fixture.h"

namespace qv {
namespace {

namespace fs = std::filesystem;

// S and P carry paths as UTF-8 in both directions through u8string, so that Vietnamese names
// survive the trip between std::string and fs::path.
std::string S(const fs::path& p) {
  const std::u8string u = p.u8string();
  return std::string(u.begin(), u.end());
}
fs::path P(const std::string& utf8) { return fs::path(std::u8string(utf8.begin(), utf8.end())); }

// An HDROP as Explorer hands it over: the files' wide names after a
// DROPFILES header. The window releases it.
HDROP makeDrop(const std::vector<std::string>& files) {
  // Each wide name ends in its own null and the list ends in one more, making it double-null
  // terminated. GHND gives zeroed, movable memory; pFiles points just past the header, and fWide
  // makes the names read as UTF-16.
  std::wstring list;
  for (const std::string& f : files) {
    list += u16(f);
    list += L'\0';
  }
  list += L'\0';
  const size_t bytes = sizeof(DROPFILES) + list.size() * sizeof(wchar_t);
  HGLOBAL g = GlobalAlloc(GHND, bytes);
  auto* df = static_cast<DROPFILES*>(GlobalLock(g));
  df->pFiles = sizeof(DROPFILES);
  df->fWide = TRUE;
  std::memcpy(reinterpret_cast<char*>(df) + sizeof(DROPFILES), list.data(), list.size() * sizeof(wchar_t));
  GlobalUnlock(g);
  return static_cast<HDROP>(g);
}

// Window fixture whose file dialogs are scripted. Each request is recorded in asked with its kind
// and its starting path, and the reply comes from answers; a kind with no answer behaves like a
// cancelled dialog.
class Designs : public wintest::Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    // The link's waits become no-ops, so uploads in these tests do not pause.
    link.sleep = [](std::chrono::milliseconds) {};
    chooser = [this](FileDialog kind, const std::string& current) -> std::optional<std::string> {
      asked.push_back({kind, current});
      const auto it = answers.find(kind);
      if (it == answers.end()) return std::nullopt;
      return it->second;
    };
  }

  // A design on disk: Model Pelo (image) unless the caller changes it, its
  // first line `text`.
  std::string writeDesign(const std::string& name, const std::string& text, Config c = pelo()) const {
    // The config is taken by value, so the caller's copy keeps its own first line; a failed save
    // is reported but the path is still returned.
    c.Lines[0].Text = text;
    const std::string path = S(folder / P(name));
    EXPECT_TRUE(saveConfigTo(c, path));
    return path;
  }
  static Config pelo() {
    Config c = defaultConfig();
    c.ModelSet = true;
    c.Brand = Model::Pelo;
    return c;
  }

  // A system command is sent as if a system menu item had been clicked, and it is handled before
  // SendMessageW returns. The MenuAction overload maps to the item's id through menuId.
  void sys(UINT id) { SendMessageW(app->hwndMain, WM_SYSCOMMAND, id, 0); }
  void sys(MenuAction a) { sys(menuId(a)); }
  std::string title() const {
    wchar_t buf[512] = {};
    GetWindowTextW(app->hwndMain, buf, 512);
    return fromWide(buf);
  }
  std::string line0() const { return getText(h(lineBase(0))); }
  std::string status() const { return getText(app->lblStatus); }
  // Reads the caption of a system menu item by its command id, including the tab and shortcut
  // part.
  std::string menuText(UINT id) const {
    wchar_t buf[512] = {};
    GetMenuStringW(GetSystemMenu(app->hwndMain, FALSE), id, buf, 512, MF_BYCOMMAND);
    return fromWide(buf);
  }
  // Reads a design back from disk to check what a save wrote.
  static std::string savedLine0(const std::string& path) { return loadConfigFrom(path).Lines[0].Text; }
  static bool isFile(const std::string& path) { return fs::is_regular_file(P(path)); }

  const test::ScratchFolder folder{"quorvan-designs"};
  struct Asked {
    FileDialog kind;
    std::string current;
  };
  std::vector<Asked> asked;
  std::map<FileDialog, std::string> answers;
};

TEST_F(Designs, OpenAndSaveThroughTheSystemMenu) {
  const std::string one = writeDesign("quay-1.json", "QUẦY 1 – KHÁM BỆNH");
  fs::create_directories(folder / "khac");
  const std::string two = S(folder / "khac" / "quay-2.json");
  start();
  EXPECT_EQ(title(), kWindowTitle) << "the default file is not named";
  // The default form is edited first, so the open that follows has unsaved work to write away.
  editForm();

  answers[FileDialog::OpenDesign] = one;
  sys(MenuAction::OpenDesign);
  ASSERT_EQ(asked.size(), 1u);
  // The dialog is handed the file being edited, here the default settings file.
  EXPECT_EQ(asked[0].current, settings) << "the dialog starts at the file edited";
  expectFormSaved();  // the form went to its own file first
  EXPECT_EQ(app->designPath, one);
  EXPECT_EQ(title(), std::string("quay-1.json – ") + kWindowTitle);
  EXPECT_EQ(line0(), "QUẦY 1 – KHÁM BỆNH");
  EXPECT_EQ(modelIndex(*app), kModelPelo);
  EXPECT_EQ(status(), "Đã mở mẫu phiếu quay-1.json.");

  type(lineBase(0), "QUẦY 1 – TIẾP ĐÓN");
  sys(MenuAction::SaveDesign);
  EXPECT_EQ(savedLine0(one), "QUẦY 1 – TIẾP ĐÓN");
  EXPECT_EQ(status(), "Đã lưu mẫu phiếu quay-1.json.");

  type(lineBase(0), "QUẦY 2 – THU NGÂN");
  answers[FileDialog::SaveDesign] = two;
  sys(MenuAction::SaveDesignAs);
  EXPECT_EQ(savedLine0(two), "QUẦY 2 – THU NGÂN");
  EXPECT_EQ(savedLine0(one), "QUẦY 1 – TIẾP ĐÓN") << "the file edited before keeps what it had";
  EXPECT_EQ(app->designPath, two);
  EXPECT_EQ(title(), std::string("quay-2.json – ") + kWindowTitle);

  // The recent files, most recent first, in the system menu.
  EXPECT_EQ(app->recent, (std::vector<std::string>{two, one}));
  EXPECT_EQ(menuText(recentId(0)), recentCaption(0, two));
  EXPECT_EQ(menuText(recentId(1)), recentCaption(1, one));
  EXPECT_TRUE(menuText(recentId(1)).ends_with("\\quay-1.json")) << menuText(recentId(1));
  EXPECT_EQ(menuText(menuId(MenuAction::OpenDesign)), "Mở mẫu phiếu…\tCtrl+O");
  EXPECT_EQ(menuText(menuId(MenuAction::SaveDesignAs)), "Lưu mẫu phiếu thành…\tCtrl+Shift+S");

  // Opening an entry from the recent list moves it to the front.
  sys(recentId(1));
  EXPECT_EQ(app->designPath, one);
  EXPECT_EQ(line0(), "QUẦY 1 – TIẾP ĐÓN");
  EXPECT_EQ(app->recent, (std::vector<std::string>{one, two}));

  // Cancelled dialogs change nothing.
  answers.clear();
  sys(MenuAction::OpenDesign);
  sys(MenuAction::SaveDesignAs);
  EXPECT_EQ(app->designPath, one);

  // The list outlives the window; the next start edits the default file.
  app.reset();
  start();
  EXPECT_EQ(app->recent, (std::vector<std::string>{one, two}));
  EXPECT_EQ(app->designPath, "");
  EXPECT_EQ(title(), kWindowTitle);
}

TEST_F(Designs, KeysOpenSaveAndTheGuide) {
  start();
  // The real keyboard state is saved so it can be restored after each faked chord.
  BYTE keys[256] = {};
  ASSERT_TRUE(GetKeyboardState(keys));
  // The edit field inside a box that has one is a control too.
  COMBOBOXINFO font{};
  font.cbSize = sizeof font;
  // The edit inside the font box is looked up so the Ctrl+O case can post the key to it directly.
  ASSERT_TRUE(GetComboBoxInfo(h(lineBase(0) + 1), &font));
  struct Case {
    const char* what;
    bool ctrl, shift;
    UINT key;
    HWND to;
    std::optional<FileDialog> dialog;  // else F1: the guide
  };
  const Case cases[] = {
      {"Ctrl+O", true, false, 'O', h(idHost), FileDialog::OpenDesign},
      {"Ctrl+O in a font box", true, false, 'O', font.hwndItem, FileDialog::OpenDesign},
      {"Ctrl+Shift+S", true, true, 'S', h(idHost), FileDialog::SaveDesign},
      {"F1", false, false, VK_F1, h(idUpload), std::nullopt},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    asked.clear();
    opened.clear();
    // Setting the Ctrl and Shift bytes makes the modifiers appear held when the posted WM_KEYDOWN
    // is handled during pump(0).
    BYTE state[256] = {};
    state[VK_CONTROL] = k.ctrl ? 0x80 : 0;
    state[VK_SHIFT] = k.shift ? 0x80 : 0;
    SetKeyboardState(state);
    PostMessageW(k.to, WM_KEYDOWN, k.key, 0);
    pump(0);
    SetKeyboardState(keys);
    if (k.dialog) {
      ASSERT_EQ(asked.size(), 1u);
      EXPECT_EQ(asked[0].kind, *k.dialog);
    } else {
      EXPECT_TRUE(asked.empty());
      // F1 opens the guide that lies beside the executable instead of asking for a file.
      EXPECT_EQ(opened, std::vector<std::string>{files::joinPath(*files::exeFolder(), "huong-dan.html")});
    }
  }

  // Ctrl+S saves the file edited; without Ctrl the key is the field's.
  editForm();
  BYTE ctrl[256] = {};
  ctrl[VK_CONTROL] = 0x80;
  SetKeyboardState(ctrl);
  PostMessageW(h(idHost), WM_KEYDOWN, 'S', 0);
  pump(0);
  SetKeyboardState(keys);
  expectFormSaved();
  EXPECT_EQ(status().rfind("Đã lưu mẫu phiếu ", 0), 0u) << status();
  asked.clear();
  // The saved state is back in place, so the same key without Ctrl must leave the dialogs alone.
  PostMessageW(h(idHost), WM_KEYDOWN, 'O', 0);
  pump(0);
  EXPECT_TRUE(asked.empty());
}

TEST_F(Designs, JobsRecordInTheOpenFileAndSwitchingWaitsForThem) {
  // A local TCP sink stands in for the printer; Model Sira is chosen so the upload finishes
  // quickly.
  test::Sink printer;
  Config c = pelo();
  c.Brand = Model::Sira;  // Model Sira: a short upload
  c.ConnType = Link::Tcp;
  c.Host = "127.0.0.1";
  c.Port = printer.port();
  const std::string one = writeDesign("quay-1.json", "QUẦY 1", c);
  const std::string two = writeDesign("quay-2.json", "QUẦY 2", c);
  start();
  ASSERT_TRUE(openDesign(*app, one));
  run(*app, Job::Upload);
  // run starts the job without waiting, which leaves the window busy while the switches below are
  // tried.
  ASSERT_TRUE(app->busy);

  // While the job runs, the file it belongs to stays the one edited.
  EXPECT_FALSE(openDesign(*app, two));
  EXPECT_EQ(app->designPath, one);
  EXPECT_EQ(status(), "Lỗi: máy in đang nhận lệnh – mở hoặc lưu mẫu phiếu khác khi xong.");
  // While busy, the open entries in the system menu are disabled, the recent ones included.
  EXPECT_FALSE(entryState(*app, MenuAction::OpenDesign).enabled);
  EXPECT_FALSE(entryState(*app, MenuAction::Recent1).enabled);
  // Waits up to 30000 ms for the job to end.
  ASSERT_TRUE(pumpUntil([&] { return !app->busy; }, 30000));

  EXPECT_EQ(loadConfigFrom(one).LastUpload, "2024-05-06");
  // The job's journal is named after the open design and lies beside it, and the default journal
  // file is not created.
  EXPECT_TRUE(isFile(S(folder / "quay-1.log"))) << "the journal is the open file's";
  EXPECT_FALSE(isFile(journalFile));
  EXPECT_EQ(loadConfigFrom(settings).LastUpload, "");

  ASSERT_TRUE(openDesign(*app, two));
  // Opening the other design loads that file's own LastUpload value.
  EXPECT_EQ(app->cfg.LastUpload, "") << "the other file's own";
  printer.stop();
}

TEST_F(Designs, FilesThatCannotBeOpenedAreSaidSo) {
  // This file is opened once and then deleted, so it sits in the recent list but no longer on
  // disk.
  const std::string gone = writeDesign("quay-cu.json", "CŨ");
  const std::string one = writeDesign("quay-1.json", "QUẦY 1");
  const std::string damaged = S(folder / "hong.json");
  std::ofstream(P(damaged)) << "{ \"lines\": [ , ] }";
  // A folder whose name ends in .json must fail to open like a missing file.
  fs::create_directories(folder / "thu-muc.json");
  start();
  ASSERT_TRUE(openDesign(*app, gone));
  ASSERT_TRUE(openDesign(*app, one));
  fs::remove(P(gone));

  // A missing file fails to open, is dropped from the recent list, and leaves the design being
  // edited unchanged.
  EXPECT_FALSE(openDesign(*app, gone));
  EXPECT_EQ(status(), "Lỗi: không có tệp mẫu phiếu " + gone);
  EXPECT_EQ(app->recent, std::vector<std::string>{one}) << "a file that is gone leaves the list";
  EXPECT_EQ(app->designPath, one) << "still the file edited";

  EXPECT_FALSE(openDesign(*app, S(folder / "thu-muc.json")));
  EXPECT_EQ(status().rfind("Lỗi: ", 0), 0u) << status();
  EXPECT_EQ(app->designPath, one);

  // A damaged design opens with the defaults and is kept aside by the save.
  ASSERT_TRUE(openDesign(*app, damaged));
  EXPECT_EQ(status().rfind("Cảnh báo: ", 0), 0u) << status();
  sys(MenuAction::SaveDesign);
  EXPECT_TRUE(isFile(damaged + ".damaged"));
  EXPECT_NE(status().find("giữ lại thành hong.json.damaged"), std::string::npos) << status();
}

TEST_F(Designs, ThePathOfTheCommandLineOpensAtStart) {
  const std::string one = writeDesign("quay-1.json", "QUẦY 1");
  designArg = one;
  start();
  EXPECT_EQ(app->designPath, one);
  EXPECT_EQ(line0(), "QUẦY 1");
  EXPECT_EQ(title(), std::string("quay-1.json – ") + kWindowTitle);
  EXPECT_EQ(app->recent, std::vector<std::string>{one});

  app.reset();
  // A missing command-line path leaves the default file in use and shows the error even before a
  // model is chosen.
  designArg = S(folder / "khong-co.json");
  start();
  EXPECT_EQ(app->designPath, "");
  EXPECT_EQ(status(), "Lỗi: không có tệp mẫu phiếu " + designArg);
  EXPECT_TRUE(shown(app->lblStatus)) << "also before a model is chosen";

  struct Case {
    const wchar_t* line;
    std::string design;
  };
  // designRequested skips the executable, quoted or not, skips the --tray flag wherever it
  // appears, and returns the design path with any quotes removed.
  const Case cases[] = {
      {L"\"C:\\Quorvan\\quorvan.exe\"", ""},
      {L"\"C:\\Quorvan\\quorvan.exe\" --tray", ""},
      {L"quorvan.exe --tray \"D:\\Quầy 2\\quay-2.json\"", "D:\\Quầy 2\\quay-2.json"},
      {L"quorvan.exe quay-2.json --tray", "quay-2.json"},
  };
  for (const Case& k : cases) EXPECT_EQ(designRequested(k.line), k.design) << fromWide(k.line);
}

TEST_F(Designs, APathHandedOverIsOpened) {
  const std::string one = writeDesign("quay-1.json", "QUẦY 1");
  start();
  // The window is hidden, as it is while it lives in the notification area.
  ShowWindow(app->hwndMain, SW_HIDE);  // in the notification area
  auto send = [&](ULONG_PTR kind, const std::string& data) {
    COPYDATASTRUCT cd{};
    cd.dwData = kind;
    cd.cbData = static_cast<DWORD>(data.size());
    cd.lpData = const_cast<char*>(data.data());
    return SendMessageW(app->hwndMain, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cd));
  };
  // A handover is refused when its kind is wrong, when it is empty, or when it is longer than
  // kMaxHandedOverBytes.
  EXPECT_EQ(send(kHandOverDesign + 1, one), FALSE);
  EXPECT_EQ(send(kHandOverDesign, ""), FALSE);
  EXPECT_EQ(send(kHandOverDesign, std::string(kMaxHandedOverBytes + 1, 'a')), FALSE);

  // Pumping lets anything the handler queued run, which confirms that a refused handover neither
  // opens a file nor shows the window.
  pump(0);
  EXPECT_EQ(app->designPath, "");
  EXPECT_FALSE(IsWindowVisible(app->hwndMain));

  // An accepted path is opened and the hidden window is shown again.
  EXPECT_EQ(send(kHandOverDesign, one), TRUE);
  pump(0);
  EXPECT_EQ(app->designPath, one);
  EXPECT_EQ(line0(), "QUẦY 1");
  EXPECT_TRUE(IsWindowVisible(app->hwndMain)) << "brought back";
}

TEST_F(Designs, DroppedFilesTakeEffect) {
  const std::string logo = S(folder / "logo.png");
  // A 2x2 grey PNG written into the folder serves as the picture that gets dropped.
  const unsigned char black[4] = {0, 0, 0, 0};
  ASSERT_TRUE(writeGrayPng(logo, 2, 2, black));
  const std::string one = writeDesign("quay-1.json", "QUẦY 1");
  const std::string note = S(folder / "ghi-chu.txt");
  std::ofstream(P(note)) << "x";

  struct Case {
    const char* what;
    int model;  // chosen before the drop
    std::vector<std::string> files;
    std::string logo, design, status;
  };
  const Case cases[] = {
      {"a picture becomes the logo", kModelPelo, {logo}, logo, "", ""},
      {"the first of several decides", kModelTuvo, {logo, one}, logo, "", ""},
      {"a design is opened", kModelPelo, {one}, "", one, "Đã mở mẫu phiếu quay-1.json."},
      {"Model Sira has no logo",
       kModelSira,
       {logo},
       "",
       "",
       "Lỗi: phiếu này không in logo (logo có ở Model Pelo kiểu in Ảnh và Model Tuvo)."},
      {"anything else is refused",
       kModelPelo,
       {note},
       "",
       "",
       "Lỗi: không dùng được tệp ghi-chu.txt – thả một ảnh (.bmp, .png, .jpg) để làm logo, hoặc một mẫu phiếu "
       ".json để mở."},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.what);
    // Each case starts from a fresh window and empty files, so a logo or design left by an earlier
    // case cannot leak into the next.
    app.reset();
    removeFiles();
    start();
    // The model is chosen before the drop because whether a logo is accepted depends on it; Model
    // Sira refuses one.
    choose(idModel, k.model);
    SendMessageW(app->hwndMain, WM_DROPFILES, reinterpret_cast<WPARAM>(makeDrop(k.files)), 0);
    EXPECT_EQ(app->cfg.Logo, k.logo);
    EXPECT_EQ(getText(h(idLogo)), k.logo);
    EXPECT_EQ(app->designPath, k.design);
    // An empty status in the table means the status line is not checked.
    if (!k.status.empty()) {
      EXPECT_EQ(status(), k.status);
    }
  }
}

TEST_F(Designs, ALogoBesideTheDesignIsFoundFromAnywhere) {
  fs::create_directories(folder / "mau" / "logos");
  fs::create_directories(folder / "khac");
  const unsigned char grey[4] = {0, 90, 180, 255};
  ASSERT_TRUE(writeGrayPng(S(folder / "mau" / "logos" / "logo.png"), 2, 2, grey));
  Config c = pelo();
  // The logo is given relative to the design's folder, so it resolves to mau/logos/logo.png.
  c.Logo = "logos/logo.png";
  ASSERT_TRUE(saveConfigTo(c, S(folder / "mau" / "mau.json")));
  start();
  ASSERT_TRUE(openDesign(*app, S(folder / "mau" / "mau.json")));
  EXPECT_EQ(getText(app->lblPreview), "") << "the logo was read";
  EXPECT_EQ(getText(h(idLogo)), "logos/logo.png") << "shown as written";

  // Saved into another folder, the design keeps its picture.
  answers[FileDialog::SaveDesign] = S(folder / "khac" / "mau.json");
  sys(MenuAction::SaveDesignAs);
  const std::string picture = S(folder / "mau" / "logos" / "logo.png");
  // Save As into another folder rewrites the logo as a full path, so the picture is still found
  // from the new place.
  EXPECT_EQ(loadConfigFrom(S(folder / "khac" / "mau.json")).Logo, picture);
  EXPECT_EQ(getText(h(idLogo)), picture);
  EXPECT_EQ(getText(app->lblPreview), "");

  // Without the picture the preview says so.
  type(idLogo, "logos/logo.png");
  notify(idLogo, EN_CHANGE);
  // The edit change is notified and 400 ms are pumped to give the preview time to refresh.
  pump(400);
  EXPECT_EQ(getText(app->lblPreview).rfind("không mở được file logo", 0), 0u) << getText(app->lblPreview);
}

// The system's own dialog, as the operator sees it.
TEST_F(Designs, TheOpenDialogIsTheSystems) {
  // Without the chooser, the real system dialog opens.
  chooser = nullptr;
  start();
  struct Found {
    bool seen = false;
  } found;
  // The timer callback must be a capture-less lambda to convert to TIMERPROC, so it reaches the
  // flag through a static pointer.
  static Found* g = nullptr;
  g = &found;
  // A thread timer with no window still fires inside the dialog's modal loop; it finds the dialog
  // by class and title and cancels it. The sys call returns only after the dialog closes.
  const UINT_PTR t = SetTimer(nullptr, 0, 200, [](HWND, UINT, UINT_PTR id, DWORD) {
    HWND dlg = FindWindowW(L"#32770", u16("Mở mẫu phiếu").c_str());
    if (!dlg) return;
    KillTimer(nullptr, id);
    g->seen = true;
    PostMessageW(dlg, WM_COMMAND, IDCANCEL, 0);
  });
  sys(MenuAction::OpenDesign);
  // Stops the timer in case the dialog was never found and the timer is still running.
  KillTimer(nullptr, t);
  EXPECT_TRUE(found.seen);
  EXPECT_EQ(app->designPath, "");
}

}  // namespace
}  // namespace qv
