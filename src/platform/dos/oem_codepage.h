#pragma once
// The OEM character set of the DOS layer (code page 850) and its conversions to the ANSI set
// (Windows-1252), to host names (UTF-8) and to upper case. The one table lives in the .cpp.

#include <string>
#include <string_view>

namespace zorv::dos {

// Characters that the target set lacks become "_" (the way DOS writes them in names).
std::string AnsiToOem(std::string_view ansi);
std::string OemToAnsi(std::string_view oem);

// Host names are UTF-8; bytes that are not valid UTF-8 are taken as Latin-1.
std::string oem_to_utf8(std::string_view oem);
std::string utf8_to_oem(std::string_view utf8);

// DOS upper case of an OEM name (letters with accents included, where the code page has the
// capital letter).
std::string upper_oem(std::string_view oem);

char32_t oem_code_point(unsigned char byte);
// The OEM byte of a code point, or 0 when code page 850 has none.
unsigned char oem_byte(char32_t code_point);

} // namespace zorv::dos
