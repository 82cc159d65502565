#include "link/spool_win.h"

#include <cstdint>
#include <string_view>

#include "base/wintext.h"
#include "link/spool.h"

namespace qv {

namespace {

// Owns an open print queue and, once they are started, its document and
// page: they are ended and the queue closed in that order on every path.
class PrintJob {
 public:
  PrintJob(const SpoolCalls& api, HANDLE h) : api_(api), h_(h) {}
  ~PrintJob() {
    if (started_) {
      api_.endPage(h_);
      api_.endDoc(h_);
    }
    api_.closePrinter(h_);
  }
  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;
  HANDLE handle() const { return h_; }
  void started() { started_ = true; }

 private:
  const SpoolCalls& api_;
  HANDLE h_;
  bool started_ = false;
};

}  // namespace

std::string ptrStr(const wchar_t* p) { return p ? fromWide(p) : std::string(); }

std::string sysMessage(DWORD code) {
  const DWORD flags = FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS;
  wchar_t buf[1024];
  DWORD n = FormatMessageW(flags, nullptr, code, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), buf, 1024, nullptr);
  if (n == 0) n = FormatMessageW(flags, nullptr, code, 0, buf, 1024, nullptr);
  std::wstring_view text(buf, n);
  while (!text.empty() && (text.back() == L'\r' || text.back() == L'\n')) text.remove_suffix(1);
  if (text.empty()) return "winapi error #" + std::to_string(code);
  return fromWide(text);
}

Status rawPrintWith(const SpoolCalls& api, const std::string& printer, const Bytes& data) {
  std::wstring name = u16(printer);
  HANDLE h = nullptr;
  if (!api.openPrinter(name.data(), &h, nullptr))
    return fail(fillMsg("không mở được máy in \"%s\" (%v)", {printer, sysMessage(GetLastError())}));
  PrintJob job(api, h);

  wchar_t docName[] = L"So thu tu";
  wchar_t dataType[] = L"RAW";
  DOC_INFO_1W doc{docName, nullptr, dataType};
  if (api.startDoc(h, 1, reinterpret_cast<LPBYTE>(&doc)) == 0)
    return fail(fillMsg("máy in báo lỗi khi bắt đầu in (%v)", {sysMessage(GetLastError())}));
  job.started();
  api.startPage(h);

  // Blocks are far below 4 GiB. Drivers do not all report the count written
  // reliably, so the call's success is what counts. The buffer is only read.
  DWORD written = 0;
  if (!api.write(h, const_cast<char*>(data.data()), static_cast<DWORD>(data.size()), &written))
    return fail(fillMsg("gửi dữ liệu tới máy in lỗi (%v)", {sysMessage(GetLastError())}));
  return {};
}

std::vector<std::string> listPrintersWith(const SpoolCalls& api) {
  const DWORD flags = PRINTER_ENUM_LOCAL | PRINTER_ENUM_CONNECTIONS;
  DWORD needed = 0, count = 0;
  api.enumPrinters(flags, nullptr, 4, nullptr, 0, &needed, &count);
  if (needed == 0) return {};
  // Whole 8-byte units keep the returned records aligned.
  std::vector<std::uint64_t> buf((needed + 7) / 8);
  if (!api.enumPrinters(flags, nullptr, 4, reinterpret_cast<LPBYTE>(buf.data()), needed, &needed, &count)) return {};
  const auto* info = reinterpret_cast<const PRINTER_INFO_4W*>(buf.data());
  std::vector<std::string> names;
  names.reserve(count);
  for (DWORD i = 0; i < count; ++i) names.push_back(ptrStr(info[i].pPrinterName));
  return names;
}

Status rawPrint(const std::string& printer, const Bytes& data) { return rawPrintWith(SpoolCalls{}, printer, data); }

std::vector<std::string> listPrinters() { return listPrintersWith(SpoolCalls{}); }

}  // namespace qv
