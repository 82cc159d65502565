#pragma once
// The decoded logo, kept between renderings while its file stays the same.
//
// The preview is rendered again after every edit, and decoding the logo
// file is most of that work. cachedLogo keeps the last logo it decoded,
// keyed by the path and the file's size and modification time (at the
// file system's full resolution); a file that differs in any of these is
// read and decoded again. The window and quorvan-cli share it through
// renderBlocks.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "base/error.h"
#include "render/types.h"

namespace qv {

// Logos larger than this many pixels (64 MB decoded) are decoded on every
// call instead of being kept for the life of the program.
inline constexpr std::int64_t kMaxCachedLogoPixels = std::int64_t{16} << 20;

// loadLogo(path), from the kept copy when the file is unchanged since it
// was decoded. Failures are never kept: each call with a file that cannot
// be read or decoded tries again and returns loadLogo's message. A path
// whose file cannot be looked at (missing, not a regular file, a NUL in
// the path) is passed to loadLogo every time. Safe on any thread.
Result<std::shared_ptr<const rgba>> cachedLogo(const std::string& path);

// The kept logo scaled to w × h: `scale` makes it, and the result is kept
// beside the logo, so that rendering the same logo at the same size again
// (after an edit elsewhere in the ticket) does not scale it again. `logo`
// must be the one cachedLogo keeps for its result to be kept; any other
// image is scaled on every call. Safe on any thread.
std::shared_ptr<const rgba> scaledLogo(const rgba& logo, int w, int h, const std::function<rgba()>& scale);

// Forgets the kept logo and its scaled copy (tests and benchmarks start from
// a cold cache).
void clearLogoCache();

// What identifies a version of a file for the cache.
struct FileStamp {
  std::int64_t size = 0;
  std::int64_t modified = 0;  // platform ticks (ns or 100 ns); only compared
  bool operator==(const FileStamp&) const = default;
};

// The size and modification time of the regular file at path (UTF-8);
// nothing when there is none or it cannot be looked at. One implementation
// per platform (logo_cache_posix.cpp, logo_cache_win.cpp).
std::optional<FileStamp> fileStamp(const std::string& path);

}  // namespace qv
