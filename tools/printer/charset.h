#pragma once
// The character tables of the virtual printer: how the bytes of printed text
// become characters. Independent of the encoder that writes them, so that a
// fault in either shows up when a ticket is read back.
#include <cstdint>
#include <string>

namespace qv::printer {

// The table the printer decodes text with.
//   Ascii   the power-on table: bytes 20..7E print as themselves, every byte
//           from 80 up as '?'
//   Cp1258  Windows code page 1258; its five combining tone marks (CC, EC,
//           DE, D2, F2) are put onto the letter printed just before them
//   Utf8    UTF-8; combining tone marks compose the same way
enum class Table { Ascii, Cp1258, Utf8 };

// "ASCII", "CP1258" or "UTF-8", for transcripts and the console.
const char* tableName(Table t);

// The character of a code page 1258 byte. The nine bytes the code page leaves
// unassigned (81 8A 8D..90 9A 9D 9E) give U+FFFD, like any other byte it
// cannot print.
char32_t cp1258Char(std::uint8_t b);

// The Vietnamese tone marks that compose are U+0300 grave, U+0301 acute,
// U+0303 tilde, U+0309 hook above and U+0323 dot below.
// The precomposed letter of a Vietnamese vowel (one of A Ă Â E Ê I O Ô Ơ U Ư
// Y in either case, without a tone) carrying the tone mark; 0 when the pair
// has no precomposed letter.
char32_t composeTone(char32_t base, char32_t mark);

}  // namespace qv::printer
