// The texts of the scenario file and of the documents are Windows-1252
// bytes; the sources of the documents, JSON, SVG and the terminal are UTF-8.
// The two conversions are exact inverses over all 256 byte values: the five
// bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D)
// stand for the control characters of the same number, so any record text
// survives the way there and back. A document refuses those five instead: a
// text meant for people has no use for them.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every byte of `testo` as UTF-8.
std::string utf8_da_1252(std::string_view testo);

// What stops a UTF-8 text from becoming Windows-1252.
enum class ostacolo_1252 {
  nessuno,
  utf8_non_valido,    // not UTF-8: a byte out of place, a character cut short, an overlong form, a surrogate
  carattere_assente,  // a character that Windows-1252 does not carry
};

// Whether U+0081, U+008D, U+008F, U+0090 and U+009D become the five undefined
// bytes of their number (the way back from `utf8_da_1252`) or are characters
// that Windows-1252 does not carry.
enum class byte_non_definiti { ammessi, rifiutati };

struct testo_1252 {
  std::string byte;  // the Windows-1252 bytes; with an obstacle, those of the characters before it
  ostacolo_1252 ostacolo = ostacolo_1252::nessuno;
};

// The Windows-1252 bytes of the UTF-8 text `utf8`, up to the first character
// that stops it, and what stopped it.
testo_1252 converti_in_1252(std::string_view utf8, byte_non_definiti non_definiti);

// The way back from `utf8_da_1252`: the bytes of `testo` with the undefined
// bytes admitted; nullopt when something stops it.
std::optional<std::string> cp1252_da_utf8(std::string_view testo);
