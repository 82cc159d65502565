// Reading a whole file of bounded size: the portable part of readRegular.
// The platform files give FileReader.
#include <string>

#include "settings/fileio.h"

namespace qv::files {

std::expected<std::string, ReadFault> readRegular(const std::string& path, std::int64_t cap) {
  std::expected<FileReader, ReadFault> file = FileReader::open(path, cap);
  if (!file) return std::unexpected(file.error());
  std::string data;
  data.reserve(static_cast<size_t>(file->size()));
  char buf[65536];
  for (;;) {
    const std::int64_t n = file->read(buf, sizeof buf);
    if (n < 0) return std::unexpected(ReadFault::Failed);
    if (n == 0) break;
    data.append(buf, static_cast<size_t>(n));
    if (static_cast<std::int64_t>(data.size()) > cap) return std::unexpected(ReadFault::TooLarge);  // it grew
  }
  return data;
}

std::optional<std::string> readAll(const std::string& path) {
  auto text = readRegular(path, kMaxReadBytes);
  if (!text) return std::nullopt;
  return *std::move(text);
}

}  // namespace qv::files
