#pragma once
// The OEM character set of the DOS layer's names (code page 850): its conversions to host
// names (UTF-8) and to upper case. The ANSI <-> OEM conversion of the names a script gives is
// the kernel's (Platform::oem()); this table only carries OEM names to and from the host.

#include <string>
#include <string_view>

namespace zorv::dos {

// Host names are UTF-8; bytes that are not valid UTF-8 are taken as Latin-1, and characters
// code page 850 lacks become "_".
std::string oem_to_utf8(std::string_view oem);
std::string utf8_to_oem(std::string_view utf8);

// DOS upper case of an OEM name (letters with accents included, where the code page has the
// capital letter).
std::string upper_oem(std::string_view oem);

char32_t oem_code_point(unsigned char byte);
// The OEM byte of a code point, or 0 when code page 850 has none.
unsigned char oem_byte(char32_t code_point);

} // namespace zorv::dos
