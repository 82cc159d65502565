// EncodeQR against libqrencode's QRcode_encodeData at level M, on the same
// bytes: 14 (version 1), 213 (version 10) and 2331 (version 40).
#include <benchmark/benchmark.h>
#include <qrencode.h>

#include <cstdlib>
#include <random>
#include <string>

#include "qr/qr.h"

namespace {

std::string payload(size_t n) {
  // Seeding the generator with the length gives each size the same bytes on every run and for both
  // encoders, so both time the same input.
  std::mt19937 gen(static_cast<unsigned>(n));
  std::string s(n, '\0');
  for (auto& c : s) c = static_cast<char>(gen() & 0xFF);
  return s;
}

void ours(benchmark::State& state) {
  const std::string data = payload(static_cast<size_t>(state.range(0)));
  for (auto _ : state) {
    auto q = qv::EncodeQR(data);
    if (!q) state.SkipWithError("EncodeQR failed");
    benchmark::DoNotOptimize(q);
  }
  // A symbol of version v is 4v + 17 modules across, so the label recovers the version from the
  // side: 57 modules give (57 - 17) / 4 = 10.
  state.SetLabel("version " + std::to_string((qv::EncodeQR(data)->Size() - 17) / 4));
}

void libqrencode(benchmark::State& state) {
  const std::string data = payload(static_cast<size_t>(state.range(0)));
  const auto* bytes = reinterpret_cast<const unsigned char*>(data.data());
  const int n = static_cast<int>(data.size());
  int version = 0;
  for (auto _ : state) {
    // Version 0 lets libqrencode choose the smallest version that holds the n bytes at level M.
    QRcode* q = QRcode_encodeData(n, bytes, 0, QR_ECLEVEL_M);
    if (!q) {
      state.SkipWithError("QRcode_encodeData failed");
      break;
    }
    version = q->version;
    benchmark::DoNotOptimize(q->data);
    // Each result is freed inside the loop, so its release is timed too; only the version is kept
    // for the label.
    QRcode_free(q);
  }
  state.SetLabel("version " + std::to_string(version));
}

}  // namespace

// Each size with both encoders, one after the other.
BENCHMARK(ours)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK(libqrencode)->Arg(14)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours)->Arg(213)->Unit(benchmark::kMicrosecond);
BENCHMARK(libqrencode)->Arg(213)->Unit(benchmark::kMicrosecond);
BENCHMARK(ours)->Arg(2331)->Unit(benchmark::kMicrosecond);
BENCHMARK(libqrencode)->Arg(2331)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
