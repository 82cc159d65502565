#include "ui/design_rules.h"

#include <algorithm>
#include <numeric>

#include "base/utf8.h"

namespace qv {

namespace {

// The height of one line of the form (a text box, a closed drop-down box),
// and how far apart the middles of two boxes of one row may be.
constexpr int kFieldHeight = 28;
constexpr int kRowSlack = 12;

std::string lowerAscii(std::string_view s) {
  std::string out(s);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

// Twice the middle of a box's first line, so that it stays whole.
int lineMiddle2(const Box& b) { return 2 * b.y + std::min(b.h, kFieldHeight); }

}  // namespace

std::string_view fileName(std::string_view path) {
  const size_t sep = path.find_last_of("/\\");
  return sep == std::string_view::npos ? path : path.substr(sep + 1);
}

std::string windowTitle(std::string_view designPath) {
  if (designPath.empty()) return kProgramTitle;
  return std::string(fileName(designPath)) + " – " + kProgramTitle;
}

Dropped droppedKind(std::string_view path) {
  const std::string_view name = fileName(path);
  const size_t dot = name.rfind('.');
  if (dot == std::string_view::npos) return Dropped::Other;
  const std::string ext = lowerAscii(name.substr(dot));
  if (ext == ".json") return Dropped::Design;
  for (const char* logo : {".bmp", ".png", ".jpg", ".jpeg"})
    if (ext == logo) return Dropped::Logo;
  return Dropped::Other;
}

std::vector<std::string> dropRecent(const std::vector<std::string>& list, const std::string& path,
                                    const SamePath& same) {
  std::vector<std::string> out;
  for (const std::string& p : list)
    if (!same(p, path)) out.push_back(p);
  return out;
}

std::vector<std::string> addRecent(const std::vector<std::string>& list, const std::string& path,
                                   const SamePath& same) {
  std::vector<std::string> out{path};
  for (std::string& p : dropRecent(list, path, same)) {
    if (out.size() == kRecentFiles) break;
    out.push_back(std::move(p));
  }
  return out;
}

std::string recentText(const std::vector<std::string>& list) {
  std::string out;
  for (const std::string& p : list) out += p + "\n";
  return out;
}

std::vector<std::string> parseRecent(std::string_view text) {
  std::vector<std::string> out;
  while (!text.empty() && out.size() < kRecentFiles) {
    const size_t end = text.find('\n');
    std::string_view line = text.substr(0, end);
    text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
    if (line.ends_with('\r')) line.remove_suffix(1);
    if (!line.empty() && line.find('\0') == std::string_view::npos) out.emplace_back(line);
  }
  return out;
}

std::string recentCaption(size_t index, std::string_view path) {
  std::vector<char32_t> cps = codePoints(path);
  if (cps.size() > kRecentChars) {
    const std::vector<char32_t> name = codePoints(fileName(path));
    // The file name with the separator before it when that fits beside a
    // little of the beginning, else the name's end.
    const size_t keepEnd = std::min(name.size() + 1, kRecentChars - 4);
    size_t keepStart = kRecentChars - 1 - keepEnd;
    // The beginning ends at a whole word or folder where it can.
    size_t cut = 0;
    for (size_t i = 1; i < keepStart; ++i) {
      if (cps[i] == U' ') cut = i;
      if (cps[i] == U'\\' || cps[i] == U'/') cut = i + 1;
    }
    if (cut > 0) keepStart = cut;
    std::vector<char32_t> out(cps.begin(), cps.begin() + static_cast<std::ptrdiff_t>(keepStart));
    out.push_back(U'…');
    out.insert(out.end(), cps.end() - static_cast<std::ptrdiff_t>(keepEnd), cps.end());
    cps = std::move(out);
  }
  std::string out = "&" + std::to_string(index + 1) + " ";
  for (char32_t c : cps) {
    if (c == U'&') out += '&';
    appendUtf8(out, c);
  }
  return out;
}

std::vector<size_t> readingOrder(const std::vector<Box>& boxes) {
  std::vector<size_t> byTop(boxes.size());
  std::iota(byTop.begin(), byTop.end(), size_t{0});
  std::stable_sort(byTop.begin(), byTop.end(),
                   [&](size_t a, size_t b) { return lineMiddle2(boxes[a]) < lineMiddle2(boxes[b]); });
  std::vector<size_t> out;
  for (size_t i = 0; i < byTop.size();) {
    const int first = lineMiddle2(boxes[byTop[i]]);
    size_t end = i;
    while (end < byTop.size() && lineMiddle2(boxes[byTop[end]]) - first <= 2 * kRowSlack) ++end;
    std::vector<size_t> row(byTop.begin() + static_cast<std::ptrdiff_t>(i),
                            byTop.begin() + static_cast<std::ptrdiff_t>(end));
    // Within a row, boxes at one x keep their given order.
    std::stable_sort(row.begin(), row.end(),
                     [&](size_t a, size_t b) { return boxes[a].x != boxes[b].x ? boxes[a].x < boxes[b].x : a < b; });
    out.insert(out.end(), row.begin(), row.end());
    i = end;
  }
  return out;
}

}  // namespace qv
