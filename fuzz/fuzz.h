#pragma once
// Shared by the fuzz targets. Each target defines LLVMFuzzerTestOneInput;
// under libFuzzer (the fuzz preset) the fuzzer drives it, elsewhere
// replay_main.cpp feeds it the checked-in corpus files.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// A property every input must keep. Unlike assert it holds in release
// builds too, so the corpus replay in the linux preset checks it as well.
#define FUZZ_CHECK(cond)                                                               \
  do {                                                                                 \
    if (!(cond)) {                                                                     \
      std::fprintf(stderr, "%s:%d: property failed: %s\n", __FILE__, __LINE__, #cond); \
      std::abort();                                                                    \
    }                                                                                  \
  } while (0)

// The entry point every target defines (declared here so that each
// definition has its declaration).
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size);

namespace qv::fuzz {

inline std::string_view asText(const std::uint8_t* data, std::size_t size) {
  return {reinterpret_cast<const char*>(data), size};
}

}  // namespace qv::fuzz
