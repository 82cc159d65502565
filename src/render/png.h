#pragma once
// PNG files of rasters, for the command-line tools and the tests.
#include <string>

#include "render/types.h"

namespace qv {

// 24-bit colour PNG of a Ticket. False when the file cannot be written.
bool writeTicketPng(const std::string& path, const Ticket& t);

// Black-and-white PNG of a Mono (black dots black). A raster of height 0 is
// written as a 1-row white image of its width (PNG has no empty images).
bool writeMonoPng(const std::string& path, const Mono& m);

// 8-bit grey PNG of w × h samples, row-major.
bool writeGrayPng(const std::string& path, int w, int h, const unsigned char* gray);

// Reads a PNG written by writeMonoPng (or any image: dark pixels, grey < 128,
// are black). Nothing when the file cannot be read.
bool readMonoPng(const std::string& path, Mono& out);

}  // namespace qv
