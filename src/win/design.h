#pragma once
// Design files: the window edits one settings file at a time, the default
// one (beside the program, or in the configuration folder) or a design file
// the operator opened. That file is the one saved, the one whose journal
// takes the jobs' lines, the one the daily re-upload programs and where its
// LastUpload is recorded; the title names it when it is not the default.
//
// Switching to another file saves the form to the current one first, and
// is refused while a job runs (the job records its outcome in the file it
// was started from). The five most recent design files are kept beside the
// default settings file (NAME.recent for NAME.json), one UTF-8 path a line.
//
// Everything here runs on the window thread.
// The Windows headers need windows.h first.
// clang-format off
#include <windows.h>
#include <shellapi.h>
// clang-format on

#include <optional>
#include <string>

#include "win/app.h"

namespace qv {

// The guide, beside the program.
inline constexpr const char* kGuideFile = "huong-dan.html";

// WM_COPYDATA's dwData for a design path handed over by a second start; the
// data is the path in UTF-8, without a terminator, at most
// kMaxHandedOverBytes.
inline constexpr ULONG_PTR kHandOverDesign = 0x51564F44;
inline constexpr DWORD kMaxHandedOverBytes = 128 * 1024;

// The path made whole against the current folder (GetFullPathNameW); as it
// is when that fails.
std::string fullPath(const std::string& path);

// Start-up, before the settings are loaded: the design file of
// Options::designPath becomes the file edited, when it is there. Returns the
// status line's message when it is not (the default file is edited then),
// else nothing. Reads the recent list too.
std::optional<std::string> takeStartDesign(App& app);

// The window's title for the file edited (windowTitle).
void setTitle(const App& app);

// Opens the design at path (relative: from the current folder): the form is
// saved to the current file, the file is loaded (a damaged one with its
// warning in the status line, kept aside by the first save), the form
// filled from it and the preview drawn; it goes first in the recent list.
// Refused with a message in the status line, the current file kept, while a
// job runs, when nothing is at path (it then leaves the recent list), and
// when what is there cannot be read. True when it was opened.
bool openDesign(App& app, const std::string& path);
// "Mở mẫu phiếu…": the open dialog, then openDesign.
void openDesignDialog(App& app);
// Recent file `index` of the list, when there is one: openDesign.
void openRecent(App& app, size_t index);
// "Lưu": the form saved to the current file; the status line tells the
// outcome (a damaged file kept aside, or why nothing was saved).
void saveDesign(App& app);
// "Lưu mẫu phiếu thành…": the save dialog; the form is saved to the chosen
// file, which becomes the current one (the file edited before keeps what it
// had). A relative logo path that named a picture beside the old file is
// written as that picture's full path. Refused while a job runs.
void saveDesignAs(App& app);

// Asks the operator for a file (Options::chooseFile, else the system's
// dialog, which leaves the current folder as it was). Nothing on cancel.
std::optional<std::string> chooseFile(App& app, FileDialog kind);

// WM_DROPFILES: the first file dropped decides. A picture (.bmp, .png,
// .jpg, .jpeg) becomes the logo as "Chọn ảnh…" does, where the form has
// one; a .json file is opened as a design; anything else is refused with a
// message. The drop is released in every case.
void onDropFiles(App& app, HDROP drop);

// WM_COPYDATA from a second start: a design path (kHandOverDesign) is kept
// and WM_OPENHANDEDOVER posted. False for anything else.
bool onCopyData(App& app, const COPYDATASTRUCT& data);
// WM_OPENHANDEDOVER: the window comes back and opens the design handed over.
void onOpenHandedOver(App& app);
// The second start's side: hands path (made whole) to the running window;
// false when it did not take it within a few seconds.
bool handOverDesign(HWND running, const std::string& path);

// The design path on a command line: its first argument that is not an
// option ("--…"); empty when there is none.
std::string designRequested(const wchar_t* commandLine);

}  // namespace qv
