// quorvan-cli encode: standard input as printer text, printed as hex.
#include <charconv>
#include <cstdio>
#include <string>

#include "base/hex.h"
#include "cli/commands.h"
#include "text/vn.h"

namespace qv::cli {

namespace {

constexpr std::string_view kUsageText =
    "Usage: quorvan-cli encode --kind K < text\n"
    "Reads raw bytes (UTF-8 text) on standard input and prints them as the\n"
    "printer would receive them, as lowercase hex on one line.\n"
    "  --kind K   0 code page 1258, 1 UTF-8 (unchanged), 2 without diacritics;\n"
    "             any other integer keeps only ASCII\n"
    "Decomposed letters are composed first (NFC), as for every ticket text.\n"
    "At most 16 MiB of text is taken.\n"
    "Exit status: 0 done, 1 the text is longer than 16 MiB (more is not\n"
    "read) or the output cannot be written, 2 usage error.\n";

// Far more than any ticket holds; the hex of it is still a sane output.
constexpr size_t kMaxText = size_t{16} << 20;

}  // namespace

// Both --kind checks run before standard input is read, so a usage error never consumes the input.
int cmdEncode(Args& a) {
  if (a.help()) {
    usage(kUsageText);
    return kOk;
  }
  const std::optional<std::string> kindText = a.value("kind");
  std::int64_t kind = 0;
  if (kindText) {
    const char* end = kindText->data() + kindText->size();
    // The whole value must parse as an int64: "1x" stops early (p != end), and "+1", " 1" or an
    // out-of-range number set ec. Each is a usage error.
    auto [p, ec] = std::from_chars(kindText->data(), end, kind);
    if (ec != std::errc() || p != end) a.error("--kind wants an integer, got " + *kindText);
  } else {
    a.error("--kind K is required");
  }
  if (a.bad()) return kUsage;
  // Input longer than kMaxText is not read further; that, or a failed read, ends with status 1,
  // not 2.
  const std::optional<std::string> text = readStdin(a, kMaxText, "văn bản quá dài (%s, tối đa 16777216)");
  if (!text) return kFailed;
  // The kind goes to encodeVN as given; the help text says which values are code page 1258, UTF-8
  // or no diacritics, and that any other integer keeps only ASCII.
  const std::string hex = toHex(encodeVN(*text, kind));
  std::printf("%s\n", hex.c_str());
  return kOk;
}

}  // namespace qv::cli
