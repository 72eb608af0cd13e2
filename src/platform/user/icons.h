#pragma once
// Icons of the window system: 32 x 32 pictures with a transparency mask. The system icons and
// the program's named icons are pictures of our own; icon files (.ICO) are read as they are.

#include "platform/gdi/bitmap.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zorv {

class FixedFont;

inline constexpr int icon_size = 32;
// The module handle of the running program: where its named icons are loaded from.
inline constexpr std::uint16_t program_instance = 0x0400;

struct IconImage {
    std::array<std::uint32_t, icon_size * icon_size> pixels{}; // 0x00RRGGBB
    std::array<std::uint8_t, icon_size * icon_size> opaque{};  // 0: the background shows
};

// The program's icon named `name` (upper case; "BAUM", "ZORVAN", ...), or nothing.
std::optional<IconImage> program_icon(std::string_view name, const FixedFont& font);
// The system icon 32512 .. 32516 (application, hand, question, exclamation, asterisk).
std::optional<IconImage> system_icon(int id, const FixedFont& font);
// The icon of an .ICO file's bytes: the 32 x 32 picture (or the first) for index 0; nothing
// for other indexes, other files and damaged ones.
std::optional<IconImage> icon_from_file(const std::string& bytes, int index);
// The number of icons in a file's bytes (ExtractIcon with index -1): an icon file holds one,
// a 16-bit executable as many as its resource table has icon groups, anything else none.
unsigned icon_count_of_file(const std::string& bytes);

} // namespace zorv
