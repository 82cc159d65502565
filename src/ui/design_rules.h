#pragma once
// The design files of the window, free of Windows: the title that names the
// file being edited, what a file dropped on the window is, the list of
// recently used design files and how the system menu shows it, and the
// order in which the keyboard and a screen reader meet the form's controls.
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

// The program's own window title.
inline constexpr const char* kProgramTitle = "Phần mềm in số thứ tự Tavik – Cài đặt & nạp mẫu phiếu";

// What follows the last "/" or "\" of a path (all of it when there is none).
std::string_view fileName(std::string_view path);

// The window's title while a design file is edited: the program's title for
// the default settings file (designPath empty); else the file's name, " – "
// and the program's title.
std::string windowTitle(std::string_view designPath);

// What a file dropped on the window is, by its extension in any letter case.
enum class Dropped {
  Design,  // .json: opened as a design
  Logo,    // .bmp, .png, .jpg, .jpeg: becomes the logo
  Other,   // refused
};
Dropped droppedKind(std::string_view path);

// The recently used design files, most recent first.
inline constexpr size_t kRecentFiles = 5;
// How many characters of a path a menu entry shows.
inline constexpr size_t kRecentChars = 60;

// Whether two paths name the same file (on Windows: without regard to
// letter case).
using SamePath = std::function<bool(std::string_view, std::string_view)>;

// path first, then the entries of `list` that are not the same file, in
// their order, at most kRecentFiles in all.
std::vector<std::string> addRecent(const std::vector<std::string>& list, const std::string& path, const SamePath& same);
// list without the entries that are the same file as path.
std::vector<std::string> dropRecent(const std::vector<std::string>& list, const std::string& path,
                                    const SamePath& same);

// The list as it is kept in its file: one UTF-8 path a line.
std::string recentText(const std::vector<std::string>& list);
// The list read back from that text: its non-empty lines (a "\r" before the
// line end dropped), lines holding a NUL left out, at most kRecentFiles.
std::vector<std::string> parseRecent(std::string_view text);

// The menu caption of entry `index` (0-based): "&" and its number, a blank,
// then the path with every "&" doubled (a menu would take one as a
// mnemonic). A path over kRecentChars characters becomes kRecentChars at
// most: its beginning, cut after a folder or before a word where it can,
// "…", and the separator and file name (of a name too long, its end).
std::string recentCaption(size_t index, std::string_view path);

// A control's rectangle (layout units) for the reading order.
struct Box {
  int x = 0, y = 0, w = 0, h = 0;
};

// The order in which a reader meets the boxes of a form laid out in rows:
// row by row from the top, left to right within a row. A box belongs to the
// row of its first line: its top 28 units (a field's height; drop-down
// boxes state their open list's height), whose middle is within 12 units of
// the middle of the row's first box. Boxes in the same place keep their
// given order. Indexes into boxes.
std::vector<size_t> readingOrder(const std::vector<Box>& boxes);

}  // namespace qv
