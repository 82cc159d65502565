// The printer jobs of the window, sent over loopback to a stand-in printer:
// what arrives, the buttons and the status line during and after a job, the
// upload date, the daily re-upload, and a window closed while a job runs.
#include "win/jobs.h"

#include <gtest/gtest.h>
#include <windows.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../link/sink.h"
#include "base/hex.h"
#include "link/link.h"
#include "ticket/programmes.h"
#include "win/paint.h"
#include "window_fixture.h"

namespace qv {
namespace {

using namespace std::chrono_literals;
using wintest::Window;

// The blocks a step list puts on the wire, one per connection, as hex.
std::vector<std::string> wire(const Steps& steps) {
  // Steps that carry no data put nothing on the wire, so they are left out. That keeps the list
  // comparable, block for block, with what the sink recorded.
  std::vector<std::string> out;
  for (const step& s : steps)
    if (!s.data.empty()) out.push_back(toHex(s.data));
  return out;
}
// Hex on both sides, so a failed comparison prints readable bytes rather than raw binary.
std::vector<std::string> wire(const std::vector<std::string>& got) {
  std::vector<std::string> out;
  for (const auto& g : got) out.push_back(toHex(g));
  return out;
}

// A failed EXPECT_EQ then prints a colour's name. Any colour outside the four prints as its
// decimal COLORREF value.
std::string colourName(COLORREF c) {
  if (c == colOK) return "colOK";
  if (c == colErr) return "colErr";
  if (c == colAccent) return "colAccent";
  if (c == colMuted) return "colMuted";
  return std::to_string(c);
}

// A pause of the job's task that holds until the test lets it go.
struct Gate {
  // Set from the test's thread while the job's task polls it, which is why it is atomic.
  std::atomic<bool> open{false};
  // Counts every pause the task has reached; a value above 0 tells the test the job is now held.
  std::atomic<int> waiting{0};
};

// Each test starts the window, fills the form from a Config and clicks a button; finish() then
// pumps messages until the app is no longer busy.
class Jobs : public Window {
 protected:
  void SetUp() override {
    Window::SetUp();
    // A no-op, so jobs run straight through. gated() replaces it when a test needs to hold a job.
    link.sleep = [](std::chrono::milliseconds) {};  // the pauses are not what is tested here
  }

  // Settings for a printer on the LAN at 127.0.0.1:port.
  static Config lan(int brand, int mode, int port) {
    // Fields not set here keep their defaults. ModelSet is true because no job starts without a
    // model, as NoJobBeforeAModelIsChosen shows.
    Config c = defaultConfig();
    c.ModelSet = true;
    c.Brand = brand;
    c.Mode = mode;
    c.ConnType = "tcp";
    c.Host = "127.0.0.1";
    c.Port = port;
    return c;
  }

  // Jobs of the next start() stop at their first pause until the gate opens.
  std::shared_ptr<Gate> gated() {
    auto g = std::make_shared<Gate>();
    // The lambda holds the gate by shared_ptr, so the gate lives as long as link.sleep keeps it.
    // Once open is set, this pause and every later one pass through after at most one more 5 ms
    // poll.
    link.sleep = [g](std::chrono::milliseconds) {
      ++g->waiting;
      while (!g->open) Sleep(5);
    };
    return g;
  }

  // Sends the BN_CLICKED notification a real click would give.
  void click(int id) { notify(id, BN_CLICKED); }

  // Starts the window for `brand` on the LAN at `printer`, clicks `button`
  // and waits until the job holds at its first pause; the gate lets it go.
  std::shared_ptr<Gate> holdJob(const test::Sink& printer, int brand, int button) {
    // Mode 0 is used for every held job.
    auto gate = gated();
    start();
    fill(lan(brand, 0, printer.port()));
    click(button);
    // EXPECT rather than ASSERT because the function returns a value; the gate is still handed
    // back so the caller can open it.
    EXPECT_TRUE(pumpUntil([&] { return gate->waiting > 0; }, 10000)) << "the job never reached its first pause";
    return gate;
  }
  // Returns false on timeout; the default allows 30 seconds.
  bool finish(int ms = 30000) {
    return pumpUntil([&] { return !app->busy; }, ms);
  }
  std::string status() const { return getText(app->lblStatus); }
  // Order: test ticket, upload, encoding test. idQueueOff is left out because it stays enabled
  // during a programme job.
  std::vector<bool> actionsEnabled() const {
    return {enabled(h(idTestTicket)), enabled(h(idUpload)), enabled(h(idEncodingTest))};
  }
  // Reads the file on disk, not the form. A missing or unreadable file leaves read false and fails
  // the calling test.
  Config saved() const {
    bool read = false;
    Config c = loadConfigFrom(settings, &read);
    EXPECT_TRUE(read) << "the settings file was not written";
    return c;
  }
};

const std::vector<bool> kAllOn{true, true, true};
const std::vector<bool> kAllOff{false, false, false};
// The text every test-print job leaves in the status line.
const char* const kTestDone = "Đã gửi lệnh in thử – kiểm tra phiếu in ra.";

// ---------------------------------------------------------------------------
// What each job sends, and how it ends

TEST_F(Jobs, EachJobDeliversItsStepListAndShowsItsOutcome) {
  // Picks which builder makes the expected step list in the switch below.
  enum What { upload, oneTicket, kindTest, queueOffJob };
  struct Case {
    const char* name;
    int brand, mode, button;
    What what;
    std::string done;
  };
  // The time shown is the fixture's clockNow, 07:08 on 06/05/2024, the same day that becomes
  // LastUpload.
  const std::string uploaded = "ĐÃ NẠP XONG ✓  (07:08 06/05/2024)  Bấm nút FEED trên máy in để lấy số.";
  const Case cases[] = {
      {"Pelo image upload", 0, 0, idUpload, upload, uploaded},
      {"Pelo printer-text upload", 0, 1, idUpload, upload, uploaded},
      {"Sira upload", 1, 0, idUpload, upload, uploaded},
      {"Tuvo upload", 2, 0, idUpload, upload, uploaded},
      {"Pelo one ticket", 0, 0, idTestTicket, oneTicket, kTestDone},
      {"Sira one ticket", 1, 0, idTestTicket, oneTicket, kTestDone},
      {"Pelo encoding test", 0, 1, idEncodingTest, kindTest, kTestDone},
      {"Sira numbering off", 1, 0, idQueueOff, queueOffJob, "Đã tắt chế độ lấy số trên máy in."},
      {"Tuvo numbering off", 2, 0, idQueueOff, queueOffJob, "Đã tắt chế độ lấy số trên máy in."},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    // A fresh sink for each case, so its wire holds only that case's job.
    test::Sink printer;
    ASSERT_TRUE(printer.ok());
    start();
    Config c = lan(k.brand, k.mode, printer.port());
    // An older date, so the case can tell whether the job wrote today's date.
    c.LastUpload = "2024-05-01";
    fill(c);
    click(k.button);
    // busy must already be set right after the click. Otherwise finish() would pass at once and
    // prove nothing.
    ASSERT_TRUE(app->busy) << status();
    ASSERT_TRUE(finish()) << "the job did not end";

    // The expected steps are built from the config the job read, so they match byte for byte.
    const Config& now = app->cfg;
    Steps want;
    switch (k.what) {
      case upload:
        // The third argument true builds the single test ticket instead. value() fails the case if
        // the build gave an error.
        want = buildUpload(now, clockNow, false).value();
        break;
      case oneTicket:
        want = buildUpload(now, clockNow, true).value();
        break;
      case kindTest:
        want = buildKindTest(now, clockNow);
        break;
      case queueOffJob:
        want = queueOffSteps(now);
        break;
    }
    EXPECT_EQ(wire(printer.stop()), wire(want));
    EXPECT_EQ(status(), k.done);
    EXPECT_EQ(colourName(app->statusColor), "colOK");
    EXPECT_EQ(actionsEnabled(), kAllOn);
    // Only an upload advances the date, from 2024-05-01 to 2024-05-06; the other jobs leave it.
    EXPECT_EQ(app->cfg.LastUpload, k.what == upload ? "2024-05-06" : "2024-05-01");
    if (k.what == upload) {
      EXPECT_EQ(saved().LastUpload, "2024-05-06") << "saved at once";
    }
    EXPECT_TRUE(app->jobDoneText.empty());
    // Destroys the window before the next case, so each start() begins from scratch.
    app.reset();
  }
}

TEST_F(Jobs, ButtonsAreDisabledWhileAProgrammeJobRunsAndOtherRequestsAreRefused) {
  test::Sink printer;
  // Model Sira: set-up steps with pauses, then the programme.
  auto gate = holdJob(printer, 1, idUpload);

  EXPECT_TRUE(app->busy);
  EXPECT_EQ(actionsEnabled(), kAllOff);
  EXPECT_EQ(status(), "Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)");
  EXPECT_EQ(colourName(app->statusColor), "colAccent");
  // Numbering off is not a programme job, so its button is not disabled here.
  EXPECT_TRUE(enabled(h(idQueueOff))) << "idQueueOff stays enabled";

  // Everything that would start a second job is refused without a word.
  const JobRecord* running = app->job.get();
  // Reset, so any render or form read caused by the tick below would show up.
  clockCalls = 0;
  type(idText2, "đổi trong lúc gửi");
  click(idUpload);
  click(idQueueOff);
  SendMessageW(app->hwndMain, WM_TIMER, kTimerTick, 0);
  // This message did not come from the task, so it must not end the running job.
  SendMessageW(app->hwndMain, WM_JOBDONE, 0, 0);  // not from the task: the job has not finished
  EXPECT_EQ(app->job.get(), running);
  EXPECT_TRUE(app->busy);
  EXPECT_EQ(status(), "Đang nạp lên máy in… (máy in đang lưu, vui lòng chờ)");
  EXPECT_EQ(clockCalls, 0) << "the tick neither reads the form nor renders";
  EXPECT_NE(app->cfg.Text2, "đổi trong lúc gửi");

  // The config as the job took it; the text typed meanwhile is not in it.
  const Config sent = app->cfg;
  gate->open = true;
  ASSERT_TRUE(finish());
  EXPECT_EQ(actionsEnabled(), kAllOn);
  // A second job would have added blocks, so equality also proves only one ran.
  EXPECT_EQ(wire(printer.stop()), wire(buildUpload(sent, clockNow, false).value())) << "one job, sent once";
}

// What is saved in the settings file while an upload runs (by hand, by
// quorvan-cli) is kept: the upload changes only its date there. A file
// damaged meanwhile is left as it is.
TEST_F(Jobs, UploadRecordsItsDateInTheFileAsItIsThen) {
  struct Case {
    const char* name;
    bool damaged;
  };
  // The file is rewritten while the job is held at its first pause, before it records the date.
  for (const Case k : {Case{"edited", false}, Case{"damaged", true}}) {
    SCOPED_TRACE(k.name);
    test::Sink printer;
    auto gate = holdJob(printer, 1, idUpload);
    Config other = saved();
    other.Start = "042";
    other.QR = "https://vi.example/đặt-lịch";
    // The damaged case is cut-off JSON that cannot be parsed.
    const std::string text = k.damaged ? std::string(R"({"start": "042",)") : configJson(other);
    {
      // A wide path through u16, and binary mode so the bytes land exactly as given.
      std::FILE* f = _wfopen(u16(settings).c_str(), L"wb");
      ASSERT_NE(f, nullptr);
      std::fwrite(text.data(), 1, text.size(), f);
      std::fclose(f);
    }
    gate->open = true;
    ASSERT_TRUE(finish());
    EXPECT_EQ(status(), "ĐÃ NẠP XONG ✓  (07:08 06/05/2024)  Bấm nút FEED trên máy in để lấy số.");
    EXPECT_EQ(app->cfg.LastUpload, "2024-05-06") << "the form has it, to be saved with the form";
    // "001" is the form's own value. 042 exists only in the file, so this shows the form was not
    // reloaded from it.
    EXPECT_EQ(app->cfg.Start, "001") << "the form is not read from the file";
    other.LastUpload = "2024-05-06";
    // A file that cannot be parsed is left untouched rather than rewritten with the date.
    if (k.damaged) {
      std::ifstream in(settings, std::ios::binary);
      EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), text);
    } else {
      EXPECT_EQ(saved(), other);
    }
    // Stops the sink before the next case opens a new one.
    printer.stop();
    app.reset();
  }
}

TEST_F(Jobs, NumberingOffKeepsTheButtonsAndRefusesAClickOnUpload) {
  test::Sink printer;
  // Brand 2, numbering off.
  auto gate = holdJob(printer, 2, idQueueOff);
  EXPECT_EQ(status(), "Đang tắt chế độ lấy số…");
  EXPECT_EQ(colourName(app->statusColor), "colAccent");
  EXPECT_TRUE(enabled(h(idUpload))) << "idUpload is enabled";
  click(idUpload);
  // Neither click may start another job; the single expected block below proves it.
  click(idQueueOff);  // a double click
  gate->open = true;
  ASSERT_TRUE(finish());
  EXPECT_EQ(status(), "Đã tắt chế độ lấy số trên máy in.");
  // Exactly one block on one connection.
  EXPECT_EQ(wire(printer.stop()), std::vector<std::string>{"1f1b1f8401000000011511190"
                                                           "0"});
  // Numbering off records no upload date, so the default stays.
  EXPECT_EQ(app->cfg.LastUpload, "");
}

// ---------------------------------------------------------------------------
// Failures

TEST_F(Jobs, RefusedConnectionIsShownAndLeavesTheUploadDate) {
  // No one listens on this port, so the connection is refused at once rather than timing out.
  const int port = test::freePort();
  start();
  Config c = lan(0, 1, port);
  c.LastUpload = "2024-05-01";
  fill(c);
  click(idUpload);
  ASSERT_TRUE(finish());
  EXPECT_EQ(status(), "Lỗi: không kết nối được 127.0.0.1:" + std::to_string(port) + " – kiểm tra IP / cáp mạng");
  EXPECT_EQ(colourName(app->statusColor), "colErr");
  EXPECT_EQ(actionsEnabled(), kAllOn);
  EXPECT_EQ(app->cfg.LastUpload, "2024-05-01");
  // The settings were written once, at the click, still with the old date.
  EXPECT_EQ(saved().LastUpload, "2024-05-01") << "the job saved the settings before it started, and no more";
}

TEST_F(Jobs, BuildErrorStartsNothingAndASecondClickTriesAgain) {
  test::Sink printer;
  start();
  Config c = lan(0, 0, printer.port());
  // A folder that does not exist, so the build fails before any connection is opened.
  c.Logo = "Z:\\no\\such\\folder\\logo.png";
  fill(c);
  // Typed before the click, to show the form is saved even when the build fails.
  type(lineBase(0), "đã sửa");
  click(idUpload);
  EXPECT_EQ(status(), "Lỗi: không mở được file logo logo.png");
  EXPECT_EQ(colourName(app->statusColor), "colErr");
  EXPECT_FALSE(app->busy);
  EXPECT_EQ(actionsEnabled(), kAllOn);
  EXPECT_EQ(saved().Lines[0].Text, "đã sửa") << "the form was saved before the build";

  // The status is cleared first, so the second error text is new proof that the second click ran
  // the build again.
  setStatus(*app, "", colMuted);
  click(idUpload);
  EXPECT_EQ(status(), "Lỗi: không mở được file logo logo.png");
  EXPECT_TRUE(printer.stop().empty()) << "nothing was sent";
}

TEST_F(Jobs, NoJobBeforeAModelIsChosen) {
  start();
  // Port 9 is never contacted because no job may start.
  Config c = lan(0, 0, 9);
  c.ModelSet = false;
  fill(c);
  for (int id : {idUpload, idTestTicket, idEncodingTest}) click(id);
  EXPECT_FALSE(app->busy);
  EXPECT_EQ(status(), "Sẵn sàng.");
  EXPECT_EQ(colourName(app->statusColor), "colMuted");
  // INVALID_FILE_ATTRIBUTES means the settings file does not exist.
  EXPECT_EQ(GetFileAttributesW(u16(settings).c_str()), INVALID_FILE_ATTRIBUTES) << "nothing saved";
}

// A printer that does not answer: the connection attempt gives up after the
// link's 4 seconds, and the window answers messages all the while.
TEST_F(Jobs, SilentPrinterEndsTheJobWhileTheWindowStaysResponsive) {
  test::Deaf printer;
  // Without a listener whose queue is full, a connection would not hang, so the test is skipped.
  if (!printer.ok()) GTEST_SKIP() << "could not fill a listener's queue on this system";
  start();
  fill(lan(2, 0, printer.port()));

  std::atomic<bool> stop{false};
  std::atomic<int> answered{0}, missed{0};
  const HWND w = app->hwndMain;
  // Sends WM_NULL every 50 ms with a 1-second timeout while the main thread pumps in finish(). Any
  // timeout counts as a miss.
  std::thread probe([&] {
    while (!stop) {
      DWORD_PTR r = 0;
      if (SendMessageTimeoutW(w, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &r))
        ++answered;
      else
        ++missed;
      Sleep(50);
    }
  });
  const auto t0 = std::chrono::steady_clock::now();
  click(idQueueOff);
  const bool ended = finish(20000);
  const auto took = std::chrono::steady_clock::now() - t0;
  stop = true;
  probe.join();

  ASSERT_TRUE(ended);
  // The bounds bracket the link's 4-second give-up: at least 3.5 s, and at most 12 s for a slow
  // machine.
  EXPECT_GE(took, 3500ms);
  EXPECT_LE(took, 12000ms);
  EXPECT_EQ(status(),
            "Lỗi: không kết nối được 127.0.0.1:" + std::to_string(printer.port()) + " – kiểm tra IP / cáp mạng");
  // Over about 4 s at one probe per 50 ms or more, more than 10 answers shows the probe really ran
  // throughout.
  EXPECT_GT(answered.load(), 10);
  EXPECT_EQ(missed.load(), 0) << "the window stopped answering during the job";
}

// ---------------------------------------------------------------------------
// The daily re-upload on the 30-second tick

TEST_F(Jobs, DailyTickStartsTheUploadOnlyOnANewDay) {
  struct Case {
    const char* name;
    std::string lastUpload;
    bool autoDaily, modelSet;
    LocalTime now;
    bool uploads;
  };
  // 07:08:09 on 6 May 2024.
  const LocalTime may6{2024, 5, 6, 7, 8, 9};
  const Case cases[] = {
      {"yesterday", "2024-05-05", true, true, may6, true},
      {"first tick after midnight", "2024-05-06", true, true, {2024, 5, 7, 0, 0, 30}, true},
      {"a month ago", "2024-04-06", true, true, may6, true},
      {"today", "2024-05-06", true, true, may6, false},
      {"never uploaded", "", true, true, may6, false},
      {"daily upload off", "2024-05-05", false, true, may6, false},
      {"no model", "2024-05-05", true, false, may6, false},
  };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.name);
    test::Sink printer;
    clockNow = k.now;
    // The clock is set before start(), so the window reads this day from the first tick on.
    start();
    Config c = lan(1, 0, printer.port());
    c.LastUpload = k.lastUpload;
    c.AutoDaily = k.autoDaily;
    c.ModelSet = k.modelSet;
    fill(c);
    clockCalls = 0;
    // SendMessage handles the tick synchronously, so busy can be checked right after.
    SendMessageW(app->hwndMain, WM_TIMER, kTimerTick, 0);
    EXPECT_EQ(app->busy, k.uploads);
    // A render is expected only when a model is set.
    if (k.modelSet) {
      EXPECT_GE(clockCalls, 1) << "the tick refreshes the preview";
    }
    ASSERT_TRUE(finish());
    EXPECT_EQ(printer.stop().empty(), !k.uploads);
    // On an upload the date becomes the clock's day, e.g. "2024-05-07" for the midnight case.
    EXPECT_EQ(app->cfg.LastUpload, k.uploads ? ymd(k.now) : k.lastUpload);
    app.reset();
  }
}

TEST_F(Jobs, FailedDailyUploadIsTriedAgainOnTheNextTick) {
  // A port with no listener, so every daily upload fails to connect.
  const int port = test::freePort();
  start();
  Config c = lan(1, 0, port);
  c.LastUpload = "2024-05-05";
  fill(c);
  for (int tick = 0; tick < 2; ++tick) {
    SendMessageW(app->hwndMain, WM_TIMER, kTimerTick, 0);
    EXPECT_TRUE(app->busy) << "tick " << tick;
    ASSERT_TRUE(finish());
    // rfind with position 0 returning 0 means the status begins with the prefix.
    EXPECT_EQ(status().rfind("Lỗi: không kết nối được", 0), 0u) << status();
    // The date stays, so the next tick still sees a new day and tries again.
    EXPECT_EQ(app->cfg.LastUpload, "2024-05-05");
  }
}

// ---------------------------------------------------------------------------
// Closing while a job runs

TEST_F(Jobs, ClosingDuringAJobLeavesTheTaskToEndOnItsOwn) {
  test::Sink printer;
  auto gate = holdJob(printer, 1, idUpload);
  // A weak_ptr, so the test itself does not keep the record alive.
  const std::weak_ptr<JobRecord> record = app->job;
  type(idText2, "lưu khi đóng");

  SendMessageW(app->hwndMain, WM_CLOSE, 0, 0);
  EXPECT_EQ(app->hwndMain, nullptr) << "closed at once, no question asked";
  EXPECT_EQ(saved().Text2, "lưu khi đóng");
  // The window and app are gone before the gate opens, so the task must finish with no window to
  // report to.
  app.reset();

  gate->open = true;
  const bool ended = pumpUntil([] { return runningJobTasks() == 0; }, 30000);
  ASSERT_TRUE(ended) << "the task did not end";
  EXPECT_TRUE(record.expired()) << "the task let go of the job's record";
  // The task kept sending after the window closed, so the sink received data.
  EXPECT_FALSE(printer.stop().empty()) << "the task kept sending";
}

// ---------------------------------------------------------------------------
// Keyboard

TEST_F(Jobs, EnterAndSpaceClickTheFocusedOwnerDrawnButton) {
  start();
  // Shown and in the foreground, so the buttons can take keyboard focus.
  ShowWindow(app->hwndMain, SW_SHOW);
  SetForegroundWindow(app->hwndMain);
  fill(lan(0, 0, 9));
  struct Key {
    const char* name;
    std::vector<std::pair<UINT, WPARAM>> messages;
  };
  const Key keys[] = {
      {"Enter", {{WM_KEYDOWN, VK_RETURN}, {WM_KEYUP, VK_RETURN}}},
      {"Space", {{WM_KEYDOWN, VK_SPACE}, {WM_KEYUP, VK_SPACE}}},
  };
  for (const auto& k : keys) {
    type(idLogo, "C:\\logo.png");
    // Reads the form, so cfg.Logo holds the path before the button clears it.
    readUI(*app);
    SetFocus(h(idLogoClear));
    ASSERT_EQ(GetFocus(), h(idLogoClear)) << k.name;
    // lParam 1 is a key repeat count of one.
    for (auto [msg, key] : k.messages) PostMessageW(h(idLogoClear), msg, key, 1);
    pump(200);
    EXPECT_EQ(getText(h(idLogo)), "") << k.name << " on \"Xóa\"";
    EXPECT_EQ(app->cfg.Logo, "") << k.name;
  }
}

// A job started from the keyboard: the button hands the focus on before it
// is disabled, Tab walks on from there, and when the job ends the focus
// comes back to the button unless the operator has moved it meanwhile.
TEST_F(Jobs, TheKeyboardKeepsWorkingThroughAJob) {
  struct Case {
    const char* what;
    int button;
    WPARAM key;
    bool tabDuringJob;
  };
  const Case cases[] = {
      {"Space on NẠP LÊN MÁY IN", idUpload, VK_SPACE, false},
      {"Enter on IN THỬ 1 PHIẾU", idTestTicket, VK_RETURN, false},
      {"Space on NẠP LÊN MÁY IN, then Tab", idUpload, VK_SPACE, true},
  };
  // Maps the edit field inside an editable box to the box itself, so focus compares against the
  // form's controls.
  auto own = [&](HWND f) { return f && GetParent(f) != app->hwndMain ? GetParent(f) : f; };
  for (const auto& k : cases) {
    SCOPED_TRACE(k.what);
    test::Sink printer;
    auto gate = gated();
    start();
    ShowWindow(app->hwndMain, SW_SHOW);
    SetForegroundWindow(app->hwndMain);
    fill(lan(0, 0, printer.port()));
    SetFocus(h(k.button));
    PostMessageW(h(k.button), WM_KEYDOWN, k.key, 1);
    PostMessageW(h(k.button), WM_KEYUP, k.key, 1);
    // The job is held at its first pause, so focus can be checked while the buttons are disabled.
    ASSERT_TRUE(pumpUntil([&] { return gate->waiting > 0; }, 10000)) << "the job did not start";
    ASSERT_EQ(actionsEnabled(), kAllOff);

    // Where the focus went when the button it was on was disabled.
    HWND parked = own(GetFocus());
    ASSERT_NE(parked, nullptr);
    EXPECT_TRUE(shown(parked) && enabled(parked)) << "focus on '" << getText(parked) << "'";
    HWND now = parked;
    if (k.tabDuringJob) {
      PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
      PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1);
      pump(50);
      now = own(GetFocus());
      EXPECT_NE(now, parked) << "Tab walks on";
      EXPECT_TRUE(shown(now) && enabled(now));
    }
    gate->open = true;
    ASSERT_TRUE(finish());
    // Focus goes back to the button unless Tab moved it during the job; then it stays where Tab
    // left it.
    EXPECT_EQ(own(GetFocus()), k.tabDuringJob ? now : h(k.button))
        << "focus on '" << getText(own(GetFocus())) << "' id " << GetDlgCtrlID(own(GetFocus()));
    printer.stop();
  }
}

TEST_F(Jobs, TabWalksTheControlsInCreationOrder) {
  start();
  ShowWindow(app->hwndMain, SW_SHOW);
  SetForegroundWindow(app->hwndMain);
  // Model 1 is chosen, so the controls that depend on a model are shown too.
  choose(idModel, 1);
  std::vector<HWND> want;
  // app->controls is in creation order. Only visible, enabled tab stops are expected stops.
  for (HWND c : app->controls)
    if ((GetWindowLongW(c, GWL_STYLE) & WS_TABSTOP) && shown(c) && enabled(c)) want.push_back(c);
  // More than 20 stops, so a short or broken walk cannot pass.
  ASSERT_GT(want.size(), 20u);

  SetFocus(want[0]);
  std::vector<HWND> got;
  for (size_t i = 0; i < want.size(); ++i) {
    HWND f = GetFocus();
    if (f && GetParent(f) != app->hwndMain) f = GetParent(f);  // the edit field of an editable box
    got.push_back(f);
    // Posted to the focused child, where a real Tab key would go.
    PostMessageW(GetFocus(), WM_KEYDOWN, VK_TAB, 1);
    PostMessageW(GetFocus(), WM_KEYUP, VK_TAB, 1);
    pump(30);
  }
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i)
    EXPECT_EQ(got[i], want[i]) << "stop " << i << ": '" << getText(got[i]) << "' id " << GetDlgCtrlID(got[i])
                               << ", expected id " << GetDlgCtrlID(want[i]);
}

}  // namespace
}  // namespace qv
