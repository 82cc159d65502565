#include <windows.h>

#include "base/scoped_win.h"
#include "base/wintext.h"
#include "journal/journal.h"

namespace qv::journal {

namespace {

// Rounds a writer may lose to others that rotate the journal between its
// open and its lock (see append).
constexpr int kAttempts = 64;

// Every opener shares deletion, so the journal can be renamed while other
// writers (and readers such as Notepad, which closes at once) hold it.
constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

// The writers' lock: one byte far past any journal's end, so that locking
// it never stands in the way of a write or a read.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// FILE_APPEND_DATA without FILE_WRITE_DATA: every write goes to the end of
// the file as one piece. FILE_READ_DATA only because a byte-range lock
// needs read or write access.
HANDLE openForAppend(const std::wstring& path) {
  return CreateFileW(path.c_str(), FILE_APPEND_DATA | FILE_READ_DATA | FILE_READ_ATTRIBUTES | SYNCHRONIZE, kShareAll,
                     nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
}

bool lock(HANDLE h) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  return LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK, 0, 1, 0, &at) != 0;
}

void unlock(HANDLE h) {
  OVERLAPPED at{};
  at.OffsetHigh = kLockOffsetHigh;
  UnlockFileEx(h, 0, 1, 0, &at);
}

bool sameFile(const BY_HANDLE_FILE_INFORMATION& a, const BY_HANDLE_FILE_INFORMATION& b) {
  return a.dwVolumeSerialNumber == b.dwVolumeSerialNumber && a.nFileIndexHigh == b.nFileIndexHigh &&
         a.nFileIndexLow == b.nFileIndexLow;
}

// Whether the open file is still the one at the path: another writer may
// have moved it to the .1 name between our open and our lock.
bool stillAt(HANDLE h, const std::wstring& path, BY_HANDLE_FILE_INFORMATION& mine) {
  if (!GetFileInformationByHandle(h, &mine)) return false;
  win::UniqueHandle named(CreateFileW(path.c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr, OPEN_EXISTING,
                                      FILE_FLAG_BACKUP_SEMANTICS, nullptr));
  BY_HANDLE_FILE_INFORMATION other;
  return named && GetFileInformationByHandle(named.get(), &other) && sameFile(mine, other);
}

// The rounds of append: done, start again on the file now at the path, or
// failed.
enum class Round { Written, Again, Failed };

Round appendOnce(const std::wstring& path, const std::wstring& old, std::string_view line, std::int64_t limit) {
  win::UniqueHandle h(openForAppend(path));
  if (!h) return Round::Failed;
  // Without locks the appends stay whole; only two rotations at once could
  // then drop the older journal.
  const bool locked = lock(h.get());
  BY_HANDLE_FILE_INFORMATION mine;
  Round r = Round::Again;
  if (!stillAt(h.get(), path, mine)) {
    r = Round::Again;
  } else if (mine.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) {
    r = Round::Failed;
  } else {
    const std::int64_t size = (static_cast<std::int64_t>(mine.nFileSizeHigh) << 32) | mine.nFileSizeLow;
    if (size > 0 && size + static_cast<std::int64_t>(line.size()) > limit &&
        MoveFileExW(path.c_str(), old.c_str(), MOVEFILE_REPLACE_EXISTING)) {
      r = Round::Again;
    } else {
      DWORD written = 0;
      const bool ok = WriteFile(h.get(), line.data(), static_cast<DWORD>(line.size()), &written, nullptr) &&
                      written == line.size();
      r = ok ? Round::Written : Round::Failed;
    }
  }
  if (locked) unlock(h.get());
  return r;
}

}  // namespace

// The lock is held from the check of the size to the write, so of the
// writers that find the journal full only the first moves it; the others
// find it gone from the name and start again on the new one.
Status append(const std::string& path, std::string_view line, std::int64_t limit) {
  const auto cannot = [&] { return fail("không ghi được nhật ký " + path); };
  const auto wide = utf16(path);
  if (!wide || line.size() > 0x7FFFFFFF) return cannot();
  const std::wstring old = *wide + L".1";
  for (int attempt = 0; attempt < kAttempts; ++attempt) {
    switch (appendOnce(*wide, old, line, limit)) {
      case Round::Written:
        return {};
      case Round::Failed:
        return cannot();
      case Round::Again:
        break;
    }
  }
  return cannot();
}

}  // namespace qv::journal
