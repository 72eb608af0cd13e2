/*
 * Carries single-byte DOS names to and from UTF-8 by way of Unicode code points, with one
 * 128-entry table serving both directions. A byte below 0x80 is its own code point; higher bytes
 * are looked up by index one way and by linear search the other. Upper-casing runs every byte
 * value through both lookups once and keeps the results. That result table is the only state: it
 * is built at the first upper_oem call and not changed afterwards.
 */
#include "platform/dos/oem_codepage.h"

#include <array>
#include <cstdint>

namespace zorv::dos {

namespace {

// Code points of the code page 850 bytes 0x80..0xFF.
constexpr char32_t cp850_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5, // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9, // 90
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192, // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA, // A0
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB, // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0, // B0
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510, // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3, // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4, // C8
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE, // D0
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580, // D8
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE, // E0
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4, // E8
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8, // F0
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0, // F8
};

// Lower-case Latin-1 letters lie 0x20 above their capitals; 0xF7, the division sign, falls inside
// that range but has no case.
char32_t upper_code_point(char32_t cp)
{
    if ((cp >= 'a' && cp <= 'z') || (cp >= 0xE0 && cp <= 0xFE && cp != 0xF7))
        return cp - 0x20;
    // This capital lies outside Latin-1 and the code page lacks it, so build_upper_table leaves
    // byte 0x98 as it is.
    if (cp == 0xFF)
        return 0x178;
    return cp;
}

std::array<unsigned char, 256> build_upper_table()
{
    std::array<unsigned char, 256> t{};
    for (int b = 0; b < 256; ++b) {
        // Byte 0x81 is 0xFC, whose capital 0xDC is byte 0x9A. A result of 0 means the page has no
        // such capital, or that the byte is 0 itself; either way the byte maps to itself.
        unsigned char up = oem_byte(upper_code_point(oem_code_point(static_cast<unsigned char>(b))));
        t[static_cast<std::size_t>(b)] = up != 0 ? up : static_cast<unsigned char>(b);
    }
    return t;
}

void append_utf8(std::string& out, char32_t cp)
{
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        // 0x2591 becomes E2 96 91; no entry of the table needs more than these three bytes.
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// The next code point of a UTF-8 text; a byte that does not start a well-formed sequence is
// taken as Latin-1.
char32_t next_code_point(std::string_view s, std::size_t& i)
{
    auto b = static_cast<unsigned char>(s[i]);
    // Bytes 0x80 to 0xC1 get no extra bytes: they are continuation bytes or could only start an
    // overlong form.
    int extra = b >= 0xF0 && b < 0xF8 ? 3 : b >= 0xE0 ? 2 : b >= 0xC2 && b < 0xE0 ? 1 : 0;
    // A sequence cut off by the end of the text fails here, so a final lone 0xE9 is read as
    // Latin-1.
    if (b >= 0x80 && extra > 0 && i + static_cast<std::size_t>(extra) < s.size()) {
        // For C3 BC the mask is 0x1F, which leaves 3; then 3 << 6 | 0x3C gives 0xFC.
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
    // Only the first byte is consumed, so the bytes after a broken sequence are each looked at
    // afresh.
    ++i;
    return b;
}

} // namespace

char32_t oem_code_point(unsigned char byte)
{
    return byte < 0x80 ? byte : cp850_high[byte - 0x80];
}

unsigned char oem_byte(char32_t cp)
{
    if (cp < 0x80)
        return static_cast<unsigned char>(cp);
    for (int i = 0; i < 128; ++i)
        if (cp850_high[i] == cp)
            return static_cast<unsigned char>(0x80 + i);
    return 0;
}

std::string oem_to_utf8(std::string_view oem)
{
    std::string out;
    for (char c : oem)
        append_utf8(out, oem_code_point(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8_to_oem(std::string_view utf8)
{
    std::string out;
    // The loop has no step of its own: next_code_point moves i on by at least one byte each time.
    for (std::size_t i = 0; i < utf8.size();) {
        unsigned char b = oem_byte(next_code_point(utf8, i));
        out.push_back(b != 0 ? static_cast<char>(b) : '_');
    }
    return out;
}

std::string upper_oem(std::string_view oem)
{
    static const std::array<unsigned char, 256> table = build_upper_table();
    std::string out(oem);
    for (char& c : out)
        c = static_cast<char>(table[static_cast<unsigned char>(c)]);
    return out;
}

} // namespace zorv::dos
