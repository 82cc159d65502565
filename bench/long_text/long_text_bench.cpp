// A 100 000-character text in one field of the ticket: how long the preview
// (rebuilt after every edit in the window) and the upload build take. The
// upload refuses such a ticket; the preview still shows it.
#include <benchmark/benchmark.h>

#include <string>

#include "layout/preview.h"
#include "settings/config.h"
#include "ticket/programmes.h"

namespace qv {
namespace {

const LocalTime kNow{2025, 1, 1, 10, 0, 0};

// Words of Vietnamese text, or (words = false) one unbroken word.
std::string longText(bool words) {
  const std::string unit = words ? "Phòng khám đa khoa " : "x";
  std::string s;
  while (s.size() < 100000) s += unit;
  return s;
}

Config longLine(std::int64_t mode, bool words) {
  Config c = defaultConfig();
  c.ModelSet = true;
  c.Mode = PrintKind{mode};  // the file's numbers
  c.Lines[0].Text = longText(words);
  return c;
}

// Arguments: print kind (0 image, 1 printer text), words (1) or one word (0).
void BM_PreviewLongLine(benchmark::State& state) {
  const Config c = longLine(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    Preview p = renderPreview(c, kNow);
    benchmark::DoNotOptimize(p.ticket.Pix.data());
  }
}
BENCHMARK(BM_PreviewLongLine)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

void BM_UploadLongLine(benchmark::State& state) {
  const Config c = longLine(state.range(0), state.range(1) != 0);
  for (auto _ : state) {
    auto steps = buildUpload(c, kNow, false);
    benchmark::DoNotOptimize(steps);
  }
}
BENCHMARK(BM_UploadLongLine)->ArgsProduct({{0, 1}, {0, 1}})->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv

BENCHMARK_MAIN();
