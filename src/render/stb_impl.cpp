// The one translation unit that compiles stb_image and stb_image_write, so
// that both targets decode and encode with identical code.
#include <cstdint>
#include <cstdlib>

#include "render/stb_limit.h"

namespace {

thread_local std::size_t stbAllocCap = SIZE_MAX;

void* cappedMalloc(std::size_t n) { return n > stbAllocCap ? nullptr : std::malloc(n); }
void* cappedRealloc(void* p, std::size_t n) { return n > stbAllocCap ? nullptr : std::realloc(p, n); }

}  // namespace

namespace qv {

StbAllocLimit::StbAllocLimit(std::size_t bytes) : cap_(stbAllocCap, bytes) {}

}  // namespace qv

#define STB_IMAGE_IMPLEMENTATION
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#define STBI_MALLOC(sz) cappedMalloc(sz)
#define STBI_REALLOC(p, newsz) cappedRealloc(p, newsz)
#define STBI_FREE(p) std::free(p)
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wunused-but-set-variable"
#endif
#include <stb/stb_image.h>
#include <stb/stb_image_write.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif
