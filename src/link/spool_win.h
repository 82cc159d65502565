#pragma once
// The print-queue calls behind rawPrint and listPrinters, as a table of
// function pointers so a test can stand in for the spooler and see what is
// passed. Windows only.
#ifdef _WIN32
#include <windows.h>
#include <winspool.h>

#include <string>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"

namespace qv {

struct SpoolCalls {
  BOOL(WINAPI* openPrinter)(LPWSTR, LPHANDLE, LPPRINTER_DEFAULTSW) = OpenPrinterW;
  DWORD(WINAPI* startDoc)(HANDLE, DWORD, LPBYTE) = StartDocPrinterW;
  BOOL(WINAPI* startPage)(HANDLE) = StartPagePrinter;
  BOOL(WINAPI* write)(HANDLE, LPVOID, DWORD, LPDWORD) = WritePrinter;
  BOOL(WINAPI* endPage)(HANDLE) = EndPagePrinter;
  BOOL(WINAPI* endDoc)(HANDLE) = EndDocPrinter;
  BOOL(WINAPI* closePrinter)(HANDLE) = ClosePrinter;
  BOOL(WINAPI* enumPrinters)(DWORD, LPWSTR, DWORD, LPBYTE, DWORD, LPDWORD, LPDWORD) = EnumPrintersW;
};

// rawPrint and listPrinters over the given calls.
Status rawPrintWith(const SpoolCalls& api, const std::string& printer, const Bytes& data);
std::vector<std::string> listPrintersWith(const SpoolCalls& api);

// The text of a NUL-terminated UTF-16 string; empty for a null pointer.
std::string ptrStr(const wchar_t* p);

// The system's message for an error code: US English where the system has
// it, else its default language, without the trailing line break;
// "winapi error #<code>" when there is no text for the code.
std::string sysMessage(DWORD code);

}  // namespace qv
#endif
