// The text-and-raster backend for platforms without GDI: fonts found through
// fontconfig, glyphs from FreeType, sized and placed the way GDI does it so
// that a ticket lays out alike on both.
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <optional>
#include <tuple>
#include <unordered_map>

#include "base/utf8.h"
#include "render/raster.h"
#include "render/resample.h"

namespace qv {

namespace {

struct FaceFile {
  std::string path;
  int index = 0;
  bool embolden = false;  // bold asked for, but the face found is not bold
  bool oblique = false;   // italic asked for, but the face found is upright
};

// How a face is sized; glyphs are cached per size.
struct SizeKey {
  int px = 0, wpx = 0;
  bool embolden = false, oblique = false;
  auto operator<=>(const SizeKey&) const = default;
};

struct Glyph {
  int advance = 0;
  int left = 0, top = 0, w = 0, h = 0;
  std::vector<std::uint8_t> cov;  // w × h coverage, 255 = full ink
};

// An opened face with the glyphs already rendered from it. A pooled face is
// used by one renderItems call at a time, so it needs no lock of its own;
// the glyphs outlive the call, which keeps repeated previews fast.
struct PooledFace {
  FT_Face face = nullptr;
  FaceFile file;
  std::optional<SizeKey> size;  // the size currently set on face
  int ascent = 0;
  std::map<SizeKey, std::unordered_map<char32_t, Glyph>> glyphs;
  size_t glyphCount = 0;
};

constexpr size_t kMaxCachedGlyphs = 4096;
constexpr size_t kMaxFreeFacesPerFile = 4;

// Process-wide: the FreeType library, fontconfig's answers and the pool of
// opened faces. fontconfig is slow and FT_New_Face reads the file, so both
// are done once; the lock also covers FT_New_Face / FT_Done_Face, which
// FreeType requires when one library serves several threads.
class FontStore {
 public:
  static FontStore& instance() {
    // Never destroyed: a job thread may still render while the process ends.
    static FontStore* store = new FontStore;
    return *store;
  }

  std::optional<FaceFile> find(const std::string& family, bool bold, bool italic) {
    std::lock_guard lock(m_);
    auto key = std::make_tuple(family, bold, italic);
    auto it = found_.find(key);
    if (it == found_.end()) it = found_.emplace(key, match(family, bold, italic)).first;
    return it->second;
  }

  std::unique_ptr<PooledFace> acquire(const FaceFile& f) {
    std::lock_guard lock(m_);
    auto& list = free_[{f.path, f.index}];
    if (!list.empty()) {
      auto pf = std::move(list.back());
      list.pop_back();
      return pf;
    }
    if (!lib_) return nullptr;
    auto pf = std::make_unique<PooledFace>();
    if (FT_New_Face(lib_, f.path.c_str(), f.index, &pf->face) != 0) return nullptr;
    pf->file = f;
    return pf;
  }

  void release(std::unique_ptr<PooledFace> pf) {
    std::lock_guard lock(m_);
    auto& list = free_[{pf->file.path, pf->file.index}];
    if (list.size() < kMaxFreeFacesPerFile) {
      list.push_back(std::move(pf));
    } else {
      FT_Done_Face(pf->face);
    }
  }

 private:
  FontStore() {
    if (FT_Init_FreeType(&lib_) != 0) lib_ = nullptr;
    fc_ = FcInitLoadConfigAndFonts();
  }

  std::optional<FaceFile> match(const std::string& family, bool bold, bool italic) {
    if (!fc_) return std::nullopt;
    FcPattern* pat = FcPatternCreate();
    // An empty or unknown family falls back to fontconfig's default sans.
    FcPatternAddString(pat, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(family.empty() ? "sans-serif" : family.c_str()));
    FcPatternAddInteger(pat, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pat, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pat, FC_SCALABLE, FcTrue);
    FcPatternAddString(pat, FC_LANG, reinterpret_cast<const FcChar8*>("vi"));
    FcConfigSubstitute(fc_, pat, FcMatchPattern);
    FcDefaultSubstitute(pat);
    FcResult res = FcResultNoMatch;
    FcPattern* found = FcFontMatch(fc_, pat, &res);
    FcPatternDestroy(pat);
    if (!found) return std::nullopt;
    std::optional<FaceFile> out;
    FcChar8* file = nullptr;
    if (FcPatternGetString(found, FC_FILE, 0, &file) == FcResultMatch) {
      FaceFile f;
      f.path = reinterpret_cast<const char*>(file);
      FcPatternGetInteger(found, FC_INDEX, 0, &f.index);
      int weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
      FcPatternGetInteger(found, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(found, FC_SLANT, 0, &slant);
      f.embolden = bold && weight < FC_WEIGHT_DEMIBOLD;
      f.oblique = italic && slant == FC_SLANT_ROMAN;
      out = std::move(f);
    }
    FcPatternDestroy(found);
    return out;
  }

  std::mutex m_;
  FT_Library lib_ = nullptr;
  FcConfig* fc_ = nullptr;
  std::map<std::tuple<std::string, bool, bool>, std::optional<FaceFile>> found_;
  std::map<std::pair<std::string, int>, std::vector<std::unique_ptr<PooledFace>>> free_;
};

// Sizes the face like GDI's CreateFontW: with wpx 0, px is the em height
// (a negative GDI height); otherwise px is the cell height, usWinAscent +
// usWinDescent, and wpx the average character width, xAvgCharWidth. The
// cell's top is usWinAscent above the baseline.
bool setSize(PooledFace& pf, const SizeKey& key) {
  FT_Face face = pf.face;
  const double upem = face->units_per_EM > 0 ? face->units_per_EM : 2048;
  double winAscent = face->ascender, winDescent = -face->descender, avgWidth = 0;
  if (auto* os2 = static_cast<TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2)); os2 && os2->version != 0xFFFF) {
    if (os2->usWinAscent + os2->usWinDescent > 0) {
      winAscent = os2->usWinAscent;
      winDescent = os2->usWinDescent;
    }
    avgWidth = os2->xAvgCharWidth;
  }
  const int px = std::max(key.px, 1);
  double yppem = px;
  if (key.wpx > 0 && winAscent + winDescent > 0) yppem = px * upem / (winAscent + winDescent);
  double xppem = yppem;
  if (key.wpx > 0 && avgWidth > 0) xppem = key.wpx * upem / avgWidth;

  FT_Size_RequestRec req{};
  req.type = FT_SIZE_REQUEST_TYPE_NOMINAL;
  req.width = std::max<FT_Long>(1, std::lround(xppem * 64));
  req.height = std::max<FT_Long>(1, std::lround(yppem * 64));
  if (FT_Request_Size(face, &req) != 0) return false;
  pf.ascent = static_cast<int>(std::lround(winAscent * yppem / upem));
  pf.size = key;
  return true;
}

class FtFont {
 public:
  FtFont(std::unique_ptr<PooledFace> pf, const SizeKey& key) : pf_(std::move(pf)), key_(key) {}
  ~FtFont() { FontStore::instance().release(std::move(pf_)); }
  FtFont(const FtFont&) = delete;
  FtFont& operator=(const FtFont&) = delete;

  bool ready() {
    if (pf_->size == key_) return true;
    return setSize(*pf_, key_);
  }
  int ascent() const { return pf_->ascent; }

  const Glyph& glyph(char32_t c) {
    auto& cache = pf_->glyphs[key_];
    auto it = cache.find(c);
    if (it != cache.end()) return it->second;
    if (pf_->glyphCount >= kMaxCachedGlyphs) {
      pf_->glyphs.clear();
      pf_->glyphCount = 0;
      return pf_->glyphs[key_].emplace(c, render(c)).first->second;
    }
    ++pf_->glyphCount;
    return cache.emplace(c, render(c)).first->second;
  }

 private:
  Glyph render(char32_t c) {
    Glyph g;
    if (c < 0x20 || c == 0x7F) return g;  // control characters draw nothing
    FT_Face face = pf_->face;
    FT_UInt index = FT_Get_Char_Index(face, c);
    if (FT_Load_Glyph(face, index, FT_LOAD_DEFAULT | FT_LOAD_NO_BITMAP | FT_LOAD_TARGET_NORMAL) != 0) return g;
    FT_GlyphSlot slot = face->glyph;
    if (key_.oblique) FT_GlyphSlot_Oblique(slot);
    if (key_.embolden) FT_GlyphSlot_Embolden(slot);
    // Hinted advances rounded to whole dots, as GDI measures them.
    g.advance = static_cast<int>((slot->advance.x + 32) >> 6);
    if (FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0) return g;
    const FT_Bitmap& bm = slot->bitmap;
    if (bm.pixel_mode != FT_PIXEL_MODE_GRAY || bm.width == 0 || bm.rows == 0) return g;
    g.left = slot->bitmap_left;
    g.top = slot->bitmap_top;
    g.w = static_cast<int>(bm.width);
    g.h = static_cast<int>(bm.rows);
    g.cov.resize(static_cast<size_t>(g.w) * g.h);
    for (int r = 0; r < g.h; ++r) {
      const unsigned char* row = bm.pitch >= 0 ? bm.buffer + static_cast<ptrdiff_t>(r) * bm.pitch
                                               : bm.buffer + static_cast<ptrdiff_t>(g.h - 1 - r) * -bm.pitch;
      std::memcpy(g.cov.data() + static_cast<size_t>(r) * g.w, row, g.w);
    }
    return g;
  }

  std::unique_ptr<PooledFace> pf_;
  SizeKey key_;
};

class FreeTypeBackend final : public RasterBackend {
 public:
  int createFont(const FontSpec& want) override {
    auto file = FontStore::instance().find(want.face, want.bold, want.italic);
    if (!file) return -1;
    auto pf = FontStore::instance().acquire(*file);
    if (!pf) return -1;
    auto font = std::make_unique<FtFont>(std::move(pf), SizeKey{want.px, want.wpx, file->embolden, file->oblique});
    if (!font->ready()) return -1;
    fonts_.push_back(std::move(font));
    return static_cast<int>(fonts_.size()) - 1;
  }

  void selectFont(int font) override {
    if (font >= 0 && font < static_cast<int>(fonts_.size())) cur_ = font;
  }

  int measure(std::string_view text) override {
    FtFont* f = current();
    if (!f) return 0;
    int w = 0;
    for (size_t i = 0; i < text.size();) w += f->glyph(nextCodePoint(text, i)).advance;
    return w;
  }

  bool createRaster(int W, int H) override {
    try {
      pix_.assign(static_cast<size_t>(W) * H * 4, 0xFF);
    } catch (const std::bad_alloc&) {
      return false;
    }
    W_ = W;
    H_ = H;
    return true;
  }

  void drawText(int x, int y, std::string_view text) override {
    FtFont* f = current();
    if (!f) return;
    const int baseline = y + f->ascent();
    int pen = x;
    for (size_t i = 0; i < text.size();) {
      const Glyph& g = f->glyph(nextCodePoint(text, i));
      blit(g, pen + g.left, baseline - g.top);
      pen += g.advance;
    }
  }

  void fill(const rect& r, bool black) override {
    const int x0 = std::max(r.x, 0), x1 = std::min(r.x + r.w, W_);
    const int y0 = std::max(r.y, 0), y1 = std::min(r.y + r.h, H_);
    if (x0 >= x1 || y0 >= y1) return;
    for (int y = y0; y < y1; ++y)
      std::memset(pix_.data() + (static_cast<size_t>(y) * W_ + x0) * 4, black ? 0x00 : 0xFF,
                  static_cast<size_t>(x1 - x0) * 4);
  }

  void stretch(const rgba& image, const rect& dst) override { stretchInto(image, dst, pix_.data(), W_, H_); }

  std::vector<std::uint8_t> pixels() override { return std::move(pix_); }

 private:
  // GDI's memory context starts with its system font; this stands in for it.
  FtFont* current() {
    if (cur_ < 0) {
      int f = createFont(FontSpec{"sans-serif", 16, 0, false, false});
      if (f < 0) return nullptr;
      cur_ = f;
    }
    return fonts_[cur_].get();
  }

  // Black ink over what is there: each channel keeps (255 − coverage) / 255.
  void blit(const Glyph& g, int gx, int gy) {
    const int c0 = std::max(0, -gx), c1 = std::min(g.w, W_ - gx);
    const int r0 = std::max(0, -gy), r1 = std::min(g.h, H_ - gy);
    for (int r = r0; r < r1; ++r) {
      const std::uint8_t* cov = g.cov.data() + static_cast<size_t>(r) * g.w;
      // From the first visible column: a glyph reaching past the left edge
      // (gx < 0) must not form a pointer before the raster.
      std::uint8_t* p = pix_.data() + (static_cast<size_t>(gy + r) * W_ + (gx + c0)) * 4;
      for (int c = c0; c < c1; ++c) {
        const int keep = 255 - cov[c];
        if (keep == 255) continue;
        std::uint8_t* px = p + static_cast<size_t>(c - c0) * 4;
        for (int k = 0; k < 3; ++k) px[k] = static_cast<std::uint8_t>((px[k] * keep + 127) / 255);
      }
    }
  }

  std::vector<std::unique_ptr<FtFont>> fonts_;
  int cur_ = -1;
  int W_ = 0, H_ = 0;
  std::vector<std::uint8_t> pix_;
};

}  // namespace

std::unique_ptr<RasterBackend> platformBackend() { return std::make_unique<FreeTypeBackend>(); }

}  // namespace qv

// GCC tells of AddressSanitizer with __SANITIZE_ADDRESS__, clang before 17
// only through __has_feature.
#if defined(__SANITIZE_ADDRESS__)
#define QV_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QV_ADDRESS_SANITIZER 1
#endif
#endif

#if defined(QV_ADDRESS_SANITIZER)
// LeakSanitizer's hooks, read by the sanitizer runtime.
extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __lsan_default_options();
// fontconfig keeps a few hundred bytes of its parsed configuration without a
// reference (once per process); every sanitized program that renders text
// would otherwise end with a leak report.
extern "C" const char* __lsan_default_suppressions() { return "leak:libfontconfig.so\n"; }
// Quietly: the list of suppressions that matched would otherwise end up on
// the standard error of every such program, the command-line tool's included.
extern "C" const char* __lsan_default_options() { return "print_suppressions=0"; }
#endif
