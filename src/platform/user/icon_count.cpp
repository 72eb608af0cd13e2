// How many icons a file holds: icon files and the resource table of 16-bit executables.

#include "platform/user/icons.h"

namespace zorv {

namespace {

// A little-endian word; 0 past the end of the bytes.
std::uint16_t read16(const std::string& b, std::size_t at)
{
    if (at + 1 >= b.size())
        return 0;
    return static_cast<std::uint16_t>(static_cast<std::uint8_t>(b[at]) | (static_cast<std::uint8_t>(b[at + 1]) << 8));
}

constexpr std::uint16_t group_icon_type = 0x800E; // RT_GROUP_ICON, an integer type id

} // namespace

unsigned icon_count_of_file(const std::string& b)
{
    // An icon file: reserved 0, type 1, at least one image.
    if (b.size() >= 6 && read16(b, 0) == 0 && read16(b, 2) == 1 && read16(b, 4) >= 1)
        return 1;
    if (b.size() < 0x40 || b[0] != 'M' || b[1] != 'Z')
        return 0;
    const std::size_t ne = read16(b, 0x3C) | (static_cast<std::size_t>(read16(b, 0x3E)) << 16);
    if (ne + 0x40 > b.size() || b[ne] != 'N' || b[ne + 1] != 'E')
        return 0;
    // The resource table: the alignment shift, then one block per type (type id, count,
    // four reserved bytes, twelve bytes per resource) up to a type id of 0.
    std::size_t at = ne + read16(b, ne + 0x24) + 2;
    while (at + 8 <= b.size()) {
        const std::uint16_t type = read16(b, at);
        if (type == 0)
            break;
        const std::uint16_t count = read16(b, at + 2);
        if (type == group_icon_type)
            return count;
        at += 8 + static_cast<std::size_t>(count) * 12;
    }
    return 0;
}

} // namespace zorv
