#pragma once
// Model Pelo: the set-up steps of each encoding, the 1024-byte programme
// block, and the pieces that buildUpload puts together for this model.
#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The size of the programme block; longer content is refused.
inline constexpr size_t kQueueBlock = 1024;

// The character-table set-up of an encoding, each step a 6-byte command and
// a 700 ms wait: Cp1258 two steps, Utf8 one step, any other kind none.
Steps cmdMode(Encoding kind);

// The programme block: 1F 5B, before, 00, after, 00, digitsOnly(Start), 00,
// the QR text (QR without control characters, trimmed, composed (NFC);
// printer text only, empty for the image kind), 00, padded with 00 to exactly 1024
// bytes. Content longer than 1024 bytes fails with
// "nội dung quá dài (%d/1024 byte) – hãy rút ngắn các dòng".
Result<Bytes> cmdQueue(const Config& c, std::string_view before, std::string_view after);

// Appended to the test ticket of the image kind (97 bytes of ASCII): it tells
// the operator to choose printer text when no image shows above.
inline constexpr std::string_view testHint =
    "\r\n(In thu: neu khong thay chu/logo o tren, may in\r\nkhong luu duoc anh -> chon 'Chu cua may in')\r\n";

// What a print kind contributes to a Model Pelo upload: the steps sent before
// the programme, and the stored parts before and after the number.
struct PeloBody {
  Steps setup;
  Bytes before;
  Bytes after;
};

// Printer text: cmdMode(Kind) and textParts(c, Kind, now).
PeloBody textBody(const Config& c, const LocalTime& now);

// Model Pelo's upload (test false) or one-ticket test print (test true).
// Both check the programme block's length first and fail before sending.
Result<Steps> buildUploadPelo(const Config& c, const LocalTime& now, bool test);

}  // namespace qv
