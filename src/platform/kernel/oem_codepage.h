#pragma once
// The OEM character set of the platform, one service for every part that needs it: AnsiToOem
// and OemToAnsi for the script's texts and the names it hands to DOS, and the DOS layer's
// carrying of OEM names to and from the host's UTF-8 names, with the DOS upper case. All
// tables are built once through iconv from the OEM code page (850 by default).

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace zorv {

class OemCodePage {
public:
    explicit OemCodePage(int code_page = 850);

    int code_page() const { return m_code_page; }
    // False when iconv does not know the code page; AnsiToOem and OemToAnsi then map ASCII
    // only (other bytes become "?"), and OEM bytes above 127 stand for the Latin-1
    // characters of the same value.
    bool available() const { return ready().m_available; }

    // AnsiToOem and OemToAnsi: the text up to its first zero byte, converted byte by byte.
    // Bytes without a counterpart become "?"; the ASCII range maps to itself.
    std::string AnsiToOem(std::string_view ansi) const;
    std::string OemToAnsi(std::string_view oem) const;

    // OEM names and host names (UTF-8). Characters the code page lacks become "_"; bytes that
    // are not UTF-8 are taken as Latin-1.
    std::string to_utf8(std::string_view oem) const;
    std::string from_utf8(std::string_view utf8) const;
    // DOS upper case of OEM bytes: letters with accents too, where the code page has the
    // capital letter.
    std::string upper(std::string_view oem) const;

    char32_t code_point(std::uint8_t byte) const { return ready().m_code_points[byte]; }
    // The OEM byte of a code point, or 0 when the code page has none.
    std::uint8_t byte_of(char32_t code_point) const;

private:
    // The tables come from iconv on first use: a run that converts nothing loads none of its
    // modules.
    const OemCodePage& ready() const
    {
        if (!m_built)
            build();
        return *this;
    }
    void build() const;
    int m_code_page;
    mutable bool m_built = false;
    mutable bool m_available = false;
    mutable std::array<std::uint8_t, 256> m_to_oem{};
    mutable std::array<std::uint8_t, 256> m_to_ansi{};
    mutable std::array<char32_t, 256> m_code_points{};
    mutable std::array<std::uint8_t, 256> m_upper{};
};

} // namespace zorv
