#pragma once
// The colours of the classic look, shared by everything the window system draws itself:
// frames, menus and message boxes. A different scheme is this one file.

#include "platform/gdi/gdi.h"

namespace zorv::classic {

inline constexpr Colour black = 0x000000;
inline constexpr Colour white = 0xFFFFFF;
inline constexpr Colour light_grey = 0xC0C0C0;  // frames, buttons
inline constexpr Colour dark_grey = 0x808080;   // buttons' shadows, greyed text
inline constexpr Colour active_caption = 0x800000;   // navy
inline constexpr Colour inactive_caption = 0xFFFFFF;
inline constexpr Colour highlight = 0x800000;        // the marked menu item
inline constexpr Colour highlight_text = 0xFFFFFF;

} // namespace zorv::classic
