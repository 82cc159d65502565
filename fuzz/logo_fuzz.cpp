// loadLogo on any file content, through both of its paths: the input is
// written to a file named ".bmp" (the BMP path) or ".png" (decoded by
// content, PNG or JPEG), chosen by its first byte.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "fuzz.h"
#include "render/logo_internal.h"
#include "render/render.h"

namespace {

// A private folder for the file, in memory where the system has one; it is
// removed at exit. (The name lives in a plain array, which exit handlers may
// still read.)
char gFolder[64];

const char* folder() {
  if (!gFolder[0]) {
    std::snprintf(gFolder, sizeof gFolder, "%s/quorvan-fuzz-logo-XXXXXX",
                  access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp");
    if (!mkdtemp(gFolder)) std::abort();
    std::atexit([] {
      for (const char* name : {"/logo.bmp", "/logo.png"}) std::remove((std::string(gFolder) + name).c_str());
      rmdir(gFolder);
    });
  }
  return gFolder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const bool bmp = data[0] & 1;
  const std::string path = std::string(folder()) + (bmp ? "/logo.bmp" : "/logo.png");
  std::FILE* f = std::fopen(path.c_str(), "wb");
  FUZZ_CHECK(f != nullptr);
  FUZZ_CHECK(std::fwrite(data + 1, 1, size - 1, f) == size - 1);
  FUZZ_CHECK(std::fclose(f) == 0);

  const qv::Result<qv::rgba> logo = qv::loadLogo(path);
  if (!logo) {
    const std::string& m = logo.error().msg;
    const std::string name = bmp ? "logo.bmp" : "logo.png";
    if (bmp)
      FUZZ_CHECK(m == qv::fillMsg(qv::kMsgBmpUnreadable, {name}) || m == qv::kMsgBmpInvalid);
    else
      FUZZ_CHECK(m == qv::kMsgUndecodable);
    return 0;
  }
  FUZZ_CHECK(logo->w > 0 && logo->h > 0);
  FUZZ_CHECK(std::int64_t{logo->w} * logo->h <= qv::kMaxLogoPixels);
  FUZZ_CHECK(logo->pix.size() == static_cast<std::size_t>(logo->w) * logo->h * 4);
  for (std::size_t i = 3; i < logo->pix.size(); i += 4) FUZZ_CHECK(logo->pix[i] == 0);
  return 0;
}
