/*
 * POSIX versions of the stream helpers: binary mode does nothing, and the other two query the
 * descriptor through isatty and fstat.
 */
#include "base/streams.h"

#include <sys/stat.h>
#include <unistd.h>

namespace qv {

void binaryMode(std::FILE*) {}

bool isTerminal(std::FILE* stream) { return ::isatty(::fileno(stream)) != 0; }

std::int64_t regularFileSize(std::FILE* stream) {
  struct stat st;
  if (::fstat(::fileno(stream), &st) != 0 || !S_ISREG(st.st_mode)) return -1;
  return st.st_size;
}

}  // namespace qv
