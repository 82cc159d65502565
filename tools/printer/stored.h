#pragma once
// What the virtual printer keeps across connections and restarts: the
// character table chosen by the set-up commands, the stored bit images, the
// numbering programme of each model and whether numbering mode is on. Print
// settings (alignment, sizes, line spacing) and paper in the printer are not
// part of it, as on a real printer they do not survive power-off.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/bytes.h"
#include "base/error.h"
#include "charset.h"
#include "settings/choices.h"

namespace qv::printer {

// The limits of FS q: 1..1023 units of 8 dots across, 1..288 down, and the
// size of the image memory of this printer (all images of one definition
// together).
inline constexpr int kMaxImageX = 1023;
inline constexpr int kMaxImageY = 288;
inline constexpr std::int64_t kImageMemory = std::int64_t{4} << 20;

// One stored bit image as FS q delivers it: 8·x columns, each y bytes from
// the top band down, most significant bit the top dot. data.size() == 8·x·y.
struct NvImage {
  int x = 0;
  int y = 0;
  Bytes data;
  bool operator==(const NvImage&) const = default;
};

// A calendar date as the printers keep it; not checked for validity.
struct Date {
  int year = 0, month = 0, day = 0;
  bool operator==(const Date&) const = default;
};

// The models are the settings' (settings/choices.h); nothing is the
// printer before its first programme. "Model Pelo", "Model Sira",
// "Model Tuvo" or "no model".
const char* modelName(std::optional<Model> m);

struct Stored {
  // Character table: 1F 1B 6C n switches between UTF-8 (n = 0A) and the
  // single-byte tables; 1F 1B 05 t and 1F 1B 1F FF t choose single-byte
  // table t, of which 0x15 is code page 1258 and every other one prints as
  // ASCII.
  bool utf8 = false;
  int codePage = 0;

  std::vector<NvImage> images;  // image n is images[n - 1]

  std::optional<Model> model;  // the last model programmed, nothing before the first
  bool numbering = false;      // numbering mode on: FEED prints a ticket

  // 1F 5B: the parts printed before and after the number, the next number
  // as its digits, and the QR text printed at the end (may be empty).
  struct Pelo {
    bool set = false;
    Bytes before, after, qr;
    std::string next;
    bool operator==(const Pelo&) const = default;
  } pelo;

  // 1F 1B 16 0E: the text line, the next number, copies, the date set (the
  // printer's clock then runs on from the host's day setDay), the IP field;
  // and the parameters of its set-up command 1B 4E.
  struct Sira {
    bool set = false;
    int next = 0;  // 0..65535
    int copies = 1;
    Date date;
    std::int64_t setDay = 0;
    std::array<std::uint8_t, 4> ip{};
    Bytes text;
    int setupN = -1, setupM = -1;  // -1: 1B 4E never received
    bool operator==(const Sira&) const = default;
  } sira;

  // 1F 1B 1F 84: the counter (the last number printed), the date set and
  // setDay as above, copies, and the template up to and including "@end".
  struct Tuvo {
    bool set = false;
    int counter = 0;  // 0..65535
    Date date;
    std::int64_t setDay = 0;
    int copies = 1;
    Bytes templ;
    bool operator==(const Tuvo&) const = default;
  } tuvo;

  bool operator==(const Stored&) const = default;
};

// The table text is decoded with.
Table activeTable(const Stored& s);

// The state file's text (JSON; byte strings as hex).
std::string storedJson(const Stored& s);

// Reads a state file's text. Fails with an English message when the text is
// not such a file or any value is out of range (images whose sizes break the
// FS q limits, counters outside 0..65535, ...): a damaged file is never half
// read.
Result<Stored> storedFromJson(std::string_view text);

// Days since 1970-01-01 of a valid date (qv::validDate: proleptic
// Gregorian), and back.
std::int64_t dayNumber(const Date& d);
Date dateOfDay(std::int64_t days);

}  // namespace qv::printer
