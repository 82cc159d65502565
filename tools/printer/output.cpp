#include "output.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "render/png.h"
#include "settings/fileio.h"

namespace qv::printer {

namespace {

// The number of a name "phieu-NNNN.png" or ".txt" (any count of digits), or 0.
int slipNumber(const std::string& name) {
  constexpr std::string_view prefix = "phieu-";
  if (name.size() < prefix.size() + 5 || name.compare(0, prefix.size(), prefix) != 0) return 0;
  const std::string ext = name.substr(name.size() - 4);
  if (ext != ".png" && ext != ".txt") return 0;
  const std::string digits = name.substr(prefix.size(), name.size() - prefix.size() - 4);
  if (digits.empty() || digits.size() > 9 || digits.find_first_not_of("0123456789") != std::string::npos) return 0;
  return std::stoi(digits);
}

}  // namespace

SlipWriter::SlipWriter(std::string dir) : dir_(std::move(dir)) {
  files::makeFolders(dir_);
  std::error_code ec;
  const std::filesystem::path folder(std::u8string(dir_.begin(), dir_.end()));
  for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
    const std::u8string u = it->path().filename().u8string();
    const int n = slipNumber(std::string(u.begin(), u.end()));
    if (n >= next_) next_ = n + 1;
  }
}

Result<std::string> SlipWriter::write(const Slip& s) {
  char name[32];
  std::snprintf(name, sizeof name, "phieu-%04d", next_);
  const std::string png = files::joinPath(dir_, std::string(name) + ".png");
  const std::string txt = files::joinPath(dir_, std::string(name) + ".txt");
  auto failed = [](const std::string& path, int code) {
    return fail("cannot write " + path + (code ? std::string(" (") + std::strerror(code) + ")" : ""));
  };
  // Each file is written whole under a temporary name and renamed into
  // place; a picture whose transcript cannot follow is taken back.
  errno = 0;
  const std::string picture = monoPng(s.paper);
  if (picture.empty() || !files::saveFile(picture, png)) return failed(png, errno);
  errno = 0;
  if (!files::saveFile(transcriptText(s, std::string(name) + ".png"), txt)) {
    const int code = errno;
    files::remove(png);
    return failed(txt, code);
  }
  ++next_;
  return png;
}

}  // namespace qv::printer
