// renderItems on the default ticket's head: the logo item, the two top lines
// of defaultConfig(), the separator rule and the label, with a 1000 × 1000
// logo on 80 mm paper (576 dots). And the preview of that ticket with its
// logo in a PNG file, decoded for every preview or kept (logo_cache.h).
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/blocks.h"
#include "layout/preview.h"
#include "render/logo_cache.h"
#include "render/png.h"
#include "render/render.h"
#include "settings/config.h"

namespace qv {
namespace {

item ofKind(ItemKind kind) {
  item it;
  it.kind = kind;
  return it;
}

std::vector<item> defaultHead(bool withLogo) {
  const Config c = defaultConfig();
  std::vector<item> items;
  if (withLogo) items.push_back(ofKind(kLogo));
  for (const Line& l : c.Lines)
    if (l.Top) items.push_back(lineItem(l));
  items.push_back(ofKind(kRule));
  items.push_back(lineItem(c.Label));
  return items;
}

rgba photo(int w, int h) {
  rgba img{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = img.pix.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
    }
  return img;
}

void BM_DefaultHeadWithLogo(benchmark::State& state) {
  const Config c = defaultConfig();
  const std::vector<item> items = defaultHead(true);
  const rgba logo = photo(1000, 1000);
  for (auto _ : state) {
    Rendered r = renderItems(static_cast<int>(c.Paper), items, &logo, static_cast<int>(c.LogoWidth),
                             static_cast<int>(c.LogoAlign));
    benchmark::DoNotOptimize(r.ticket.Pix.data());
  }
}
BENCHMARK(BM_DefaultHeadWithLogo)->Unit(benchmark::kMillisecond);

void BM_DefaultHeadTextOnly(benchmark::State& state) {
  const std::vector<item> items = defaultHead(false);
  for (auto _ : state) {
    Rendered r = renderItems(576, items, nullptr, 0, 0);
    benchmark::DoNotOptimize(r.ticket.Pix.data());
  }
}
BENCHMARK(BM_DefaultHeadTextOnly)->Unit(benchmark::kMillisecond);

// A 1000 × 1000 logo file in the temporary folder: the photograph (24-bit
// PNG), or 8-bit RGBA with noise in every channel and alpha from opaque to
// clear, which compresses poorly and takes the blending path.
std::string logoFile(bool noisy) {
  const int n = 1000;
  const std::string path =
      (std::filesystem::temp_directory_path() / (noisy ? "quorvan-bench-noisy.png" : "quorvan-bench-photo.png"))
          .string();
  if (!noisy) {
    const rgba p = photo(n, n);
    return writeTicketPng(path, Ticket{n, n, p.pix}) ? path : "";
  }
  std::vector<unsigned char> px(static_cast<size_t>(n) * n * 4);
  std::uint32_t seed = 1;
  for (size_t i = 0; i < px.size(); ++i) {
    const size_t x = i / 4 % n, y = i / 4 / n;
    seed = seed * 1103515245 + 12345;
    px[i] = static_cast<unsigned char>(i % 4 == 3 ? (x + y) * 255 / (2 * n) : (x + 3 * y) % 256 + (seed >> 28));
  }
  return stbi_write_png(path.c_str(), n, n, 4, px.data(), n * 4) ? path : "";
}

// The preview of the default ticket (image kind, Model Pelo) with a logo
// file; arg 0 the photograph, 1 the noisy one. Cold: the kept logo is dropped before
// each preview, as if the file had changed.
void preview(benchmark::State& state, bool keep) {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Mode = PrintKind::Image;
  c.Logo = logoFile(state.range(0) != 0);
  if (c.Logo.empty()) {
    state.SkipWithError("the logo file cannot be written");
    return;
  }
  const LocalTime now{2024, 5, 6, 7, 8, 9};
  clearLogoCache();
  for (auto _ : state) {
    if (!keep) clearLogoCache();
    Preview p = renderPreview(c, now);
    if (!p.message.empty()) {
      state.SkipWithError(p.message.c_str());
      break;
    }
    benchmark::DoNotOptimize(p.ticket.Pix.data());
  }
  clearLogoCache();
  std::filesystem::remove(c.Logo);
}

void BM_PreviewLogoDecodedEachTime(benchmark::State& state) { preview(state, false); }
BENCHMARK(BM_PreviewLogoDecodedEachTime)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

void BM_PreviewLogoKept(benchmark::State& state) { preview(state, true); }
BENCHMARK(BM_PreviewLogoKept)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
