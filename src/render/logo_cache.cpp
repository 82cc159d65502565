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
  // The logo scaled to scaledW × scaledH; null when not made yet.
  std::shared_ptr<const rgba> scaled;
  int scaledW = 0, scaledH = 0;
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
  g_kept = Kept{path, stamp, std::move(logo), nullptr, 0, 0};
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

std::shared_ptr<const rgba> scaledLogo(const rgba& logo, int w, int h, const std::function<rgba()>& scale) {
  // The kept logo lives as long as it is kept, so no other image can have
  // its address meanwhile.
  {
    const std::lock_guard<std::mutex> hold(g_lock);
    if (g_kept.logo.get() == &logo && g_kept.scaled && g_kept.scaledW == w && g_kept.scaledH == h) return g_kept.scaled;
  }
  auto made = std::make_shared<const rgba>(scale());
  const std::lock_guard<std::mutex> hold(g_lock);
  if (g_kept.logo.get() == &logo) {
    g_kept.scaled = made;
    g_kept.scaledW = w;
    g_kept.scaledH = h;
  }
  return made;
}

void clearLogoCache() { keep("", FileStamp{}, nullptr); }

}  // namespace qv
