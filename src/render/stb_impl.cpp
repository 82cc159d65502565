// The one translation unit that compiles stb_image_write (without warnings:
// its code is not ours), so that every program and test writes PNG files
// with identical code. Pictures are read with decoders of our own.
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>
