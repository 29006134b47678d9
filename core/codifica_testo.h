// The texts of the scenario file are Windows-1252 bytes; JSON, SVG and the
// terminal want UTF-8. The two conversions are exact inverses over all 256
// byte values: the five bytes that Windows-1252 leaves undefined (0x81, 0x8D,
// 0x8F, 0x90, 0x9D) stand for the control characters of the same number, so
// any record text survives the way there and back.
#pragma once

#include <optional>
#include <string>
#include <string_view>

// Every byte of `testo` as UTF-8.
std::string utf8_da_1252(std::string_view testo);

// The Windows-1252 bytes of the UTF-8 text `testo`; nullopt when it is not
// valid UTF-8 or holds a character that Windows-1252 cannot carry.
std::optional<std::string> cp1252_da_utf8(std::string_view testo);
