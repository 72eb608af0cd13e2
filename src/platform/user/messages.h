/*
 * Names the numbers that window procedures, the window manager and the message box exchange, with
 * the values of the Windows API, so that programs built against that API understand them. Each
 * family has its own namespace, because names such as size, move, close and caption occur in
 * several and mean different numbers there. Some families are plain codes to compare for equality,
 * others are bits to combine and mask. The two range tests let message loops sort out keyboard and
 * mouse input without listing every message.
 */
#pragma once
// Message numbers, styles and constants of the 16-bit window system.

#include <cstdint>

namespace zorv::wm {

// Messages travel as 16-bit numbers. What wParam and lParam hold depends on the message.
inline constexpr std::uint16_t create = 0x0001;
inline constexpr std::uint16_t destroy = 0x0002;
inline constexpr std::uint16_t move = 0x0003;
inline constexpr std::uint16_t size = 0x0005;
inline constexpr std::uint16_t activate = 0x0006;
inline constexpr std::uint16_t setfocus = 0x0007;
inline constexpr std::uint16_t killfocus = 0x0008;
inline constexpr std::uint16_t enable = 0x000A;
inline constexpr std::uint16_t settext = 0x000C;
inline constexpr std::uint16_t gettext = 0x000D;
inline constexpr std::uint16_t paint = 0x000F;
inline constexpr std::uint16_t close = 0x0010;
inline constexpr std::uint16_t quit = 0x0012;
inline constexpr std::uint16_t erasebkgnd = 0x0014;
inline constexpr std::uint16_t showwindow = 0x0018;
inline constexpr std::uint16_t setcursor = 0x0020;
inline constexpr std::uint16_t getminmaxinfo = 0x0024;
// The nc messages concern the non-client area: frame, caption, menu bar and scroll bars. nccreate
// comes before create, ncdestroy after destroy.
inline constexpr std::uint16_t nccreate = 0x0081;
inline constexpr std::uint16_t ncdestroy = 0x0082;
inline constexpr std::uint16_t nchittest = 0x0084;
inline constexpr std::uint16_t ncpaint = 0x0085;
inline constexpr std::uint16_t ncactivate = 0x0086;
// The non-client mouse messages lie 0x0160 below their client counterparts: 0x0201 - 0x0160 =
// 0x00A1 for the left button.
inline constexpr std::uint16_t ncmousemove = 0x00A0;
inline constexpr std::uint16_t nclbuttondown = 0x00A1;
inline constexpr std::uint16_t nclbuttondblclk = 0x00A3;
inline constexpr std::uint16_t keydown = 0x0100;
inline constexpr std::uint16_t keyup = 0x0101;
// The underscore is there because char is a keyword; return_ below has it for the same reason.
inline constexpr std::uint16_t char_ = 0x0102;
// The sys variants, for keys pressed with Alt, are the plain key messages plus 4.
inline constexpr std::uint16_t syskeydown = 0x0104;
inline constexpr std::uint16_t syskeyup = 0x0105;
inline constexpr std::uint16_t syschar = 0x0106;
inline constexpr std::uint16_t command = 0x0111;
inline constexpr std::uint16_t syscommand = 0x0112;
inline constexpr std::uint16_t timer = 0x0113;
inline constexpr std::uint16_t hscroll = 0x0114;
inline constexpr std::uint16_t vscroll = 0x0115;
inline constexpr std::uint16_t initmenu = 0x0116;
inline constexpr std::uint16_t mousemove = 0x0200;
inline constexpr std::uint16_t lbuttondown = 0x0201;
inline constexpr std::uint16_t lbuttonup = 0x0202;
inline constexpr std::uint16_t lbuttondblclk = 0x0203;
inline constexpr std::uint16_t rbuttondown = 0x0204;
inline constexpr std::uint16_t rbuttonup = 0x0205;
inline constexpr std::uint16_t rbuttondblclk = 0x0206;
inline constexpr std::uint16_t mbuttondown = 0x0207;
inline constexpr std::uint16_t mbuttondblclk = 0x0209;
inline constexpr std::uint16_t parentnotify = 0x0210;
// Messages of Dynamic Data Exchange, by which programs talk to each other.
inline constexpr std::uint16_t dde_initiate = 0x03E0;
inline constexpr std::uint16_t dde_terminate = 0x03E1;
inline constexpr std::uint16_t dde_ack = 0x03E4;
inline constexpr std::uint16_t dde_execute = 0x03E8;

// Covers the plain and the sys variants of key and character messages.
inline bool is_keyboard(std::uint16_t m) { return m >= 0x0100 && m <= 0x0108; }
// Client-area messages only: the non-client ones from 0x00A0 on fall outside, so a loop that
// filters with this test still dispatches them.
inline bool is_mouse(std::uint16_t m) { return m >= 0x0200 && m <= 0x0209; }

} // namespace zorv::wm

namespace zorv::ws {
// Window styles are bits of one 32-bit value; popup uses the topmost, hence the unsigned type.
inline constexpr std::uint32_t popup = 0x80000000;
inline constexpr std::uint32_t child = 0x40000000;
inline constexpr std::uint32_t minimize = 0x20000000;
inline constexpr std::uint32_t visible = 0x10000000;
inline constexpr std::uint32_t disabled = 0x08000000;
inline constexpr std::uint32_t clipsiblings = 0x04000000;
inline constexpr std::uint32_t clipchildren = 0x02000000;
inline constexpr std::uint32_t maximize = 0x01000000;
// Two bits, border and dlgframe: 0x00800000 | 0x00400000. A test for a caption must compare with
// both, as a window with a border alone also gives a non-zero result for style & caption.
inline constexpr std::uint32_t caption = 0x00C00000;
inline constexpr std::uint32_t border = 0x00800000;
inline constexpr std::uint32_t dlgframe = 0x00400000;
inline constexpr std::uint32_t vscroll = 0x00200000;
inline constexpr std::uint32_t hscroll = 0x00100000;
inline constexpr std::uint32_t sysmenu = 0x00080000;
inline constexpr std::uint32_t thickframe = 0x00040000;
inline constexpr std::uint32_t minimizebox = 0x00020000;
inline constexpr std::uint32_t maximizebox = 0x00010000;
} // namespace zorv::ws

namespace zorv::ws_ex {
inline constexpr std::uint32_t dlgmodalframe = 0x00000001; // the double frame of a modal dialog
} // namespace zorv::ws_ex

namespace zorv::sw {
// Commands for ShowWindow. They are plain numbers and cannot be combined: 1 | 2 would be
// showmaximized.
inline constexpr int hide = 0;
inline constexpr int shownormal = 1;
inline constexpr int showminimized = 2;
inline constexpr int showmaximized = 3;
inline constexpr int show = 5;
inline constexpr int restore = 9;
} // namespace zorv::sw

namespace zorv::swp {
// Flags that can be combined. Those starting with no tell the call to leave that property alone:
// nosize | nomove, 0x0003, keeps the place and size.
inline constexpr unsigned nosize = 0x0001;
inline constexpr unsigned nomove = 0x0002;
inline constexpr unsigned nozorder = 0x0004;
inline constexpr unsigned noactivate = 0x0010;
inline constexpr unsigned showwindow = 0x0040;
inline constexpr unsigned hidewindow = 0x0080;
} // namespace zorv::swp

namespace zorv::sc {
// System commands have their low four bits clear, as these may carry extra information; mask
// wParam with 0xFFF0 before comparing.
inline constexpr std::uint16_t size = 0xF000;
inline constexpr std::uint16_t move = 0xF010;
inline constexpr std::uint16_t minimize = 0xF020;
inline constexpr std::uint16_t maximize = 0xF030;
inline constexpr std::uint16_t close = 0xF060;
inline constexpr std::uint16_t keymenu = 0xF100;
inline constexpr std::uint16_t restore = 0xF120;
} // namespace zorv::sc

namespace zorv::vk {
// Virtual key codes name keys, not characters. Letters and digits have no entry, since their codes
// are the ASCII codes of 'A' to 'Z' and '0' to '9'.
inline constexpr std::uint8_t cancel = 0x03;
inline constexpr std::uint8_t back = 0x08;
inline constexpr std::uint8_t tab = 0x09;
inline constexpr std::uint8_t return_ = 0x0D;
inline constexpr std::uint8_t shift = 0x10;
inline constexpr std::uint8_t control = 0x11;
// The Alt key.
inline constexpr std::uint8_t menu = 0x12;
inline constexpr std::uint8_t escape = 0x1B;
inline constexpr std::uint8_t space = 0x20;
inline constexpr std::uint8_t left = 0x25;
inline constexpr std::uint8_t up = 0x26;
inline constexpr std::uint8_t right = 0x27;
inline constexpr std::uint8_t down = 0x28;
inline constexpr std::uint8_t f4 = 0x73;
inline constexpr std::uint8_t f10 = 0x79;
// The mouse buttons share the numbering of the keys.
inline constexpr std::uint8_t lbutton = 0x01;
inline constexpr std::uint8_t rbutton = 0x02;
} // namespace zorv::vk

namespace zorv::mf {
// string is 0, so it cannot be tested with a mask: an item is a string when no flag for another
// kind is set.
inline constexpr std::uint16_t string = 0x0000;
inline constexpr std::uint16_t grayed = 0x0001;
inline constexpr std::uint16_t disabled = 0x0002;
inline constexpr std::uint16_t checked = 0x0008;
inline constexpr std::uint16_t popup = 0x0010;
inline constexpr std::uint16_t separator = 0x0800;
inline constexpr std::uint16_t byposition = 0x0400;
// Also 0, and the default: the item is named by its command id, unless byposition says that the
// number counts items from 0.
inline constexpr std::uint16_t bycommand = 0x0000;
} // namespace zorv::mf
