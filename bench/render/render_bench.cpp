// renderItems on the default ticket's head: the logo item, the two top lines
// of defaultConfig(), the separator rule and the label, with a 1000 × 1000
// logo on 80 mm paper (576 dots).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "render/blocks.h"
#include "render/render.h"
#include "settings/config.h"

namespace qv {
namespace {

item ofKind(int kind) {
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

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
