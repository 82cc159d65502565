// stb_image, compiled for the tests only (without warnings: its code is not
// ours): the reference decoder the logo decoders are held to, and the
// reader of the PNGs the tests check. The programs decode with decoders of
// their own.
#define STB_IMAGE_IMPLEMENTATION
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_BMP
#include <stb/stb_image.h>
