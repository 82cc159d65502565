/*
 * Holds an exclusive lock on a file named by path, creating the file when it is missing. The file
 * must be a regular disk file, not a directory or a link. The lock is tried once, without waiting,
 * and contention is reported as Held rather than Failed. The FileLock owns the handle, and the
 * destructor closes it.
 */
#include <windows.h>

#include "base/wintext.h"
#include "lock.h"

namespace qv::printer {

std::expected<FileLock, FileLock::Fault> FileLock::take(const std::string& path) {
  auto wide = utf16(path);
  if (!wide) return std::unexpected(Fault::Failed);
  // FILE_FLAG_OPEN_REPARSE_POINT: a link put in the file's place is opened
  // itself, and then refused as not a regular file.
  HANDLE h =
      CreateFileW(wide->c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                  nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr);
  if (h == INVALID_HANDLE_VALUE) return std::unexpected(Fault::Failed);
  // The handle is owned from here on, so each early return below closes it through the destructor.
  FileLock lock(reinterpret_cast<std::intptr_t>(h));
  BY_HANDLE_FILE_INFORMATION info;
  if (GetFileType(h) != FILE_TYPE_DISK || !GetFileInformationByHandle(h, &info) ||
      (info.dwFileAttributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT)))
    return std::unexpected(Fault::Failed);
  OVERLAPPED at{};
  // Only the first byte is locked, since every holder locks that same byte. The call fails at once
  // instead of waiting, and ERROR_LOCK_VIOLATION means another process holds the lock.
  if (!LockFileEx(h, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at))
    return std::unexpected(GetLastError() == ERROR_LOCK_VIOLATION ? Fault::Held : Fault::Failed);
  return lock;
}

FileLock::~FileLock() {
  if (h_ != -1) CloseHandle(reinterpret_cast<HANDLE>(h_));
}

}  // namespace qv::printer
