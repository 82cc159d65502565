// What a slip of the longest paper (576 × 32 768 dots) costs quorvan-printer:
// packing it on the serving loop when it is cut, and making its PNG on the
// spool's thread, blank (the usual flood) and of random dots (the worst for
// the compressor), beside the whole-picture encoder the printer used before.
#include <benchmark/benchmark.h>

#include <random>

#include "output.h"
#include "render/png.h"

namespace qv::printer {
namespace {

constexpr int kWidth = 576, kLongest = 32768;

Slip longest(bool random) {
  Slip s;
  s.paper.W = kWidth;
  s.paper.H = kLongest;
  s.paper.Bits.assign(static_cast<size_t>(kWidth) * kLongest, 0);
  std::mt19937 dots(1);
  if (random)
    for (auto& d : s.paper.Bits) d = static_cast<std::uint8_t>(dots() & 1);
  s.source = "connection #1";
  return s;
}

void BM_PackLongestSlip(benchmark::State& state) {
  const Slip slip = longest(false);
  for (auto _ : state) {
    Slip copy = slip;
    benchmark::DoNotOptimize(pack(std::move(copy)));
  }
}
BENCHMARK(BM_PackLongestSlip)->Unit(benchmark::kMillisecond);

void BM_PackedPng(benchmark::State& state) {
  const PackedSlip p = pack(longest(state.range(0) != 0));
  for (auto _ : state) benchmark::DoNotOptimize(packedMonoPng(p.W, p.H, p.rows));
}
BENCHMARK(BM_PackedPng)->Arg(0)->Arg(1)->ArgName("random")->Unit(benchmark::kMillisecond);

void BM_WholePicturePng(benchmark::State& state) {
  const Slip s = longest(state.range(0) != 0);
  for (auto _ : state) benchmark::DoNotOptimize(monoPng(s.paper));
}
BENCHMARK(BM_WholePicturePng)->Arg(0)->Arg(1)->ArgName("random")->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace qv::printer

BENCHMARK_MAIN();
