/*
 * Converts text between Windows-1252, one OEM code page and UTF-8 by table lookup, with iconv
 * called only to fill the tables. The first call that needs a table runs build(), which fills the
 * byte-to-byte tables, then the code points, and last the upper-case table, which is worked out
 * from the code points. UTF-8 input takes the opposite way: next_code_point decodes it and byte_of
 * searches the code points for the matching byte.
 */
#include "platform/kernel/oem_codepage.h"

#include "platform/kernel/utf8.h"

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
    // A table entry holds one byte, so a result of no bytes or of several counts as no
    // counterpart.
    if (out_ptr - out != 1)
        return -1;
    return static_cast<std::uint8_t>(out[0]);
}

bool fill_table(std::array<std::uint8_t, 256>& table, const char* to, const char* from)
{
    // Filled before iconv is opened, so a failed open still leaves ASCII mapped to itself and "?"
    // above it.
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
    // The cast to an unsigned byte matters where char is signed: 0xE4 would otherwise be a
    // negative index.
    for (std::size_t i = 0; i < text.size(); ++i)
        out[i] = static_cast<char>(table[static_cast<std::uint8_t>(text[i])]);
    return out;
}

// The code point of every byte of the code page; Latin-1 where iconv has none.
bool fill_code_points(std::array<char32_t, 256>& points, const char* from)
{
    for (int b = 0; b < 256; ++b)
        points[static_cast<std::size_t>(b)] = static_cast<char32_t>(b);
    // With the byte order in the name iconv writes no byte order mark, so one character gives
    // exactly four bytes.
    iconv_t cd = iconv_open("UTF-32LE", from);
    if (cd == reinterpret_cast<iconv_t>(-1))
        return false;
    for (int b = 128; b < 256; ++b) {
        iconv(cd, nullptr, nullptr, nullptr, nullptr);
        char in = static_cast<char>(b);
        unsigned char out[8];
        char* in_ptr = &in;
        char* out_ptr = reinterpret_cast<char*>(out);
        std::size_t in_left = 1;
        std::size_t out_left = sizeof out;
        if (iconv(cd, &in_ptr, &in_left, &out_ptr, &out_left) == static_cast<std::size_t>(-1)
            || out_ptr - reinterpret_cast<char*>(out) != 4)
            continue;
        // Put together low byte first, whatever the host's byte order: E4 00 00 00 gives U+00E4.
        // The top byte is widened before its shift to keep it out of the sign bit of an int.
        points[static_cast<std::size_t>(b)] = static_cast<char32_t>(out[0] | out[1] << 8 | out[2] << 16)
            | static_cast<char32_t>(out[3]) << 24;
    }
    iconv_close(cd);
    return true;
}

// DOS capitals: the Latin letters, accented ones included.
char32_t upper_code_point(char32_t cp)
{
    // 0xE9 becomes 0xC9; 0xF7, the division sign, lies among the small letters but has no capital.
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
        return cp - 0x20;
    // The capital of this letter lies outside Latin-1, so the fixed distance of 0x20 does not
    // hold.
    if (cp == 0xFF)
        return 0x178;
    return cp;
}

// The next code point of a UTF-8 text; a byte that does not start a well-formed sequence is
// taken as Latin-1.
char32_t next_code_point(std::string_view s, std::size_t& i)
{
    auto b = static_cast<unsigned char>(s[i]);
    // The number of continuation bytes, from the lead byte. 0xC0 and 0xC1 could only begin
    // overlong forms and count as no lead byte.
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    // A sequence cut off by the end of the text fails this test and falls to the Latin-1 reading
    // below.
    if (b >= 0x80 && extra > 0 && i + static_cast<std::size_t>(extra) < s.size()) {
        // The mask keeps the lead byte's payload: 0x1F, 0x0F or 0x07 for one, two or three further
        // bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        char32_t cp = b & (0x3F >> extra);
        bool ok = true;
        for (int k = 1; k <= extra; ++k) {
            auto c = static_cast<unsigned char>(s[i + static_cast<std::size_t>(k)]);
            if ((c & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            cp = (cp << 6) | (c & 0x3F);
        }
        if (ok) {
            i += static_cast<std::size_t>(extra) + 1;
            return cp;
        }
    }
    // Only one byte is used up, so the bytes after a broken lead byte are each tried again as a
    // start.
    ++i;
    return b;
}

} // namespace

OemCodePage::OemCodePage(int code_page)
    : m_code_page(code_page)
{
}

void OemCodePage::build() const
{
    // Set before the work, because byte_of below calls ready(), which would otherwise enter
    // build() again without end.
    m_built = true;
    std::string oem = "CP" + std::to_string(m_code_page);
    m_available = fill_table(m_to_oem, oem.c_str(), "CP1252")
        && fill_table(m_to_ansi, "CP1252", oem.c_str());
    fill_code_points(m_code_points, oem.c_str());
    for (int b = 0; b < 256; ++b) {
        // Needs the complete code points, since byte_of searches them. In code page 850 the byte
        // 0x84 is U+00E4, its capital U+00C4 is byte 0x8E; a byte whose capital the page lacks
        // stays as it is.
        std::uint8_t up = byte_of(upper_code_point(m_code_points[static_cast<std::size_t>(b)]));
        m_upper[static_cast<std::size_t>(b)] = up != 0 ? up : static_cast<std::uint8_t>(b);
    }
}

std::string OemCodePage::AnsiToOem(std::string_view ansi) const { return through(ready().m_to_oem, ansi); }

std::string OemCodePage::OemToAnsi(std::string_view oem) const { return through(ready().m_to_ansi, oem); }

std::uint8_t OemCodePage::byte_of(char32_t cp) const
{
    if (cp < 0x80)
        return static_cast<std::uint8_t>(cp);
    ready();
    for (std::size_t b = 128; b < 256; ++b)
        if (m_code_points[b] == cp)
            return static_cast<std::uint8_t>(b);
    // Code point 0 gives 0 as well, so from_utf8 writes "_" for a zero byte too.
    return 0;
}

std::string OemCodePage::to_utf8(std::string_view oem) const
{
    std::string out;
    out.reserve(oem.size() * 2);
    ready();
    for (char c : oem)
        append_utf8(out, m_code_points[static_cast<std::uint8_t>(c)]);
    return out;
}

std::string OemCodePage::from_utf8(std::string_view utf8) const
{
    std::string out;
    out.reserve(utf8.size());
    // next_code_point moves i on by at least one byte, which ends the loop.
    for (std::size_t i = 0; i < utf8.size();) {
        std::uint8_t b = byte_of(next_code_point(utf8, i));
        out.push_back(b != 0 ? static_cast<char>(b) : '_');
    }
    return out;
}

std::string OemCodePage::upper(std::string_view oem) const
{
    std::string out(oem);
    ready();
    for (char& c : out)
        c = static_cast<char>(m_upper[static_cast<std::uint8_t>(c)]);
    return out;
}

} // namespace zorv
