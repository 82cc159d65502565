/*
 * Turns the settings file's text into a repaired, migrated Config and back into text. Reading
 * parses the text to a JSON document, then readObject matches each key against a Field table and
 * the take overload for the field's type fills it; configFromDoc then replaces out-of-range
 * values, runs the version migrations and always ends with Version 4. Writing walks the same
 * tables with the put overloads, so the key order and names match reading. Saves go through
 * files::saveFile, and recordLastUpload rewrites only one member of the text on disk, retrying
 * while other saves intervene.
 */
#include "settings/config.h"

#include <charconv>
#include <cstdint>
#include <limits>
#include <string_view>
#include <variant>

#include "settings/fileio.h"
#include "settings/json_text.h"

namespace qv {

namespace {

constexpr std::string_view kFileName = "fendral.json";
constexpr std::string_view kFolderName = "Nalvoro";

// One key of the file and the field it fills. The same tables drive reading
// and writing, so the key order of the file is the order of these rows.
template <class R>
struct Field {
  std::string_view key;
  // std::visit on this variant picks the take or put overload that matches the member's type, so
  // one row serves both directions.
  std::variant<std::string R::*, std::int64_t R::*, double R::*, bool R::*, std::vector<Line> R::*, Line R::*> at;
};

// Used both for each element of "lines" and for "label".
constexpr Field<Line> kLineFields[] = {
    {"text", &Line::Text},     {"font", &Line::Font},   {"pt", &Line::Pt},   {"bold", &Line::Bold},
    {"italic", &Line::Italic}, {"align", &Line::Align}, {"top", &Line::Top},
};

constexpr Field<Config> kConfigFields[] = {
    {"connType", &Config::ConnType},
    {"printer", &Config::Printer},
    {"host", &Config::Host},
    {"port", &Config::Port},
    {"paper", &Config::Paper},
    {"mode", &Config::Mode},
    {"logo", &Config::Logo},
    {"logoWidth", &Config::LogoWidth},
    {"logoAlign", &Config::LogoAlign},
    {"lines", &Config::Lines},
    {"label", &Config::Label},
    {"start", &Config::Start},
    {"numW", &Config::NumW},
    {"numH", &Config::NumH},
    {"qr", &Config::QR},
    {"qrSize", &Config::QRSize},
    {"qrAlign", &Config::QRAlign},
    {"qrPos", &Config::QRPos},
    {"numMethod", &Config::NumMethod},
    {"backMM", &Config::BackMM},
    {"backCmd", &Config::BackCmd},
    {"dateMode", &Config::DateMode},
    {"sep", &Config::Sep},
    {"sepLen", &Config::SepLen},
    {"autoDaily", &Config::AutoDaily},
    {"kind", &Config::Kind},
    {"lastUpload", &Config::LastUpload},
    {"modelSet", &Config::ModelSet},
    {"brand", &Config::Brand},
    {"copies", &Config::Copies},
    {"textPos", &Config::TextPos},
    {"queueIP", &Config::QueueIP},
    {"text2", &Config::Text2},
    {"version", &Config::Version},
};

// --- reading ---------------------------------------------------------------

template <class R, size_t N>
void readObject(const JsonDoc& obj, R& rec, const Field<R> (&fields)[N]);

// Each take() changes the field only when the value has the field's type;
// anything else (null included) leaves it as it was.
void take(const JsonDoc& v, std::string& f) {
  if (v.is_string()) f = v.get_ref<const std::string&>();
}

void take(const JsonDoc& v, std::int64_t& f) {
  // The reader gives non-negative integers as unsigned and anything with a
  // fraction or an exponent as a float, whatever its value: 1.0 and 1e2 are
  // refused here like 1.5.
  if (v.is_number_unsigned()) {
    const auto u = v.get<std::uint64_t>();
    // Values above the int64 maximum leave the field as it was; for example 18446744073709551615
    // changes nothing, while -5 arrives through the integer branch and is taken.
    if (u <= static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) f = static_cast<std::int64_t>(u);
  } else if (v.is_number_integer()) {
    f = v.get<std::int64_t>();
  }
}

void take(const JsonDoc& v, double& f) {
  // Integers are accepted too, so "pt": 11 reads as 11.0.
  if (v.is_number()) f = v.get<double>();
}

void take(const JsonDoc& v, bool& f) {
  if (v.is_boolean()) f = v.get<bool>();
}

void take(const JsonDoc& v, Line& f) {
  if (v.is_object()) readObject(v, f, kLineFields);
}

void take(const JsonDoc& v, std::vector<Line>& f) {
  // A non-array value keeps the current lines.
  if (!v.is_array()) return;
  const auto& entries = v.get_ref<const JsonDoc::array_t&>();
  if (entries.size() != 4) {
    f.clear();  // not four lines: the loader puts the defaults back
    return;
  }
  f.resize(4);
  // Each row starts from its own default, not from what the field held, so a key missing in an
  // element gets the row's default, and an element that is not an object leaves the whole row at
  // its default.
  for (int row = 0; row < 4; ++row) {
    f[row] = defaultLine(row);
    take(entries[row], f[row]);
  }
}

// Keys are taken in file order, so of two keys that match the same field
// (repeated, or spelled in another letter case) the later one counts.
template <class R, size_t N>
void readObject(const JsonDoc& obj, R& rec, const Field<R> (&fields)[N]) {
  // Keys that match no field are ignored.
  for (const auto& [key, value] : obj.get_ref<const JsonDoc::object_t&>()) {
    for (const auto& f : fields) {
      if (sameJsonKey(key, f.key)) {
        // The break stops at the first matching field, so one key fills at most one field.
        std::visit([&](auto member) { take(value, rec.*member); }, f.at);
        break;
      }
    }
  }
}

// --- writing ---------------------------------------------------------------

void indent(std::string& out, int level) { out.append(static_cast<size_t>(level) * 2, ' '); }

// Declared ahead because put for a Line, defined before it, writes a nested object.
template <class R, size_t N>
void writeObject(std::string& out, const R& rec, const Field<R> (&fields)[N], int level);

void put(std::string& out, const std::string& v, int) { appendJsonString(out, v); }

void put(std::string& out, std::int64_t v, int) {
  // 24 bytes hold the longest int64 text, "-9223372036854775808" (20 characters), so to_chars
  // cannot run out of room.
  char buf[24];
  auto r = std::to_chars(buf, buf + sizeof buf, v);
  out.append(buf, r.ptr);
}

void put(std::string& out, double v, int) { appendJsonNumber(out, v); }

void put(std::string& out, bool v, int) { out += v ? "true" : "false"; }

void put(std::string& out, const Line& v, int level) { writeObject(out, v, kLineFields, level); }

void put(std::string& out, const std::vector<Line>& v, int level) {
  // Writing "[]" keeps the file valid; on the next load a non-four array is cleared and the
  // defaults are put back.
  if (v.empty()) {
    out += "[]";
    return;
  }
  // Each element goes on its own line one level deeper; the "lines" value sits at level 1, so its
  // objects start 4 spaces in, their keys 6, and the closing bracket 2.
  out += "[\n";
  for (size_t i = 0; i < v.size(); ++i) {
    indent(out, level + 1);
    put(out, v[i], level + 1);
    out += i + 1 < v.size() ? ",\n" : "\n";
  }
  indent(out, level);
  out += ']';
}

template <class R, size_t N>
void writeObject(std::string& out, const R& rec, const Field<R> (&fields)[N], int level) {
  // The brace follows the key or the array indentation on the same line, so nothing is indented
  // before it; the caller indents.
  out += "{\n";
  for (size_t i = 0; i < N; ++i) {
    indent(out, level + 1);
    appendJsonString(out, fields[i].key);
    out += ": ";
    std::visit([&](auto member) { put(out, rec.*member, level + 1); }, fields[i].at);
    out += i + 1 < N ? ",\n" : "\n";
  }
  indent(out, level);
  // No newline follows the closing brace, so the top-level text ends with "}".
  out += '}';
}

// Both bounds are inclusive.
bool inRange(std::int64_t v, std::int64_t lo, std::int64_t hi) { return v >= lo && v <= hi; }

}  // namespace

void fixLine(Line& line, const Line& def) {
  if (line.Font.empty()) line.Font = def.Font;
  if (!(line.Pt >= 6 && line.Pt <= 200)) line.Pt = def.Pt;  // also catches NaN
  // Align is reset to centre (1), not to def.Align.
  if (!inRange(line.Align, 0, 2)) line.Align = 1;
}

namespace {

// The record from a file's document (nothing: the file was not well-formed
// JSON, or not read at all when fileRead is false).
Config configFromDoc(const std::optional<JsonDoc>& doc, bool fileRead) {
  // Starting from the defaults means every key absent from the file keeps its default value.
  Config c = defaultConfig();
  // Well-formed JSON that is not an object (an array, a number, null) holds
  // no keys and changes nothing, like text that is not JSON.
  if (fileRead && doc && doc->is_object()) readObject(*doc, c, kConfigFields);

  // Happens when take cleared an array that did not hold exactly four lines.
  if (c.Lines.size() != 4) c.Lines = defaultConfig().Lines;
  for (int row = 0; row < 4; ++row) fixLine(c.Lines[row], defaultLine(row));
  fixLine(c.Label, defaultLabel());

  // Every value but 384 becomes 576; a port of 0 means unset, and any other port is kept.
  if (c.Paper != 384) c.Paper = 576;
  if (c.Port == 0) c.Port = 9100;
  if (c.ConnType != "tcp") c.ConnType = "spool";
  if (c.Start.empty()) c.Start = "001";
  if (!inRange(c.NumW, 1, 8)) c.NumW = 4;
  if (!inRange(c.NumH, 1, 8)) c.NumH = 4;

  // The migrations run in this order on the version as each step leaves it. A file at version 1
  // gets the number method 2, then ModelSet true, then BackMM 0, and ends at 4. A file without
  // "version" keeps the default 4 and is not migrated.
  if (c.Version < 2) {
    c.NumMethod = 2;
    c.Version = 2;
  }
  if (fileRead && c.Version < 4) c.ModelSet = true;
  if (c.Version < 3) {
    c.BackMM = 0;
    c.Version = 3;
  }

  // Range repairs come after the migrations, so values the migrations wrote are checked as well;
  // for example, a BackMM of 45 becomes 0.
  if (!inRange(c.BackMM, 0, 30)) c.BackMM = 0;
  if (!inRange(c.Copies, 1, 2)) c.Copies = 1;
  if (c.QueueIP.empty()) c.QueueIP = "0.0.0.0";
  if (c.Text2.empty()) c.Text2 = "SỐ THỨ TỰ CỦA BẠN";
  if (!inRange(c.QRSize, 2, 12)) c.QRSize = 5;
  if (!inRange(c.LogoWidth, 10, 100)) c.LogoWidth = 50;
  if (!inRange(c.SepLen, 5, 48)) c.SepLen = 40;

  // Every loaded record leaves at 4, so the next save writes 4 and the migrations run once per
  // file.
  c.Version = 4;
  return c;
}

// A file that holds no settings: kept aside before a save replaces it.
bool holdsNoSettings(std::string_view text) {
  // The same test a load uses to report Damaged: text that does not parse, or parses to something
  // other than an object.
  const std::optional<JsonDoc> doc = parseJson(text);
  return !doc || !doc->is_object();
}

// Operator messages; fillMsg fills each %s or %d in order from the list it is given (path, line,
// column, kept name).
constexpr const char* kMsgDamaged =
    "file cài đặt %s hỏng (dòng %d, cột %d) – đang dùng cài đặt mặc định; lần lưu tới sẽ giữ file cũ là %s";
constexpr const char* kMsgNotObject =
    "file cài đặt %s không chứa cài đặt (không phải một đối tượng JSON) – đang dùng cài đặt mặc định; lần lưu tới "
    "sẽ giữ file cũ là %s";
constexpr const char* kMsgTooLarge =
    "file cài đặt %s quá lớn (hơn 16 MiB), không đọc – đang dùng cài đặt mặc định; lần lưu tới sẽ giữ file cũ là %s";
constexpr const char* kMsgUnreadable =
    "không đọc được file cài đặt %s – đang dùng cài đặt mặc định và sẽ không lưu đè lên nó";
constexpr const char* kMsgNotAFile = "%s không phải là file thường – đang dùng cài đặt mặc định và sẽ không lưu vào đó";

constexpr const char* kMsgNoFileToRecord = "không còn file cài đặt %s – chưa ghi được ngày nạp";
constexpr const char* kMsgNotRecorded = "không đọc được file cài đặt %s – chưa ghi được ngày nạp";
constexpr const char* kMsgDamagedNotRecorded =
    "file cài đặt %s hỏng (không phải một đối tượng JSON) – không ghi đè lên nó, chưa ghi được ngày nạp";

LoadedConfig notRead(const std::string& path, files::ReadFault fault) {
  // A file too large to read counts as Damaged, so the next save keeps it aside; a non-regular
  // file and every other fault count as Unreadable, which is never saved over.
  switch (fault) {
    case files::ReadFault::Missing: return {defaultConfig(), SettingsFile::Missing, {}};
    case files::ReadFault::TooLarge:
      return {defaultConfig(), SettingsFile::Damaged, fillMsg(kMsgTooLarge, {path, files::nextKeptName(path)})};
    case files::ReadFault::NotAFile:
      return {defaultConfig(), SettingsFile::Unreadable, fillMsg(kMsgNotAFile, {path})};
    default: return {defaultConfig(), SettingsFile::Unreadable, fillMsg(kMsgUnreadable, {path})};
  }
}

}  // namespace

Config configFromText(const std::string& text, bool fileRead) {
  // When the file was not read, the text is not parsed and the defaults stand.
  return configFromDoc(fileRead ? parseJson(text) : std::nullopt, fileRead);
}

LoadedConfig loadConfigFile(const std::string& path) {
  const std::expected<std::string, files::ReadFault> text = files::readRegular(path, files::kMaxReadBytes);
  if (!text) return notRead(path, text.error());
  JsonPlace where;
  const std::optional<JsonDoc> doc = parseJson(*text, &where);
  // The record is built even when parsing failed (the defaults after repair); only the state and
  // the warning tell the two apart.
  LoadedConfig out{configFromDoc(doc, true), SettingsFile::Read, {}};
  if (!doc) {
    out.state = SettingsFile::Damaged;
    out.warning = fillMsg(kMsgDamaged, {path, std::to_string(where.line), std::to_string(where.column),
                                        files::nextKeptName(path)});
  } else if (!doc->is_object()) {
    out.state = SettingsFile::Damaged;
    out.warning = fillMsg(kMsgNotObject, {path, files::nextKeptName(path)});
  }
  return out;
}

std::string configJson(const Config& c) {
  std::string out;
  out.reserve(2048);
  writeObject(out, c, kConfigFields, 0);
  return out;
}

std::string cfgPathIn(const std::optional<std::string>& exeDir, const std::optional<std::string>& configDir) {
  // An existing file beside the executable wins; otherwise the executable folder is used when a
  // probe file can be created there.
  if (exeDir) {
    std::string candidate = files::joinPath(*exeDir, kFileName);
    if (files::exists(candidate)) return candidate;
    if (files::canCreate(candidate + ".test")) return candidate;
  }
  // The bare name is resolved later against the current folder.
  if (!configDir) return std::string(kFileName);
  std::string folder = files::joinPath(*configDir, kFolderName);
  // Failures are ignored, so the path is returned even when the folder could not be made.
  files::makeFolders(folder);
  return files::joinPath(folder, kFileName);
}

std::string cfgPath() { return cfgPathIn(files::exeFolder(), files::userConfigFolder()); }

Config loadConfigFrom(const std::string& path, bool* readOk) {
  LoadedConfig l = loadConfigFile(path);
  // Damaged counts as read: the file was there and its bytes were read.
  if (readOk) *readOk = l.state == SettingsFile::Read || l.state == SettingsFile::Damaged;
  return std::move(l.cfg);
}

Config loadConfig() { return loadConfigFrom(cfgPath()); }

Result<SavedConfig> saveConfigFile(const Config& c, const std::string& path) {
  files::SaveRules rules;
  rules.damaged = holdsNoSettings;
  Result<files::Saved> saved = files::saveFile(configJson(c), path, rules);
  // The save's own message is passed on unchanged.
  if (!saved) return std::unexpected(saved.error());
  return SavedConfig{std::move(saved->path), std::move(saved->keptAs)};
}

Status recordLastUpload(const std::string& path, const std::string& date) {
  std::string value;
  // The date becomes a quoted JSON string, ready to set as the member's value.
  appendJsonString(value, date);
  // Another save between the read and the rename makes the save refuse;
  // the file is then read again. A few rounds are plenty: saves are rare.
  constexpr int kRounds = 5;
  Status saved;
  for (int round = 0; round < kRounds; ++round) {
    const std::expected<std::string, files::ReadFault> text = files::readRegular(path, files::kMaxReadBytes);
    // A missing file is refused, not created, because this only edits an existing settings file.
    if (!text && text.error() == files::ReadFault::Missing) return fail(fillMsg(kMsgNoFileToRecord, {path}));
    if (!text) return fail(fillMsg(kMsgNotRecorded, {path}));
    const std::optional<std::string> changed = withMember(*text, "lastUpload", value);
    // Nothing comes back when the text is not a JSON object, and such a file is never replaced
    // here.
    if (!changed) return fail(fillMsg(kMsgDamagedNotRecorded, {path}));
    files::SaveRules rules;
    // The save refuses when the file no longer holds this text; the pointer stays valid because
    // text lives until the end of this round.
    rules.unchangedFrom = &*text;
    const Result<files::Saved> done = files::saveFile(*changed, path, rules);
    if (done) return {};
    saved = std::unexpected(done.error());
    // When the file still holds what was read, the refusal was not caused by another save, so
    // retrying cannot help; after the last round the latest refusal is returned.
    if (files::readRegular(path, files::kMaxReadBytes) == *text) break;  // refused for a reason of its own
  }
  return saved;
}

// The refusal's message is dropped.
bool saveConfigTo(const Config& c, const std::string& path) { return saveConfigFile(c, path).has_value(); }

// The path is decided again on each call, and the result is ignored.
void saveConfig(const Config& c) { saveConfigTo(c, cfgPath()); }

}  // namespace qv
