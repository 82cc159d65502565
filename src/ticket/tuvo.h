#pragma once
// Model Tuvo: a ticket template with placeholders that the printer fills in
// itself ("@cnt" its running number, "@date" its own date, "@end" closes
// it), around stored images of the rest of the ticket. Whatever the print
// kind in the form, the lines, logo and QR code go as images.
#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "layout/ticket_rules.h"  // tuvoConfig
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The longest step the template command may make, header included.
inline constexpr size_t kTuvoBlock = 1024;

// Two-digit binary-coded decimal of v (0..99): (v / 10) × 16 + v mod 10.
std::uint8_t bcd(int v);

// The template: ESC @, FS p head (head > 0), centre, escSize(true, NumW,
// NumH), "@cnt" LF, ESC ! 40, "@date" LF (DateMode not 0), FS p foot
// (foot > 0), GS V 66 0, "@end". NumMethod has no effect on this model.
Bytes tuvoTemplate(const Config& c, int head, int foot);

// The programme: the counter and date command (1F 1B 1F 84 01 01, the
// counter max(start − 1, 0) low byte first, 01, year mod 100, month and day
// in BCD, 00), the copies command (1F 1B 1F 84 05, Copies or 1 when it is
// not above 0) and the template command (1F 1B 1F 84 02, tmpl). Fails with
// "số bắt đầu tối đa 65535" when Start's digits exceed 65535, and with
// "mẫu phiếu quá dài (%d byte)" when it would be longer than 1024 bytes.
Result<Bytes> tuvoProgramme(const Config& c, const LocalTime& now, std::string_view tmpl);

// Model Tuvo's upload (test false) or one-ticket test print (test true):
// the definition of the stored images (none when both are empty; wait
// floor(len / 4000) s + 3 s), then
//   upload: one step (800 ms), tuvoProgramme of the template, or its error;
//   test: the template (500 ms) with the start digits for "@cnt", the date
//     dd/mm/yyyy for "@date" and without its closing "@end"; neither limit
//     applies.
// The rasters come from tuvoConfig(c) without the date. Both jobs fail with
// the logo's error or the height message before anything is sent.
Result<Steps> buildUploadTuvo(const Config& c, const LocalTime& now, bool test);

}  // namespace qv
