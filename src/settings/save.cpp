// Saving a file without ever losing the old one: the portable part of
// files::saveFile. The platform files give the steps (inspect, TempFile,
// keepAs, replace).
#include <string>

#include "settings/fileio.h"

namespace qv::files {

namespace {

constexpr const char* kMsgWrite = "không ghi được file %s";
constexpr const char* kMsgNotAFile = "%s không phải là file thường – không ghi vào đó";
constexpr const char* kMsgReadOnly = "file %s chỉ đọc – không ghi đè lên nó";
constexpr const char* kMsgUnreadable = "không đọc được file %s – không ghi đè lên nó";
constexpr const char* kMsgNotKept = "không giữ lại được file hỏng %s – không ghi đè lên nó";
constexpr const char* kMsgLinks = "không theo được liên kết %s";
constexpr const char* kMsgChanged = "file %s vừa được lưu lại – không ghi đè lên nó";
constexpr int kMaxKept = 1000;

std::unexpected<Error> refuse(const char* pattern, const std::string& path) { return fail(fillMsg(pattern, {path})); }

// Whether the file at t must be kept before it is replaced; an error when it
// cannot even be read for that.
Result<bool> mustKeep(const Target& t, const SaveRules& rules) {
  if (!rules.damaged || !t.exists) return false;
  std::expected<std::string, ReadFault> old = readRegular(t.path, kMaxReadBytes);
  if (old) return !old->empty() && rules.damaged(*old);
  switch (old.error()) {
    case ReadFault::Missing: return false;  // removed meanwhile
    case ReadFault::TooLarge: return true;
    default: return refuse(kMsgUnreadable, t.path);
  }
}

// Keeps the file at path under the first free kept name; empty when another
// save moved it away meanwhile.
Result<std::string> keepDamaged(const std::string& path) {
  auto kept = keepFirstFree(path, kMaxKept);
  if (kept) return *kept;
  if (kept.error().gone) return std::string();
  return refuse(kMsgNotKept, path);
}

}  // namespace

std::string keptName(const std::string& path, int n) {
  return path + ".damaged" + (n == 0 ? std::string() : "." + std::to_string(n));
}

std::expected<std::string, NotKept> keepFirstFree(const std::string& path, int count) {
  for (int n = 0; n < count; ++n) {
    const std::string name = keptName(path, n);
    if (keepAs(path, name)) return name;
    if (!exists(path)) return std::unexpected(NotKept{true, name});
    // The name was free: keeping itself fails here.
    if (!exists(name)) return std::unexpected(NotKept{false, name});
  }
  return std::unexpected(NotKept{});
}

std::string nextKeptName(const std::string& path) {
  for (int n = 0; n < kMaxKept; ++n)
    if (!exists(keptName(path, n))) return keptName(path, n);
  return keptName(path, kMaxKept);
}

TempFile::TempFile(TempFile&& other) noexcept
    : path_(std::move(other.path_)), handle_(other.handle_), keep_(other.keep_) {
  other.handle_ = -1;
  other.keep_ = true;
}

bool writeAndFinish(TempFile& tmp, std::string_view data) { return tmp.write(data) && tmp.finish(); }

Result<Saved> saveFile(std::string_view text, const std::string& path, const SaveRules& rules,
                       const SaveSteps& steps) {
  const std::optional<Target> t = inspect(path);
  if (!t) return refuse(kMsgLinks, path);
  Saved saved{t->path, {}};
  if (t->exists && !t->regular) {
    if (!rules.writeIntoSpecial) return refuse(kMsgNotAFile, t->path);
    if (!writeInto(t->path, text)) return refuse(kMsgWrite, t->path);
    return saved;
  }
  if (t->readOnly) return refuse(kMsgReadOnly, t->path);
  const Result<bool> keep = mustKeep(*t, rules);
  if (!keep) return std::unexpected(keep.error());

  std::optional<TempFile> tmp = TempFile::beside(*t);
  if (!tmp || !steps.write(*tmp, text)) return refuse(kMsgWrite, t->path);
  if (rules.unchangedFrom && readRegular(t->path, kMaxReadBytes) != *rules.unchangedFrom)
    return refuse(kMsgChanged, t->path);
  if (*keep) {
    Result<std::string> kept = keepDamaged(t->path);
    if (!kept) return std::unexpected(kept.error());
    saved.keptAs = *kept;
  }
  if (!steps.replace(tmp->path(), t->path)) {
    // Nothing was replaced: the second name goes again (the file moved
    // back where it was, when it had to move).
    if (!saved.keptAs.empty()) {
      if (exists(t->path))
        remove(saved.keptAs);
      else
        replace(saved.keptAs, t->path);
    }
    return refuse(kMsgWrite, t->path);
  }
  tmp->keep();
  return saved;
}

bool saveText(std::string_view text, const std::string& path, const SaveSteps& steps) {
  return saveFile(text, path, {}, steps).has_value();
}

}  // namespace qv::files
