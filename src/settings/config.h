#pragma once
// The settings record: every choice the operator makes, and the content of
// the settings file "fendral.json".
//
// Loading never fails: a missing, unreadable or damaged file gives the
// defaults, values out of range are repaired and older files migrated; what
// was found is told to callers that ask (loadConfigFile). A save never loses
// what the operator had: a failed save leaves the old file in place, and a
// damaged file is kept aside before the first save replaces it.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/error.h"
#include "settings/choices.h"

namespace qv {

// One configurable text line of the ticket.
struct Line {
  std::string Text;    // "text": the words printed (UTF-8)
  std::string Font;    // "font": face name for the image kind
  double Pt = 11;      // "pt": size in points, 6..200
  bool Bold = false;   // "bold"
  bool Italic = false; // "italic"
  std::int64_t Align = 1;  // "align": 0 left, 1 centre, 2 right
  bool Top = true;     // "top": above the number (true) or below it
  bool operator==(const Line&) const = default;
};

// The settings record; field order is the key order of the file. The
// choices have their named types (settings/choices.h); a numbered choice
// keeps the number the file holds, named or not.
struct Config {
  Link ConnType = Link::Spool;  // "connType": "tcp" the LAN, any other word a Windows print queue
  std::string Printer;       // "printer": print queue name
  std::string Host;          // "host": printer address for the LAN link
  std::int64_t Port = 0;     // "port"
  std::int64_t Paper = 0;    // "paper": 576 (80 mm) or 384 (58 mm) dots
  PrintKind Mode = PrintKind::Image;  // "mode": 0 image, other printer text
  std::string Logo;          // "logo": logo file path, empty = none
  std::int64_t LogoWidth = 0;  // "logoWidth": percent of the printable width
  std::int64_t LogoAlign = 0;  // "logoAlign": 0 left, 1 centre, 2 right
  std::vector<Line> Lines;   // "lines": the four text lines
  Line Label;                // "label": the title directly above the number
  std::string Start;         // "start": first number as typed
  std::int64_t NumW = 0;     // "numW": 1..8
  std::int64_t NumH = 0;     // "numH": 1..8
  std::string QR;            // "qr": QR content, blank = none
  std::int64_t QRSize = 0;   // "qrSize": module size 2..12
  std::int64_t QRAlign = 0;  // "qrAlign"
  QRPlace QRPos = QRPlace::BelowNumber;        // "qrPos": 0 below the number, 1 end, 2 top
  NumberSize NumMethod = NumberSize::Factors;  // "numMethod": 0 GS !, 1 ESC !, 2 printer's choice
  std::int64_t BackMM = 0;   // "backMM": pull-back before the number, 0..30 mm
  PullBack BackCmd = PullBack::EscK;     // "backCmd": 0 ESC K, 1 ESC e
  DateShown DateMode = DateShown::None;  // "dateMode": 0 none, 1 date, 2 time and date
  bool Sep = false;          // "sep"
  std::int64_t SepLen = 0;   // "sepLen": 5..48 characters
  bool AutoDaily = false;    // "autoDaily"
  Encoding Kind = Encoding::Cp1258;  // "kind": 0 CP1258, 1 UTF-8, 2 without diacritics
  std::string LastUpload;    // "lastUpload": YYYY-MM-DD of the last successful upload
  bool ModelSet = false;     // "modelSet": a printer model has been chosen
  Model Brand = Model::Pelo;  // "brand": 0 Model Pelo, 1 Model Sira, 2 Model Tuvo
  std::int64_t Copies = 0;   // "copies": 1 or 2
  std::int64_t TextPos = 0;  // "textPos": kept unchanged
  std::string QueueIP;       // "queueIP": Model Sira's IP field
  std::string Text2;         // "text2": Model Sira's text line
  std::int64_t Version = 0;  // "version": always 4 after loading
  bool operator==(const Config&) const = default;
};

// The defaults, with their own four default lines.
Config defaultConfig();

// The default line of row 0..3, and the default label.
Line defaultLine(int row);
Line defaultLabel();

// Repairs one line against the default of its row: empty Font, Pt outside
// 6..200 and Align outside 0..2 are replaced.
void fixLine(Line& line, const Line& def);

// Full path of the settings file, decided anew on every call: beside the
// executable when the file exists there or the folder is writable, else in
// "Nalvoro" under the user's configuration folder, else "fendral.json" in the
// current folder.
std::string cfgPath();

// The choice of cfgPath() for a given executable folder and user
// configuration folder (nothing: the platform could not tell). Probes the
// executable folder with "fendral.json.test" (created and deleted) and
// creates "Nalvoro" in the configuration folder when that is the choice.
std::string cfgPathIn(const std::optional<std::string>& exeDir, const std::optional<std::string>& configDir);

// The settings to start with (from cfgPath()). Never fails.
Config loadConfig();

// What a load found at the settings file's path.
enum class SettingsFile {
  Missing,     // nothing there: the defaults; the first save creates it
  Read,        // a JSON object, read with the rules above
  Damaged,     // not a JSON object (a stray comma, a comment, NaN, UTF-16), or
               // over 16 MiB and not read: the defaults; the first save keeps
               // the file as "<name>.damaged" (numbered) before replacing it
  Unreadable,  // there but not readable (permissions), or not a regular file
               // (a folder, a FIFO, a device): the defaults; never saved over
};

// A load and what it found. warning is the operator's message for Damaged
// and Unreadable (Vietnamese, naming the file; for a damaged file the line
// and column where the JSON reader stopped, and the name it will be kept
// under), empty otherwise.
struct LoadedConfig {
  Config cfg;
  SettingsFile state = SettingsFile::Missing;
  std::string warning;
};

// Loads from an explicit path with the rules above. Only a regular file of
// at most 16 MiB is read: a FIFO or a device is never opened for reading.
LoadedConfig loadConfigFile(const std::string& path);

// loadConfigFile(path).cfg. readOk, when given, tells whether the file was
// there and readable (Read or Damaged).
Config loadConfigFrom(const std::string& path, bool* readOk = nullptr);

// Applies the reading, repair and migration rules to a file's content
// (fileRead false: the file could not be read, the defaults stand).
Config configFromText(const std::string& text, bool fileRead);

// The file text exactly as saved: two-space indentation, keys in field
// order, <, > and & escaped, no newline at the end.
std::string configJson(const Config& c);

// Saves to cfgPath(); failures are silent and leave the old file.
void saveConfig(const Config& c);

// What a save did: the file written (the end of the symbolic links at the
// path, which are kept), and where a damaged file it replaced was kept
// (empty when there was none).
struct SavedConfig {
  std::string path;
  std::string keptAs;
};

// Saves to an explicit path as one atomic replacement (files::saveFile): a
// temporary file of its own beside the file, flushed, then renamed over it,
// keeping the mode (and, where allowed, the owner) of the file it replaces.
// A file there that holds no settings (Damaged above) is first kept as
// "<name>.damaged", ".damaged.1", … Refused, with the operator's message,
// when the file cannot be read or is read-only, when a folder or another
// special file stands there, and when nothing could be written; the old
// file is then intact and nothing is left beside it.
Result<SavedConfig> saveConfigFile(const Config& c, const std::string& path);

// Records the date of a successful upload (YYYY-MM-DD) in the settings file
// at path as it is on disk at this moment: only the value of its
// "lastUpload" key changes (added at the end of the object when the file
// has none), every other byte stays, so what was saved there meanwhile (by
// the window, by hand, by another job) is kept. Written as every save is
// (files::saveFile: a temporary file of its own, renamed over the file),
// and only while the file still holds what was read; a save that came in
// between is read again. Refused, with the operator's message naming the
// file, when there is no file, when it cannot be read or holds no settings
// (a damaged file is never replaced here), and when the save is refused.
Status recordLastUpload(const std::string& path, const std::string& date);

// saveConfigFile(c, path).has_value().
bool saveConfigTo(const Config& c, const std::string& path);

// The file a design's logo path names, for reading it. A relative logo path
// is taken from the folder of the settings file that holds it when a file is
// there (a design keeps its logo beside it, wherever it is opened from), and
// otherwise as written, from the current folder (as files written before
// expect). A blank or absolute logo path, and a settings path without a
// folder, give the logo path as it is.
std::string logoPathFor(const std::string& logo, const std::string& settingsPath);

// The logo path for a design saved from the settings file `from` as `to`,
// so that it names the same picture: the path logoPathFor found from `from`
// when `to` would find another (a relative path led beside `from`); else
// the logo path as it is.
std::string logoPathMoved(const std::string& logo, const std::string& from, const std::string& to);

// c with its logo path made readable from any current folder (logoPathFor):
// what the ticket programmes and the preview are given. The settings file
// keeps the path as written.
Config withDesignLogo(Config c, const std::string& settingsPath);

}  // namespace qv
