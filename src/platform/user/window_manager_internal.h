/*
 * Stateless helpers that compare names without regard to case, pack two words into an lParam and
 * tell top-level windows from children.
 */
#pragma once
// What the files of the window manager share and nobody else needs.

#include "platform/user/window_manager.h"

#include <cctype>
#include <cstdint>
#include <string_view>

namespace zorv::window_internal {

inline constexpr std::uint16_t window_handle_base = 0x1000;
inline constexpr std::size_t max_windows = 0x3000;

inline bool iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

inline std::int32_t make_lparam(int low, int high)
{
    // Both halves are cut to 16 bits first, so a negative low word cannot spill into the high one:
    // low -1 and high 2 give 0x0002FFFF.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16)
        | static_cast<std::uint16_t>(low));
}

inline bool is_top_level(const Window& w) { return !(w.style & ws::child); }

} // namespace zorv::window_internal
