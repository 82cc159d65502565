// The print-queue link under Windows (or Wine): the calls made to the
// spooler through a stand-in, and the real spooler on a machine without
// print queues.
#include "link/spool_win.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "base/hex.h"
#include "base/wintext.h"
#include "link/spool.h"

namespace qv {
namespace {

// What the stand-in spooler saw, and which call fails (with which code).
struct Fake {
  // Names of the calls in the order they were made; join turns them into one string for
  // comparison.
  std::vector<std::string> calls;
  std::string name, docName, dataType, written;
  bool outputNull = false;
  DWORD level = 0;
  // Name of the call that should fail; no call is named like the default, so by default every call
  // succeeds.
  std::string failAt;
  DWORD failCode = 0;
  std::vector<std::wstring> printers;
};
// The lambdas capture nothing and reach the recorded state through this pointer, which the fixture
// sets and clears around each test.
Fake* fake = nullptr;

// Handed out by openPrinter and only compared afterwards, to check that the other calls get the
// same handle back.
HANDLE const kHandle = reinterpret_cast<HANDLE>(0x1234);

// Records the call, and on the chosen one sets the thread's last error to failCode before
// returning FALSE.
BOOL result(const char* call) {
  fake->calls.push_back(call);
  if (fake->failAt == call) {
    SetLastError(fake->failCode);
    return FALSE;
  }
  return TRUE;
}

SpoolCalls fakeCalls() {
  SpoolCalls c;
  c.openPrinter = [](LPWSTR name, LPHANDLE h, LPPRINTER_DEFAULTSW defaults) -> BOOL {
    fake->name = fromWide(name);
    EXPECT_EQ(defaults, nullptr);
    *h = kHandle;
    return result("open");
  };
  c.startDoc = [](HANDLE h, DWORD level, LPBYTE info) -> DWORD {
    EXPECT_EQ(h, kHandle);
    auto* doc = reinterpret_cast<DOC_INFO_1W*>(info);
    fake->level = level;
    fake->docName = fromWide(doc->pDocName);
    fake->outputNull = doc->pOutputFile == nullptr;
    fake->dataType = fromWide(doc->pDatatype);
    // Returns a nonzero job number on success and 0 on failure, the DWORD form that startDoc uses
    // instead of BOOL.
    return result("startDoc") ? 7 : 0;
  };
  c.startPage = [](HANDLE) -> BOOL { return result("startPage"); };
  c.write = [](HANDLE, LPVOID buf, DWORD n, LPDWORD written) -> BOOL {
    fake->written.assign(static_cast<const char*>(buf), n);
    *written = n;
    return result("write");
  };
  c.endPage = [](HANDLE) -> BOOL { return result("endPage"); };
  c.endDoc = [](HANDLE) -> BOOL { return result("endDoc"); };
  c.closePrinter = [](HANDLE h) -> BOOL {
    EXPECT_EQ(h, kHandle);
    return result("close");
  };
  // Lays the names out as the spooler does: the records first, the strings after them.
  c.enumPrinters = [](DWORD flags, LPWSTR name, DWORD level, LPBYTE buf, DWORD size, LPDWORD needed,
                      LPDWORD count) -> BOOL {
    EXPECT_EQ(flags, DWORD{6});
    EXPECT_EQ(name, nullptr);
    EXPECT_EQ(level, DWORD{4});
    // The first call passes no buffer to learn the size; both calls report it in *needed.
    const char* call = buf ? "enum" : "enumSize";
    // Records first, then each name with its terminator: one printer L"XP-80C" needs one
    // PRINTER_INFO_4W plus 7 wide characters.
    size_t need = fake->printers.size() * sizeof(PRINTER_INFO_4W);
    for (const auto& p : fake->printers) need += (p.size() + 1) * sizeof(wchar_t);
    *needed = static_cast<DWORD>(need);
    if (!buf) {
      result(call);
      SetLastError(ERROR_INSUFFICIENT_BUFFER);
      return FALSE;
    }
    // A buffer smaller than need also fails, like the real call.
    if (!result(call) || size < need) return FALSE;
    auto* info = reinterpret_cast<PRINTER_INFO_4W*>(buf);
    auto* text = reinterpret_cast<wchar_t*>(buf + fake->printers.size() * sizeof(PRINTER_INFO_4W));
    for (size_t i = 0; i < fake->printers.size(); ++i) {
      std::memcpy(text, fake->printers[i].c_str(), (fake->printers[i].size() + 1) * sizeof(wchar_t));
      // Each record points into the same buffer, so the names stay valid only as long as the
      // caller's buffer does.
      info[i] = PRINTER_INFO_4W{text, nullptr, 0};
      text += fake->printers[i].size() + 1;
    }
    *count = static_cast<DWORD>(fake->printers.size());
    return TRUE;
  };
  return c;
}

class Spool : public ::testing::Test {
 protected:
  // Tests that reset f with f = Fake{} keep this pointer valid, because f stays the same object.
  void SetUp() override { fake = &f; }
  void TearDown() override { fake = nullptr; }
  Fake f;
};

// A space follows every name, so the expected strings end with one.
std::string join(const std::vector<std::string>& v) {
  std::string s;
  for (const auto& x : v) s += x + " ";
  return s;
}

TEST_F(Spool, OneRawJobNamedSoThuTuWithTheBytesUnchanged) {
  // The length is given because the bytes contain a zero, which would otherwise end the literal.
  const Bytes data("\x1b@\x00\xff\x1f\x1b\x16\x0f", 8);
  // A non-ASCII queue name must reach openPrinter unchanged after the wide-string conversion.
  auto r = rawPrintWith(fakeCalls(), "Máy in Số 1", data);
  ASSERT_TRUE(r.has_value()) << r.error().msg;
  EXPECT_EQ(f.name, "Máy in Số 1");
  EXPECT_EQ(f.level, DWORD{1});
  EXPECT_EQ(f.docName, "So thu tu");
  EXPECT_TRUE(f.outputNull);
  EXPECT_EQ(f.dataType, "RAW");
  EXPECT_EQ(toHex(f.written), toHex(data));
  EXPECT_EQ(join(f.calls), "open startDoc startPage write endPage endDoc close ");
}

TEST_F(Spool, EachFailingCallGivesItsMessageAndClosesWhatWasOpened) {
  struct Case {
    const char* failAt;
    DWORD code;
    std::string message;
    const char* calls;
  } cases[] = {
      {"open", ERROR_INVALID_PRINTER_NAME,
       "không mở được máy in \"XP-80\" (" + sysMessage(ERROR_INVALID_PRINTER_NAME) + ")", "open "},
      {"startDoc", ERROR_ACCESS_DENIED, "máy in báo lỗi khi bắt đầu in (" + sysMessage(ERROR_ACCESS_DENIED) + ")",
       "open startDoc close "},
      {"write", ERROR_OUT_OF_PAPER, "gửi dữ liệu tới máy in lỗi (" + sysMessage(ERROR_OUT_OF_PAPER) + ")",
       "open startDoc startPage write endPage endDoc close "},
      // A page that does not start changes nothing.
      {"startPage", ERROR_ACCESS_DENIED, "", "open startDoc startPage write endPage endDoc close "},
  };
  for (const auto& k : cases) {
    // Each case starts from a clean record, so calls from an earlier case do not leak into the
    // next.
    f = Fake{};
    f.failAt = k.failAt;
    f.failCode = k.code;
    auto r = rawPrintWith(fakeCalls(), "XP-80", "abc");
    // Success is mapped to an empty message, so the startPage case expects "".
    EXPECT_EQ(r.has_value() ? "" : r.error().msg, k.message) << k.failAt;
    EXPECT_EQ(join(f.calls), k.calls) << k.failAt;
  }
}

TEST(SysMessage, SystemTextWithoutLineBreakOrTheCode) {
  std::string text = sysMessage(ERROR_FILE_NOT_FOUND);
  ASSERT_FALSE(text.empty());
  EXPECT_NE(text.back(), '\n');
  EXPECT_NE(text.back(), '\r');
  EXPECT_EQ(text.find("winapi error"), std::string::npos) << text;
  // A code without system text falls back to the number in decimal: 0x20001234 is 536875572.
  EXPECT_EQ(sysMessage(0x20001234), "winapi error #536875572");
}

TEST_F(Spool, ListsTheQueueNamesInTheSystemsOrder) {
  // Includes a network-style name with backslashes and non-ASCII text, to check that names and
  // their order come through unchanged.
  f.printers = {L"XP-80C", L"Máy in Số 1", L"\\\\server\\Quầy 2"};
  EXPECT_EQ(listPrintersWith(fakeCalls()), (std::vector<std::string>{"XP-80C", "Máy in Số 1", "\\\\server\\Quầy 2"}));
  EXPECT_EQ(join(f.calls), "enumSize enum ");
}

TEST_F(Spool, NoQueuesOrAFailingSecondCallGiveAnEmptyList) {
  EXPECT_TRUE(listPrintersWith(fakeCalls()).empty());
  // With no printers the size needed is 0, so only the sizing call is expected.
  EXPECT_EQ(join(f.calls), "enumSize ") << "nothing to fetch when the size needed is 0";
  f = Fake{};
  f.printers = {L"XP-80C"};
  f.failAt = "enum";
  EXPECT_TRUE(listPrintersWith(fakeCalls()).empty());
}

TEST(PtrStr, NullIsEmpty) {
  EXPECT_EQ(ptrStr(nullptr), "");
  EXPECT_EQ(ptrStr(L"Quầy 2"), "Quầy 2");
}

// The real spooler of a machine (or Wine prefix) without print queues.
TEST(RealSpooler, NoQueuesAndAMissingQueueFailsAtOpen) {
  // Depends on the machine having no print queues, so the open of any name fails.
  EXPECT_TRUE(listPrinters().empty());
  auto r = rawPrint("Không có máy in này", "abc");
  ASSERT_FALSE(r.has_value());
  const std::string prefix = "không mở được máy in \"Không có máy in này\" (";
  EXPECT_EQ(r.error().msg.substr(0, prefix.size()), prefix) << r.error().msg;
  EXPECT_EQ(r.error().msg.back(), ')');
  // Something must lie between the prefix and the closing parenthesis, which means the system's
  // message text is present.
  EXPECT_GT(r.error().msg.size(), prefix.size() + 1) << "the system's text is missing";
}

}  // namespace
}  // namespace qv
