#pragma once
// The OEM character set of the platform (AnsiToOem / OemToAnsi): a byte table per direction,
// built once through iconv from the Windows-1252 set to the OEM code page (850 by default).
// Bytes without a counterpart become "?"; the ASCII range maps to itself.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class OemCodePage {
public:
    explicit OemCodePage(int code_page = 850);

    int code_page() const { return m_code_page; }
    // False when iconv does not know the code page; the tables then map ASCII only.
    bool available() const { return m_available; }

    // AnsiToOem and OemToAnsi: the text up to its first zero byte, converted byte by byte.
    std::string AnsiToOem(std::string_view ansi) const;
    std::string OemToAnsi(std::string_view oem) const;

private:
    int m_code_page;
    bool m_available = false;
    std::array<std::uint8_t, 256> m_to_oem{};
    std::array<std::uint8_t, 256> m_to_ansi{};
};

} // namespace zorv
