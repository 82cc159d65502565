#pragma once
// The properties every decoded logo keeps, shared by the logo fuzz targets.
#include <cstddef>
#include <string>

#include "base/error.h"
#include "fuzz.h"
#include "render/logo_internal.h"
#include "render/logo_reduce.h"
#include "render/types.h"

namespace qv::fuzz {

// A refusal with the one message of its path, or a raster of its size, no
// larger than a logo is ever kept, with every fourth byte 0.
inline void checkLogo(const Result<rgba>& logo, const std::string& message) {
  if (!logo) {
    FUZZ_CHECK(logo.error().msg == message);
    return;
  }
  FUZZ_CHECK(logo->w > 0 && logo->h > 0);
  FUZZ_CHECK(static_cast<std::uint64_t>(logo->w) * static_cast<std::uint64_t>(logo->h) <= kMaxKeptPixels);
  FUZZ_CHECK(logo->pix.size() == static_cast<std::size_t>(logo->w) * static_cast<std::size_t>(logo->h) * 4);
  FUZZ_CHECK((logo->fullW == 0) == (logo->fullH == 0));
  FUZZ_CHECK(logo->fullW == 0 || (logo->fullW >= logo->w && logo->fullH >= logo->h));
  for (std::size_t i = 3; i < logo->pix.size(); i += 4) FUZZ_CHECK(logo->pix[i] == 0);
}

}  // namespace qv::fuzz
