#include "output.h"

#include <algorithm>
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

PackedSlip pack(Slip&& s) {
  PackedSlip p;
  p.W = s.paper.W;
  p.H = s.paper.H;
  const std::size_t stride = (static_cast<std::size_t>(std::max(0, p.W)) + 7) / 8;
  p.rows.assign(stride * static_cast<std::size_t>(std::max(0, p.H)), 0);
  // Packed as the slip is cut, on the loop that serves the ports: a white
  // row (most of a long slip) is passed over as one comparison.
  const std::size_t width = static_cast<std::size_t>(std::max(0, p.W));
  const std::vector<std::uint8_t> white(width, 0);
  for (std::size_t y = 0; y < static_cast<std::size_t>(std::max(0, p.H)); ++y) {
    const std::uint8_t* dot = s.paper.Bits.data() + y * width;
    if (width == 0 || std::memcmp(dot, white.data(), width) == 0) continue;
    std::uint8_t* row = p.rows.data() + y * stride;
    for (std::size_t x = 0; x < width; ++x)
      if (dot[x]) row[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
  }
  p.transcript = transcriptBody(s);
  p.source = std::move(s.source);
  p.number = std::move(s.number);
  s.paper = Mono{};
  s.entries = {};
  return p;
}

Result<std::string> SlipWriter::write(const PackedSlip& s) {
  int number = 0;
  {
    const std::lock_guard lock(m_);
    number = next_++;
  }
  // A number that goes unused is given back while it is still the last.
  auto giveBack = [this, number] {
    const std::lock_guard lock(m_);
    if (next_ == number + 1) next_ = number;
  };
  char name[32];
  std::snprintf(name, sizeof name, "phieu-%04d", number);
  const std::string png = files::joinPath(dir_, std::string(name) + ".png");
  const std::string txt = files::joinPath(dir_, std::string(name) + ".txt");
  auto failed = [](const std::string& path, int code) {
    return fail("cannot write " + path + (code ? std::string(" (") + std::strerror(code) + ")" : ""));
  };
  // Each file is written whole under a temporary name and renamed into
  // place; a picture whose transcript cannot follow is taken back.
  errno = 0;
  const std::string picture = packedMonoPng(s.W, s.H, s.rows);
  if (picture.empty() || !files::saveFile(picture, png)) {
    const int code = errno;
    giveBack();
    return failed(png, code);
  }
  errno = 0;
  if (!files::saveFile("slip " + std::string(name) + ".png\n" + s.transcript, txt)) {
    const int code = errno;
    files::remove(png);
    giveBack();
    return failed(txt, code);
  }
  return png;
}

}  // namespace qv::printer
