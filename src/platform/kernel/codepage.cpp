/*
 * Converts text between Windows-1252 and UTF-8 and writes JSON string literals. Both directions
 * share one table for bytes 0x80..0x9F, read by index one way and searched the other; the
 * remaining bytes equal their code points. The JSON writer works on UTF-8, so Windows-1252 text is
 * converted before it is escaped.
 */
#include "platform/kernel/codepage.h"

#include "platform/kernel/utf8.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

namespace zorv {

namespace {

// Code points of Windows-1252 bytes 0x80..0x9F.
constexpr char32_t high_block[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178,
};


// Returns -1 for a code point without a byte. 0x80..0x9F are not passed straight through but
// searched for, so 0x81 is found while 0x80, absent from the table, is not.
int byte_of(char32_t cp)
{
    if (cp < 0x80 || (cp >= 0xA0 && cp <= 0xFF))
        return static_cast<int>(cp);
    for (int i = 0; i < 32; ++i)
        if (high_block[i] == cp)
            return 0x80 + i;
    return -1;
}

} // namespace

char32_t ansi_code_point(unsigned char byte)
{
    if (byte >= 0x80 && byte < 0xA0)
        return high_block[byte - 0x80];
    return byte;
}

std::string ansi_to_utf8(std::string_view ansi)
{
    std::string out;
    out.reserve(ansi.size() + ansi.size() / 4);
    for (char c : ansi)
        append_utf8(out, ansi_code_point(static_cast<unsigned char>(c)));
    return out;
}

std::string utf8_to_ansi(std::string_view utf8)
{
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        auto b = static_cast<unsigned char>(utf8[i]);
        char32_t cp = b;
        std::size_t len = 1;
        // Each branch first checks that the whole sequence fits. A lead byte cut off by the end of
        // the text matches none and stands for itself with length 1. For example, E2 82 AC gives
        // 0x2000 | 0x80 | 0x2C = 0x20AC, which becomes byte 0x80.
        if (b >= 0xC0 && b < 0xE0 && i + 1 < utf8.size()) {
            cp = ((b & 0x1F) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3F);
            len = 2;
        } else if (b >= 0xE0 && b < 0xF0 && i + 2 < utf8.size()) {
            cp = ((b & 0x0F) << 12) | ((static_cast<unsigned char>(utf8[i + 1]) & 0x3F) << 6)
                | (static_cast<unsigned char>(utf8[i + 2]) & 0x3F);
            len = 3;
        } else if (b >= 0xF0 && i + 3 < utf8.size()) {
            // This value is not in the table, so the four bytes together become a single "?".
            cp = 0x110000; // outside the code page
            len = 4;
        }
        int byte = byte_of(cp);
        out.push_back(byte < 0 ? '?' : static_cast<char>(byte));
        i += len;
    }
    return out;
}

std::string json_string(std::string_view utf8)
{
    std::string out = "\"";
    for (std::size_t k = 0; k < utf8.size(); ++k) {
        char c = utf8[k];
        auto b = static_cast<unsigned char>(c);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: {
            unsigned control = 0x100;
            if (b < 0x20 || b == 0x7F)
                control = b;
            // C1 controls (the five undefined bytes of the code page) are escaped as well, so
            // a log stays plain text.
            else if (b == 0xC2 && k + 1 < utf8.size()
                && static_cast<unsigned char>(utf8[k + 1]) >= 0x80
                && static_cast<unsigned char>(utf8[k + 1]) < 0xA0)
                control = static_cast<unsigned char>(utf8[++k]);
            if (control < 0x100) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", control);
                out += buf;
            } else {
                out.push_back(c);
            }
        }
        }
    }
    out += '"';
    return out;
}

std::string json_string_from_ansi(std::string_view ansi) { return json_string(ansi_to_utf8(ansi)); }

bool same_ascii_name(std::string_view a, std::string_view b)
{
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 0x20) : c; };
    // The sizes are compared first because `std::equal` takes no end for `b` and would read past a
    // shorter one.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) {
        return upper(x) == upper(y);
    });
}

} // namespace zorv
