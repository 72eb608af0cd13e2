#include "platform/kernel/oem_codepage.h"

#include <iconv.h>

#include <string>

namespace zorv {

namespace {

// One byte through an iconv descriptor; -1 when it has no single-byte counterpart.
int convert_byte(iconv_t cd, std::uint8_t byte)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // reset the shift state
    char in = static_cast<char>(byte);
    char out[8];
    char* in_ptr = &in;
    char* out_ptr = out;
    std::size_t in_left = 1;
    std::size_t out_left = sizeof out;
    if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1))
        return -1;
    if (out_ptr - out != 1)
        return -1;
    return static_cast<std::uint8_t>(out[0]);
}

bool fill_table(std::array<std::uint8_t, 256>& table, const char* to, const char* from)
{
    for (int b = 0; b < 256; ++b)
        table[static_cast<std::size_t>(b)] = b < 128 ? static_cast<std::uint8_t>(b) : '?';
    iconv_t cd = iconv_open(to, from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    for (int b = 128; b < 256; ++b) {
        int c = convert_byte(cd, static_cast<std::uint8_t>(b));
        if (c >= 0)
            table[static_cast<std::size_t>(b)] = static_cast<std::uint8_t>(c);
    }
    iconv_close(cd);
    return true;
}

std::string through(const std::array<std::uint8_t, 256>& table, std::string_view text)
{
    std::size_t end = text.find('\0');
    if (end != std::string_view::npos)
        text = text.substr(0, end);
    std::string out(text.size(), '\0');
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(table[static_cast<std::uint8_t>(text[i])]);
    return out;
}

} // namespace

OemCodePage::OemCodePage(int code_page)
    : m_code_page(code_page)
{
    std::string oem = "CP" + std::to_string(code_page);
    m_available = fill_table(m_to_oem, oem.c_str(), "CP1252")
        && fill_table(m_to_ansi, "CP1252", oem.c_str());
}

std::string OemCodePage::AnsiToOem(std::string_view ansi) const { return through(m_to_oem, ansi); }

std::string OemCodePage::OemToAnsi(std::string_view oem) const { return through(m_to_ansi, oem); }

} // namespace zorv
