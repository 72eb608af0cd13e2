#pragma once
// Windows-1252 <-> UTF-8 at the edges (logs, dumps, terminal, host window titles).
// The five bytes that Windows-1252 leaves undefined (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the
// C1 control code points of the same value, so every byte survives a round trip.

#include <string>
#include <string_view>

namespace zorv {

// The Unicode code point of a Windows-1252 byte.
char32_t ansi_code_point(unsigned char byte);
std::string ansi_to_utf8(std::string_view ansi);
// Characters without a Windows-1252 byte become "?". Malformed UTF-8 bytes are taken as
// Latin-1.
std::string utf8_to_ansi(std::string_view utf8);
// JSON string literal (with quotes) of a Windows-1252 text.
std::string json_string_from_ansi(std::string_view ansi);
// JSON string literal of a UTF-8 text.
std::string json_string(std::string_view utf8);
// Whether two names are the same when the letters A..Z and a..z are taken alike (module,
// export and connection-string key names).
bool same_ascii_name(std::string_view a, std::string_view b);

} // namespace zorv
