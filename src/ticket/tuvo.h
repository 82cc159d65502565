#pragma once
// Model Tuvo: a ticket template with placeholders that the printer fills in
// itself ("@cnt" its running number, "@date" its own date, "@end" closes
// it), around stored images of the rest of the ticket. Whatever the print
// kind in the form, the lines, logo and QR code go as images.
#include <cstdint>

#include "base/clock.h"
#include "base/error.h"
#include "link/step.h"
#include "render/ticket_rules.h"  // tuvoConfig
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

// Model Tuvo's upload (test false) or one-ticket test print (test true):
// the definition of the stored images (none when both are empty; wait
// floor(len / 4000) s + 3 s), then
//   upload: one step (800 ms) of the counter and date command (the counter
//     is the start number − 1, at 0 the least; the date as YY MM DD in BCD),
//     the copies command (Copies, 1 when not above 0) and the template
//     command. Fails with "số bắt đầu tối đa 65535" when Start's digits
//     exceed 65535, and with "mẫu phiếu quá dài (%d byte)" when the step
//     would be longer than 1024 bytes;
//   test: the template (500 ms) with the start digits for "@cnt", the date
//     dd/mm/yyyy for "@date" and without its closing "@end"; neither limit
//     applies.
// The rasters come from tuvoConfig(c) without the date. Both jobs fail with
// the logo's error or the height message before anything is sent.
Result<Steps> buildUploadTuvo(const Config& c, const LocalTime& now, bool test);

}  // namespace qv
