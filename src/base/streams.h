#pragma once
// The standard streams as byte streams, the same on every platform. Each
// call takes stdin, stdout or stderr (or another stream of the C library).
#include <cstdint>
#include <cstdio>

namespace qv {

// Puts the stream into binary mode: Windows' C library otherwise writes
// "\r\n" for every "\n", and on input drops "\r" and stops at Ctrl-Z.
// Call it before the first read or write. Elsewhere streams are always
// binary, and this does nothing.
void binaryMode(std::FILE* stream);

// True when the stream is a terminal (a console on Windows).
bool isTerminal(std::FILE* stream);

// The size in bytes of the file behind the stream when that is a regular
// file; -1 for anything else (a pipe, a terminal, a device) or when it cannot
// be told.
std::int64_t regularFileSize(std::FILE* stream);

}  // namespace qv
