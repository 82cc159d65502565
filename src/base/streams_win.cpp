/*
 * Windows C library versions of the stream helpers, working on the stream's descriptor. _fstat64
 * reports file sizes as 64-bit values, so large files keep their true size.
 */
#include "base/streams.h"

#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>

namespace qv {

void binaryMode(std::FILE* stream) { _setmode(_fileno(stream), _O_BINARY); }

bool isTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

std::int64_t regularFileSize(std::FILE* stream) {
  struct _stat64 st;
  if (_fstat64(_fileno(stream), &st) != 0 || !(st.st_mode & _S_IFREG)) return -1;
  return st.st_size;
}

}  // namespace qv
