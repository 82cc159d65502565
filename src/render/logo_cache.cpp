#include "render/logo_cache.h"

#include <mutex>
#include <utility>

#include "render/render.h"

namespace qv {

namespace {

struct Kept {
  std::string path;
  FileStamp stamp;
  std::shared_ptr<const rgba> logo;
};

std::mutex g_lock;
Kept g_kept;  // guarded by g_lock; logo null when nothing is kept

std::shared_ptr<const rgba> lookUp(const std::string& path, const FileStamp& stamp) {
  const std::lock_guard<std::mutex> hold(g_lock);
  if (g_kept.logo && g_kept.path == path && g_kept.stamp == stamp) return g_kept.logo;
  return nullptr;
}

void keep(const std::string& path, const FileStamp& stamp, std::shared_ptr<const rgba> logo) {
  const std::lock_guard<std::mutex> hold(g_lock);
  g_kept = Kept{path, stamp, std::move(logo)};
}

}  // namespace

Result<std::shared_ptr<const rgba>> cachedLogo(const std::string& path) {
  const std::optional<FileStamp> before = fileStamp(path);
  if (before)
    if (std::shared_ptr<const rgba> kept = lookUp(path, *before)) return kept;

  // Decoded outside the lock: another thread's preview need not wait for it.
  Result<rgba> loaded = loadLogo(path);
  if (!loaded) return std::unexpected(loaded.error());
  auto logo = std::make_shared<const rgba>(std::move(*loaded));
  // Kept only when the file did not change while it was read, so what is
  // kept is what the stamp names.
  if (before && std::int64_t{logo->w} * logo->h <= kMaxCachedLogoPixels && fileStamp(path) == before)
    keep(path, *before, logo);
  return logo;
}

void clearLogoCache() { keep("", FileStamp{}, nullptr); }

}  // namespace qv
