/*
 * Builds Model Sira's steps: either one ESC/POS test ticket, or a single programme command
 * carrying the start number, copies, date, a four-byte address and the encoded text. cmdQueueSira
 * checks the text length, then the address, then the start number, so the first failure in that
 * order is the one reported.
 */
#include "ticket/sira.h"

#include <algorithm>
#include <string>

#include "text/vn.h"
#include "text/words.h"
#include "ticket/text_body.h"

namespace qv {

namespace {

using std::chrono::milliseconds;

// One part of an address read the way strtol reads it, or nothing when no
// digit follows the blanks and the sign. Values far out of range are capped
// rather than overflowing; they are refused all the same.
std::optional<long> readPart(std::string_view p) {
  // Blanks are space and tab through carriage return, the C-locale isspace set.
  size_t i = 0;
  while (i < p.size() && (p[i] == ' ' || (p[i] >= '\t' && p[i] <= '\r'))) ++i;
  bool negative = false;
  if (i < p.size() && (p[i] == '+' || p[i] == '-')) negative = p[i++] == '-';
  const size_t digitsStart = i;
  long v = 0;
  // The cap keeps v finite for any number of digits: "99999999999" reads as 100000, which parseIP
  // still refuses as above 255.
  for (; i < p.size() && p[i] >= '0' && p[i] <= '9'; ++i) v = std::min<long>(v * 10 + (p[i] - '0'), 100000);
  if (i == digitsStart) return std::nullopt;
  return negative ? -v : v;
}

}  // namespace

Steps siraSetup() {
  return {step{Bytes("\x1B\x4E\x03\x00", 4), milliseconds(700)},
          step{Bytes("\x1F\x1B\x1F\xFF\x15\x0A", 6), milliseconds(700)}};
}

Result<std::array<std::uint8_t, 4>> parseIP(std::string_view s) {
  const auto invalid = [&] { return fail(fillMsg("địa chỉ IP (hãng 2) không hợp lệ: %s", {s})); };
  std::string_view rest = trimSpace(s);
  std::array<std::uint8_t, 4> ip{};
  for (size_t k = 0; k < 4; ++k) {
    const size_t dot = rest.find('.');
    // Parts 0 to 2 need a dot after them and part 3 must have none: "1.2.3" fails at k = 2 for
    // lack of a dot, and "1.2.3.4.5" fails at k = 3 for one too many.
    if ((k < 3) == (dot == std::string_view::npos)) return invalid();  // not exactly four parts
    const std::optional<long> v = readPart(rest.substr(0, dot));
    if (!v || *v < 0 || *v > 255) return invalid();
    ip[k] = static_cast<std::uint8_t>(*v);
    if (k < 3) rest.remove_prefix(dot + 1);
  }
  if (std::ranges::all_of(ip, [](std::uint8_t b) { return b == 255; }))
    return fail("địa chỉ IP (hãng 2) không được là 255.255.255.255");
  return ip;
}

Result<Bytes> cmdQueueSira(const Config& c, const LocalTime& now, std::string_view text) {
  if (!siraTextFits(text))
    return fail(fillMsg("văn bản cho máy in hãng 2 dài %d byte, tối đa %d – hãy dùng kiểu in Ảnh hoặc rút ngắn",
                        {std::to_string(text.size()), std::to_string(kSiraTextMax)}));
  Result<std::array<std::uint8_t, 4>> ip = parseIP(c.QueueIP);
  if (!ip) return std::unexpected(ip.error());
  const std::optional<std::uint16_t> start = startNumber(c.Start);
  if (!start) return fail("số bắt đầu phải từ 0 đến 65535");

  const auto byte = [](auto v) { return static_cast<char>(v & 0xFF); };
  Bytes out("\x1F\x1B\x16\x0E", 4);
  // Multi-byte values go low byte first: start 300 gives 2C 01, and year 2024 gives E8 07.
  out += byte(*start);
  out += byte(*start >> 8);
  out += byte(c.Copies);
  out += byte(now.year);
  out += byte(now.year >> 8);
  out += byte(now.month);
  out += byte(now.day);
  for (std::uint8_t b : *ip) out += static_cast<char>(b);
  // One byte holds the length because siraTextFits has already limited the text.
  out += byte(text.size());
  out += text;
  return out;
}

Result<Steps> buildUploadSira(const Config& c, const LocalTime& now, bool test) {
  // Plain text needs no code page set-up, so its list starts empty. The test path skips
  // cmdQueueSira and so none of its checks.
  Steps steps = c.Kind != Encoding::Plain ? siraSetup() : Steps{};
  const Bytes text = text2Bytes(c);
  if (test) {
    Bytes ticket = escInit + escAlign(1) + text + "\n";
    ticket += "\x1B\x21\x48\x1D\x21\x33" + digitsOnly(c.Start) + "\n";
    ticket += "\x1B\x21\x40" + dmy(now) + "\r\n";
    ticket += feedCut;
    steps.push_back(step{std::move(ticket), milliseconds(500)});
    return steps;
  }
  Result<Bytes> block = cmdQueueSira(c, now, text);
  if (!block) return std::unexpected(block.error());
  steps.push_back(step{std::move(*block), milliseconds(800)});
  return steps;
}

}  // namespace qv
