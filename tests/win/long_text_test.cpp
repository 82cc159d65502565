// 100 000 characters pasted into each text box of the window: the form
// reads them back, the preview is refreshed and the window goes on
// answering, and the upload refuses with its length message, sending
// nothing.
#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <functional>
#include <string>

#include "../link/sink.h"
#include "win/jobs.h"
#include "window_fixture.h"

namespace qv {
namespace {

using wintest::Window;

// Words, ending in a letter (the form trims some boxes).
const std::string kLong = [] {
  std::string s = "Số";
  while (s.size() < 100000) s += " thứ tự";
  return s;
}();

struct Case {
  const char* name;
  Model brand;
  PrintKind mode;
  int box;
  std::function<std::string(const Config&)> field;  // what readUI made of the box
  const char* refusal;                              // the upload's message begins with it
  std::string text = kLong;
};

class LongText : public Window {};

TEST_F(LongText, EveryTextBoxTakesItAndTheUploadRefusesIt) {
  test::Sink printer;
  ASSERT_TRUE(printer.ok());
  const Case cases[] = {
      {"line 1, printer text", Model::Pelo, PrintKind::Text, lineBase(0),
       [](const Config& c) { return c.Lines[0].Text; }, "Lỗi: nội dung quá dài ("},
      {"label, printer text", Model::Pelo, PrintKind::Text, lineBase(4), [](const Config& c) { return c.Label.Text; },
       "Lỗi: nội dung quá dài ("},
      {"QR, printer text", Model::Pelo, PrintKind::Text, idQR, [](const Config& c) { return c.QR; },
       "Lỗi: nội dung quá dài ("},
      {"start number", Model::Pelo, PrintKind::Text, idStart, [](const Config& c) { return c.Start; },
       "Lỗi: nội dung quá dài (", std::string(100000, '7')},
      {"line 3, image", Model::Pelo, PrintKind::Image, lineBase(2), [](const Config& c) { return c.Lines[2].Text; },
       "Lỗi: phần dưới số cao "},
      {"Model Sira text", Model::Sira, PrintKind::Text, idText2, [](const Config& c) { return c.Text2; },
       "Lỗi: văn bản cho máy in hãng 2 dài "},
      {"Model Sira address", Model::Sira, PrintKind::Text, idQueueIP, [](const Config& c) { return c.QueueIP; },
       "Lỗi: địa chỉ IP (hãng 2) không hợp lệ: "},
  };
  start();
  for (const Case& k : cases) {
    Config c = defaultConfig();
    c.ModelSet = true;
    c.Brand = k.brand;
    c.Mode = k.mode;
    c.ConnType = Link::Tcp;
    c.Host = "127.0.0.1";
    c.Port = printer.port();
    // Small text keeps the image kind's raster (the whole text drawn) to a
    // few hundred megabytes less.
    for (Line& l : c.Lines) l.Pt = 6;
    fill(c);

    const auto begin = std::chrono::steady_clock::now();
    type(k.box, k.text);  // as a paste: one change notification
    ASSERT_TRUE(pumpUntil([&] { return k.field(app->cfg) == k.text; }, 120000)) << k.name << ": never read back";
    const auto took = std::chrono::steady_clock::now() - begin;
    std::printf("%s: read back and previewed in %s ms\n", k.name,
                std::to_string(std::chrono::duration_cast<std::chrono::milliseconds>(took).count()).c_str());
    EXPECT_EQ(app->preview.W, c.Paper) << k.name << ": the preview was refreshed";

    // The window still answers its messages.
    DWORD_PTR answer = 0;
    EXPECT_TRUE(SendMessageTimeoutW(app->hwndMain, WM_NULL, 0, 0, SMTO_ABORTIFHUNG, 5000, &answer)) << k.name;

    notify(idUpload, BN_CLICKED);
    const std::string status = getText(app->lblStatus);
    EXPECT_EQ(status.rfind(k.refusal, 0), 0u) << k.name << ": " << status.substr(0, 160);
    EXPECT_FALSE(app->busy) << k.name << ": nothing is sent";
    pumpUntil([&] { return !app->busy; }, 30000);
  }
  EXPECT_TRUE(printer.stop().empty()) << "nothing reached the printer";
}

}  // namespace
}  // namespace qv
