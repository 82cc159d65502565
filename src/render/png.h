#pragma once
// PNG files of rasters, for the command-line tools and the tests.
#include <cstdint>
#include <span>
#include <string>

#include "render/types.h"

namespace qv {

// The PNG bytes of a 24-bit colour image of a Ticket; empty when it has no
// pixels.
std::string ticketPng(const Ticket& t);

// The PNG bytes of a black-and-white image of a Mono (black dots black). A
// raster of height 0 gives a 1-row white image of its width (PNG has no
// empty images); empty when the width is 0.
std::string monoPng(const Mono& m);

// The PNG bytes of a black-and-white image given as packed rows, the same
// 8-bit grey file monoPng writes, made a row at a time: the memory it takes
// is the packed rows and the compressed file, whatever the picture's size.
// rows holds h rows of (w + 7) / 8 bytes each, the leftmost dot in the most
// significant bit of its byte, a set bit black. Empty when w or h is not
// positive or rows is shorter than that.
std::string packedMonoPng(int w, int h, std::span<const std::uint8_t> rows);

// The PNG bytes of an 8-bit grey image of w × h samples, row-major; empty
// for an empty image.
std::string grayPng(int w, int h, const unsigned char* gray);

// The images above written to path as one atomic replacement of the file
// (files::saveFile; a special file such as standard output is written into
// as it is). False when the image is empty or the file could not be
// written, every write and the close checked; no partial file is left.
bool writeTicketPng(const std::string& path, const Ticket& t);
bool writeMonoPng(const std::string& path, const Mono& m);
bool writeGrayPng(const std::string& path, int w, int h, const unsigned char* gray);

// Reads a PNG written by writeMonoPng (or any image: dark pixels, grey < 128,
// are black). Nothing when the file cannot be read.
bool readMonoPng(const std::string& path, Mono& out);

}  // namespace qv
