#pragma once
// Model Sira: a fixed ticket of one text line, the number and the date. Only
// the text (at most 48 bytes once encoded), the start number, the copies, the
// date and an IP field are programmed. Model Sira has no UTF-8 table: Utf8
// is written in code page 1258.
#include <array>
#include <cstdint>
#include <string_view>

#include "base/clock.h"
#include "base/error.h"
#include "layout/ticket_rules.h"  // text2Bytes, siraTextFits
#include "link/step.h"
#include "settings/config.h"

namespace qv {

// The code page 1258 set-up of these printers: 1B 4E 03 00, then
// 1F 1B 1F FF 15 0A, each followed by 700 ms.
Steps siraSetup();

// The four parts of a dotted address. Each part reads like strtol: leading
// blanks and a sign are accepted and reading stops at the first character
// that cannot continue the number ("+10", " 7", "-0", "1a" read as 10, 7, 0,
// 1); a part without digits or outside 0..255 is invalid. Fails with
// "địa chỉ IP (hãng 2) không hợp lệ: %s" (s as given, untrimmed) or, for
// 255.255.255.255, "địa chỉ IP (hãng 2) không được là 255.255.255.255".
Result<std::array<std::uint8_t, 4>> parseIP(std::string_view s);

// The programme command: 1F 1B 16 0E, start number (LE16), Copies, year
// (LE16), month, day, the four QueueIP bytes, the text length, the text.
// Fails when the text does not fit (siraTextFits, layout/ticket_rules.h) with
// "văn bản cho máy in hãng 2 dài %d byte, tối đa 48 – hãy dùng kiểu in Ảnh
// hoặc rút ngắn", on the parseIP errors, and
// with "số bắt đầu phải từ 0 đến 65535" when Start's digits exceed 65535.
Result<Bytes> cmdQueueSira(const Config& c, const LocalTime& now, std::string_view text);

// Model Sira's upload (test false) or one-ticket test print (test true): the
// set-up steps unless Kind is Plain, then the programme (800 ms) or the test
// ticket (500 ms). The test print checks none of the programme's limits.
Result<Steps> buildUploadSira(const Config& c, const LocalTime& now, bool test);

}  // namespace qv
