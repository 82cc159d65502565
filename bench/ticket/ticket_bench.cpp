// A full image ticket on 80 mm paper (576 dots): the four default lines, the
// label, a 1000 × 1000 photograph as the logo (decoded once and then kept
// while the file is unchanged, as for the window and the jobs), a 200-byte
// QR code and the date.
// Measured side by side: the preview the window redraws on every edit, and
// the whole upload build (render, FS q definition, programme block).
#include <benchmark/benchmark.h>
#include <stb/stb_image_write.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "layout/preview.h"
#include "render/png.h"
#include "render/render.h"
#include "settings/config.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

const LocalTime kNow{2025, 3, 5, 9, 7, 0};

// A photograph-like picture: gradients and a pattern in all three channels.
Ticket photo(int w, int h) {
  Ticket t{w, h, std::vector<std::uint8_t>(static_cast<size_t>(w) * h * 4)};
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x) {
      std::uint8_t* p = t.Pix.data() + (static_cast<size_t>(y) * w + x) * 4;
      p[0] = static_cast<std::uint8_t>(x * 255 / w);
      p[1] = static_cast<std::uint8_t>(y * 255 / h);
      p[2] = static_cast<std::uint8_t>((x ^ y) & 255);
    }
  return t;
}

// The logo file, written once per process.
const std::string& logoFile() {
  static const std::string path = [] {
    std::string p = (std::filesystem::temp_directory_path() / "quorvan-bench-logo.png").string();
    writeTicketPng(p, photo(1000, 1000));
    return p;
  }();
  return path;
}

Config fullTicket() {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Mode = PrintKind::Image;
  c.Logo = logoFile();
  c.QR = "https://benh-vien.example.vn/lay-so?quay=3&dich-vu=kham-benh&ngay=2025-03-05";
  while (c.QR.size() < 200) c.QR += "&x=" + std::to_string(c.QR.size());
  c.QR.resize(200);
  c.QRPos = QRPlace::End;
  c.DateMode = DateShown::TimeAndDate;
  return c;
}

void BM_PreviewFullImageTicket(benchmark::State& state) {
  const Config c = fullTicket();
  for (auto _ : state) {
    Preview p = renderPreview(c, kNow);
    benchmark::DoNotOptimize(p.ticket.Pix.data());
  }
}
BENCHMARK(BM_PreviewFullImageTicket)->Unit(benchmark::kMillisecond);

void BM_BuildUploadFullImageTicket(benchmark::State& state) {
  const Config c = fullTicket();
  for (auto _ : state) {
    Result<Steps> steps = buildUpload(c, kNow, false);
    if (!steps) {
      state.SkipWithError(steps.error().msg.c_str());
      break;
    }
    benchmark::DoNotOptimize(steps->data());
  }
}
BENCHMARK(BM_BuildUploadFullImageTicket)->Unit(benchmark::kMillisecond);

// The two shares of the figures above: reading the logo file alone, and the
// same preview without a logo.
void BM_LoadLogo1000(benchmark::State& state) {
  const std::string& path = logoFile();
  for (auto _ : state) {
    Result<rgba> logo = loadLogo(path);
    if (!logo) {
      state.SkipWithError(logo.error().msg.c_str());
      break;
    }
    benchmark::DoNotOptimize(logo->pix.data());
  }
}
BENCHMARK(BM_LoadLogo1000)->Unit(benchmark::kMillisecond);

// A harder logo file: 8-bit RGBA with noise in every channel and alpha
// from opaque to clear, which compresses poorly and takes the blending path.
const std::string& noisyAlphaLogoFile() {
  static const std::string path = [] {
    const int w = 1000, h = 1000;
    std::vector<unsigned char> px(static_cast<size_t>(w) * h * 4);
    std::uint32_t seed = 1;
    for (size_t i = 0; i < px.size(); ++i) {
      seed = seed * 1103515245 + 12345;
      const size_t x = i / 4 % w, y = i / 4 / w;
      px[i] = static_cast<unsigned char>(i % 4 == 3 ? (x + y) * 255 / (w + h) : (x + 3 * y) % 256 + (seed >> 28));
    }
    std::string p = (std::filesystem::temp_directory_path() / "quorvan-bench-logo-rgba.png").string();
    stbi_write_png(p.c_str(), w, h, 4, px.data(), w * 4);
    return p;
  }();
  return path;
}

void BM_LoadLogo1000NoisyAlpha(benchmark::State& state) {
  const std::string& path = noisyAlphaLogoFile();
  for (auto _ : state) {
    Result<rgba> logo = loadLogo(path);
    if (!logo) {
      state.SkipWithError(logo.error().msg.c_str());
      break;
    }
    benchmark::DoNotOptimize(logo->pix.data());
  }
}
BENCHMARK(BM_LoadLogo1000NoisyAlpha)->Unit(benchmark::kMillisecond);

void BM_PreviewWithoutLogo(benchmark::State& state) {
  Config c = fullTicket();
  c.Logo.clear();
  for (auto _ : state) {
    Preview p = renderPreview(c, kNow);
    benchmark::DoNotOptimize(p.ticket.Pix.data());
  }
}
BENCHMARK(BM_PreviewWithoutLogo)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
