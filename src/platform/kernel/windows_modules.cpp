/*
 * Gives Windows programs' calls into the system modules their functions. An export table pairs a
 * name and a parameter pattern with a small adapter, which takes its parameters from the
 * ParameterBlock by position, counted from 1, resolves far pointers through the platform's memory,
 * calls the matching platform service and packs the answer into 32 bits. The adapters keep no
 * state of their own; windows, profiles, memory and programs belong to the Platform. The one
 * exception is the echo module, which remembers a parameter block between two calls.
 * add_windows_modules puts the tables into the module table.
 */
#include "platform/kernel/windows_modules.h"

#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/sound/sound_exports.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/messages.h"
#include "platform/user/window_manager.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

namespace zorv {

namespace {

// ---------------------------------------------------------------------------------------------
// Far pointers of the caller: every byte read or written lies inside the block the pointer
// points into; a pointer that maps to no live block is a null pointer.

std::string text_at(Platform& p, std::uint32_t pointer) { return p.memory().text_at(pointer); }

// Tells a pointer without a live block from one that points to an empty text, which still has at
// least its end byte. FindWindow and GetDlgItemInt depend on that difference.
bool is_null(Platform& p, std::uint32_t pointer) { return p.memory().bytes_from(pointer).empty(); }

std::uint32_t copy_text(Platform& p, std::uint32_t pointer, std::size_t capacity, std::string_view text)
{
    return p.memory().copy_text(pointer, capacity, text);
}

// The room from a far pointer to the end of its block.
std::size_t room_at(Platform& p, std::uint32_t pointer) { return p.memory().bytes_from(pointer).size(); }

// Stores 16-bit values low byte first, as a Windows program expects them: 640 (0x0280) becomes 80
// 02 and -2 becomes FE FF. The room for all words is checked before the first byte is stored, so a
// block that is too short is left untouched and the result is false.
bool write_words(Platform& p, std::uint32_t pointer, std::initializer_list<int> words)
{
    const std::span<std::uint8_t> b = p.memory().bytes_from(pointer);
    if (b.size() < 2 * words.size())
        return false;
    std::size_t at = 0;
    for (int w : words) {
        b[at++] = static_cast<std::uint8_t>(w & 0xFF);
        b[at++] = static_cast<std::uint8_t>((w >> 8) & 0xFF);
    }
    return true;
}

std::uint32_t boolean(bool b) { return b ? 1u : 0u; }
// For calls with a 32-bit result: the sign reaches the high word, so -1 becomes 0xFFFFFFFF.
std::uint32_t dx_ax(std::int32_t value) { return static_cast<std::uint32_t>(value); }
// For calls with a 16-bit result: the high word is cleared, so -1 becomes 0x0000FFFF. Swapping
// this with dx_ax changes what a caller sees for negative values.
std::uint32_t word_result(std::int32_t value) { return static_cast<std::uint16_t>(value); }

WindowManager& user(Platform& p) { return p.user(); }

// ---------------------------------------------------------------------------------------------
// USER

std::uint32_t user_message_box(Platform& p, const ParameterBlock& a)
{
    return word_result(p.MessageBox(a.word(1), text_at(p, a.dword(2)), text_at(p, a.dword(3)), a.word(4)));
}

std::uint32_t user_get_window_text(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(3);
    // The count is signed, so it must be tested before the cast: -1 as a size_t would be an
    // enormous capacity. The other functions that fill a caller's buffer test theirs for the same
    // reason.
    if (capacity <= 0 || !user(p).IsWindow(a.word(1)))
        return 0;
    return copy_text(p, a.dword(2), static_cast<std::size_t>(capacity), user(p).GetWindowText(a.word(1)));
}

// Gives the length of the whole text, where GetWindowText is bound by the caller's buffer. The
// result keeps the low 16 bits.
std::uint32_t user_get_window_text_length(Platform& p, const ParameterBlock& a)
{
    return word_result(static_cast<std::int32_t>(user(p).GetWindowText(a.word(1)).size()));
}

std::uint32_t user_set_window_text(Platform& p, const ParameterBlock& a)
{
    return boolean(user(p).SetWindowText(a.word(1), text_at(p, a.dword(2))));
}

std::uint32_t user_show_window(Platform& p, const ParameterBlock& a)
{
    // Windows answers with the state before the call, so visibility is read before ShowWindow
    // changes it.
    const bool was_visible = user(p).IsWindowVisible(a.word(1));
    user(p).ShowWindow(a.word(1), a.integer(2));
    return boolean(was_visible);
}

std::uint32_t user_enable_window(Platform& p, const ParameterBlock& a)
{
    if (!user(p).IsWindow(a.word(1)))
        return 0;
    // As with ShowWindow, the old state is the answer: 1 means the window was disabled before this
    // call, whichever way it is switched now. It has to be read before EnableWindow, and a handle
    // that is no window gives 0 without any change.
    const bool was_disabled = !user(p).IsWindowEnabled(a.word(1));
    user(p).EnableWindow(a.word(1), a.word(2) != 0);
    return boolean(was_disabled);
}

std::uint32_t user_is_window(Platform& p, const ParameterBlock& a) { return boolean(user(p).IsWindow(a.word(1))); }
std::uint32_t user_is_window_visible(Platform& p, const ParameterBlock& a) { return boolean(user(p).IsWindowVisible(a.word(1))); }
std::uint32_t user_is_window_enabled(Platform& p, const ParameterBlock& a) { return boolean(user(p).IsWindowEnabled(a.word(1))); }
std::uint32_t user_set_focus(Platform& p, const ParameterBlock& a) { return user(p).SetFocus(a.word(1)); }
std::uint32_t user_get_focus(Platform& p, const ParameterBlock&) { return user(p).GetFocus(); }
std::uint32_t user_get_active_window(Platform& p, const ParameterBlock&) { return user(p).GetActiveWindow(); }
// GetWindowWord and GetWindowLong: the window bytes, and below 0 the id, parent and styles.
std::uint32_t user_get_window_word(Platform& p, const ParameterBlock& a)
{
    return user(p).GetWindowWord(a.word(1), a.integer(2));
}
std::uint32_t user_get_window_long(Platform& p, const ParameterBlock& a)
{
    return static_cast<std::uint32_t>(user(p).GetWindowLong(a.word(1), a.integer(2)));
}
std::uint32_t user_set_active_window(Platform& p, const ParameterBlock& a) { return user(p).SetActiveWindow(a.word(1)); }
std::uint32_t user_get_desktop_window(Platform& p, const ParameterBlock&) { return user(p).GetDesktopWindow(); }
std::uint32_t user_get_parent(Platform& p, const ParameterBlock& a) { return user(p).GetParent(a.word(1)); }

// FindWindow: the first top-level window of that class and title; a null pointer matches any.
std::uint32_t user_find_window(Platform& p, const ParameterBlock& a)
{
    WindowManager& u = user(p);
    // Kept as flags beside the texts, because a null pointer matches everything while an empty
    // title matches just the windows without a title.
    const bool any_class = is_null(p, a.dword(1));
    const bool any_title = is_null(p, a.dword(2));
    const std::string wanted_class = text_at(p, a.dword(1));
    const std::string wanted_title = text_at(p, a.dword(2));
    // Walks the desktop's children in the order the window manager lists them, and the first match
    // wins; child windows further down are not looked at.
    for (std::uint16_t w : u.children(u.GetDesktopWindow())) {
        std::string class_name;
        u.GetClassName(w, class_name);
        // Class names must have equal length and may differ in case, so "EDIT" finds "Edit" but
        // "EDI" does not. The title is compared exactly, case included.
        const bool class_matches = any_class || std::equal(class_name.begin(), class_name.end(),
            wanted_class.begin(), wanted_class.end(), [](char x, char y) {
                return std::toupper(static_cast<unsigned char>(x)) == std::toupper(static_cast<unsigned char>(y));
            });
        // The class test comes first, so window texts are fetched just for windows whose class
        // fits, and not at all when any title will do.
        if (class_matches && (any_title || u.GetWindowText(w) == wanted_title))
            return w;
    }
    return 0;
}

// SendMessage: lParam goes to the window as the caller gave it; a message whose lParam is a
// text or buffer (WM_SETTEXT, WM_GETTEXT, the controls' messages) resolves the far pointer
// itself, bounded by the caller's block.
std::uint32_t user_send_message(Platform& p, const ParameterBlock& a)
{
    WindowManager& u = user(p);
    const std::uint16_t window = a.word(1);
    // A handle that names no window gives 0, and nothing is sent.
    if (!u.IsWindow(window))
        return 0;
    // The cast keeps all 32 bits of lParam, so a far pointer or a packed pair of words gets
    // through unchanged. The answer goes back through dx_ax because a message may return a 32-bit
    // value.
    return dx_ax(u.SendMessage(window, a.word(2), a.word(3), static_cast<std::int32_t>(a.dword(4))));
}

std::uint32_t user_post_message(Platform& p, const ParameterBlock& a)
{
    if (a.word(2) == wm::settext || a.word(2) == wm::gettext)
        return 0; // a pointer would not outlive the call
    // The result tells whether the message was accepted, not what the window made of it.
    return boolean(user(p).PostMessage(a.word(1), a.word(2), a.word(3), static_cast<std::int32_t>(a.dword(4))));
}

std::uint32_t user_move_window(Platform& p, const ParameterBlock& a)
{
    return boolean(user(p).MoveWindow(a.word(1), a.integer(2), a.integer(3), a.integer(4), a.integer(5)));
}

// Shared by the two rectangle calls. The result is 0 both when the window call failed, in which
// case the caller's memory is not touched, and when fewer than 8 bytes are left at the pointer.
// The order left, top, right, bottom is that of the Windows RECT.
std::uint32_t write_rect(Platform& p, std::uint32_t pointer, bool ok, const Rect& r)
{
    return ok ? boolean(write_words(p, pointer, {r.left, r.top, r.right, r.bottom})) : 0;
}

std::uint32_t user_get_window_rect(Platform& p, const ParameterBlock& a)
{
    Rect r;
    const bool ok = user(p).GetWindowRect(a.word(1), r);
    return write_rect(p, a.dword(2), ok, r);
}

std::uint32_t user_get_client_rect(Platform& p, const ParameterBlock& a)
{
    Rect r;
    const bool ok = user(p).GetClientRect(a.word(1), r);
    return write_rect(p, a.dword(2), ok, r);
}

// GetSystemMetrics: the screen of the run and the classic frame sizes.
std::uint32_t user_get_system_metrics(Platform& p, const ParameterBlock& a)
{
    // The index is Windows' own SM_ number, so cases must keep these values. The screen size comes
    // from the options of the run, the rest is fixed; an index without a case gives 0.
    switch (a.integer(1)) {
    case 0: return word_result(p.options().screen_width);   // SM_CXSCREEN
    case 1: return word_result(p.options().screen_height);  // SM_CYSCREEN
    case 2: return metrics::scroll_bar;                     // SM_CXVSCROLL
    case 3: return metrics::scroll_bar;                     // SM_CYHSCROLL
    case 4: return metrics::caption + 1;                    // SM_CYCAPTION
    case 5: return metrics::border;                         // SM_CXBORDER
    case 6: return metrics::border;                         // SM_CYBORDER
    case 7: return metrics::dialog_frame;                   // SM_CXDLGFRAME
    case 8: return metrics::dialog_frame;                   // SM_CYDLGFRAME
    case 9: return metrics::scroll_bar;                     // SM_CYVTHUMB
    case 10: return metrics::scroll_bar;                    // SM_CXHTHUMB
    case 11: return 32;                                     // SM_CXICON
    case 12: return 32;                                     // SM_CYICON
    case 13: return 32;                                     // SM_CXCURSOR
    case 14: return 32;                                     // SM_CYCURSOR
    case 15: return metrics::menu + 1;                      // SM_CYMENU
    case 19: return 1;                                      // SM_MOUSEPRESENT
    case 20: return metrics::scroll_bar;                    // SM_CYVSCROLL
    case 21: return metrics::scroll_bar;                    // SM_CXHSCROLL
    case 32: return metrics::thick_frame;                   // SM_CXFRAME
    case 33: return metrics::thick_frame;                   // SM_CYFRAME
    default: return 0;
    }
}

// The platform's count, the one &TICKS reads.
std::uint32_t user_get_tick_count(Platform& p, const ParameterBlock&) { return p.GetTickCount(); }

// GetKeyState and GetAsyncKeyState: a code outside the keyboard's 1..254 is no key.
std::uint32_t user_get_key_state(Platform& p, const ParameterBlock& a)
{
    const int vk = a.integer(1);
    // The range is tested before the window manager sees the code. word_result keeps the sign bit
    // within the low word, so a state of -32768 reaches the caller as 0x8000.
    return vk >= 1 && vk <= 254 ? word_result(user(p).GetKeyState(vk)) : 0;
}

// MessageBeep: logged headless, heard in the window.
std::uint32_t user_message_beep(Platform& p, const ParameterBlock& a)
{
    p.MessageBeep(a.integer(1));
    return 0;
}

// ExitWindows ends the runtime as EXITWINDOWS does (never the host's session).
std::uint32_t user_exit_windows(Platform& p, const ParameterBlock&)
{
    // end_session may be unset, and then the call does nothing. Neither parameter is looked at.
    if (p.end_session)
        p.end_session(false);
    return 0;
}

// WinHelp: the help viewer shows the file; a keyword search passes its keyword.
std::uint32_t user_win_help(Platform& p, const ParameterBlock& a)
{
    const int command = a.word(3);
    // The fourth parameter is a text pointer for this command; for others it can be a plain
    // number, such as a topic's context number, which must not be followed as a pointer. The table
    // therefore declares it as "&" and not as "#".
    const std::string key = command == 0x0105 ? text_at(p, a.dword(4)) : std::string();
    return boolean(p.WinHelp(text_at(p, a.dword(2)), command, key));
}

// Dialogs and their controls.
std::uint32_t user_get_dlg_item(Platform& p, const ParameterBlock& a) { return GetDlgItem(user(p), a.word(1), a.word(2)); }

// The same as SendMessage with the window named by dialog and control id, so message, wParam and
// lParam each stand one place later, at 3, 4 and 5.
std::uint32_t user_send_dlg_item_message(Platform& p, const ParameterBlock& a)
{
    return dx_ax(SendDlgItemMessage(user(p), a.word(1), a.word(2), a.word(3), a.word(4),
        static_cast<std::int32_t>(a.dword(5))));
}

std::uint32_t user_set_dlg_item_text(Platform& p, const ParameterBlock& a)
{
    SetDlgItemText(user(p), a.word(1), a.word(2), text_at(p, a.dword(3)));
    return 0;
}

std::uint32_t user_get_dlg_item_text(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(4);
    // A missing control ends the call here, so the caller's buffer keeps its contents instead of
    // receiving an empty text.
    if (capacity <= 0 || !GetDlgItem(user(p), a.word(1), a.word(2)))
        return 0;
    return copy_text(p, a.dword(3), static_cast<std::size_t>(capacity), GetDlgItemText(user(p), a.word(1), a.word(2)));
}

std::uint32_t user_set_dlg_item_int(Platform& p, const ParameterBlock& a)
{
    // The value goes down as the bare 16-bit word, and the last argument says whether it is
    // signed. The word 0xFFFF can mean 65535 or -1, so the two belong together.
    SetDlgItemInt(user(p), a.word(1), a.word(2), a.word(3), a.word(4) != 0);
    return 0;
}

// GetDlgItemInt: the number, and through the third parameter (when it points somewhere)
// whether the text was one.
std::uint32_t user_get_dlg_item_int(Platform& p, const ParameterBlock& a)
{
    bool ok = false;
    // `ok` is filled in by the call. A result of 0 may be a real zero or a text that is no number,
    // and `ok` is the one way to tell them apart.
    const int value = GetDlgItemInt(user(p), a.word(1), a.word(2), ok, a.word(4) != 0);
    if (!is_null(p, a.dword(3)))
        write_words(p, a.dword(3), {ok ? 1 : 0});
    // Cut to 16 bits, so -1 and 65535 both come back as 0xFFFF; the caller reads the word
    // according to the signed flag it passed.
    return word_result(value);
}

std::uint32_t user_check_dlg_button(Platform& p, const ParameterBlock& a)
{
    CheckDlgButton(user(p), a.word(1), a.word(2), a.word(3));
    return 0;
}

std::uint32_t user_is_dlg_button_checked(Platform& p, const ParameterBlock& a)
{
    return word_result(IsDlgButtonChecked(user(p), a.word(1), a.word(2)));
}

// Parameters 2 and 3 are the first and last id of the group, and parameter 4 is the id of the
// button to check.
std::uint32_t user_check_radio_button(Platform& p, const ParameterBlock& a)
{
    CheckRadioButton(user(p), a.word(1), a.word(2), a.word(3), a.word(4));
    return 0;
}

// A nonzero third parameter asks for the previous item instead of the next one; the group version
// below reads it the same way.
std::uint32_t user_get_next_dlg_tab_item(Platform& p, const ParameterBlock& a)
{
    return GetNextDlgTabItem(user(p), a.word(1), a.word(2), a.word(3) != 0);
}

std::uint32_t user_get_next_dlg_group_item(Platform& p, const ParameterBlock& a)
{
    return GetNextDlgGroupItem(user(p), a.word(1), a.word(2), a.word(3) != 0);
}

// The base units of the system font: x in the low word, y in the high word.
std::uint32_t user_get_dialog_base_units(Platform& p, const ParameterBlock&)
{
    const DialogBaseUnits units = font_base_units(user(p), 0);
    // The cast to an unsigned type comes before the shift. Units of 8 by 16, for example, give
    // 0x00100008.
    return static_cast<std::uint32_t>(units.x) | (static_cast<std::uint32_t>(units.y) << 16);
}

// MapDialogRect: the rectangle at the pointer from the dialog's units into pixels, in place.
std::uint32_t user_map_dialog_rect(Platform& p, const ParameterBlock& a)
{
    const std::span<std::uint8_t> b = p.memory().bytes_from(a.dword(2));
    // The four coordinates take 8 bytes. With less room, or without a valid window, the rectangle
    // stays as it was.
    if (b.size() < 8 || !user(p).IsWindow(a.word(1)))
        return 0;
    // Puts a word together from its low and high byte. The cast to int16_t brings back the sign:
    // FE FF is 0xFFFE, which must read as -2 and not as 65534.
    auto at = [&](std::size_t i) { return static_cast<std::int16_t>(b[2 * i] | (b[2 * i + 1] << 8)); };
    // All four values are read before anything is written. That matters because the result goes
    // back over the same 8 bytes.
    const Rect r = MapDialogRect(user(p), a.word(1), {at(0), at(1), at(2), at(3)});
    write_words(p, a.dword(2), {r.left, r.top, r.right, r.bottom});
    return 0;
}

std::uint32_t user_end_dialog(Platform& p, const ParameterBlock& a)
{
    // The dialog's result is read as a signed integer, so an ending value of -1 stays -1 on its
    // way to EndDialog.
    EndDialog(user(p), a.word(1), a.integer(2));
    return 0;
}

std::uint32_t user_set_window_word(Platform& p, const ParameterBlock& a) { return user(p).SetWindowWord(a.word(1), a.integer(2), a.word(3)); }
std::uint32_t user_set_window_long(Platform& p, const ParameterBlock& a)
{
    // The old value comes back whole through dx_ax, since a window long can hold a far pointer or
    // a set of style bits.
    return dx_ax(user(p).SetWindowLong(a.word(1), a.integer(2), static_cast<std::int32_t>(a.dword(3))));
}

// Scroll bars: a bar outside SB_HORZ, SB_VERT and SB_CTL does nothing.
bool scroll_bar_kind(int bar) { return bar == sb::horz || bar == sb::vert || bar == sb::ctl; }

std::uint32_t user_get_scroll_pos(Platform& p, const ParameterBlock& a)
{
    return scroll_bar_kind(a.integer(2)) ? word_result(user(p).GetScrollPos(a.word(1), a.integer(2))) : 0;
}

std::uint32_t user_set_scroll_pos(Platform& p, const ParameterBlock& a)
{
    // For a bar of no known kind the position is left alone and the answer is 0, which a caller
    // cannot tell from an old position of 0.
    if (!scroll_bar_kind(a.integer(2)))
        return 0;
    return word_result(user(p).SetScrollPos(a.word(1), a.integer(2), a.integer(3), a.word(4) != 0));
}

std::uint32_t user_set_scroll_range(Platform& p, const ParameterBlock& a)
{
    if (scroll_bar_kind(a.integer(2)))
        user(p).SetScrollRange(a.word(1), a.integer(2), a.integer(3), a.integer(4), a.word(5) != 0);
    return 0;
}

std::uint32_t user_get_scroll_range(Platform& p, const ParameterBlock& a)
{
    // Zero is also the answer for an unknown bar: both values are written even when the window
    // manager was not asked, so the caller does not go on with stale memory.
    int minimum = 0, maximum = 0;
    if (scroll_bar_kind(a.integer(2)))
        user(p).GetScrollRange(a.word(1), a.integer(2), minimum, maximum);
    // Written one by one, since the two pointers are independent: a null pointer for the minimum
    // does not keep the maximum from being stored.
    write_words(p, a.dword(3), {minimum});
    write_words(p, a.dword(4), {maximum});
    return 0;
}

// ---------------------------------------------------------------------------------------------
// KERNEL

std::uint32_t kernel_get_version(Platform& p, const ParameterBlock&) { return p.GetVersion(); }

std::uint32_t kernel_get_profile_string(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(5);
    if (capacity <= 0)
        return 0;
    const std::string value = p.profile().GetProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)),
        text_at(p, a.dword(3)), static_cast<std::size_t>(capacity));
    return copy_text(p, a.dword(4), static_cast<std::size_t>(capacity), value);
}

std::uint32_t kernel_get_private_profile_string(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(5);
    if (capacity <= 0)
        return 0;
    const std::string value = p.profile().GetPrivateProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)),
        text_at(p, a.dword(3)), static_cast<std::size_t>(capacity), text_at(p, a.dword(6)));
    return copy_text(p, a.dword(4), static_cast<std::size_t>(capacity), value);
}

// Turns a profile text into a number. "12ab" gives 12, "abc" and "-5" give 0, and an empty text
// gives the fallback, cut to 16 bits so that -1 becomes 0xFFFF.
std::uint32_t profile_int(const std::string& value, int fallback)
{
    // As the classic call reads it: the leading digits, 0 when there are none.
    if (value.empty())
        return word_result(fallback);
    int n = 0;
    for (char c : value) {
        if (c < '0' || c > '9')
            break;
        // Capped after every digit, so n stays at or below 65535 and the next step reaches at most
        // 655359, which cannot overflow an int. "70000" therefore gives 65535.
        n = std::min(n * 10 + (c - '0'), 65535);
    }
    return word_result(n);
}

std::uint32_t kernel_get_profile_int(Platform& p, const ParameterBlock& a)
{
    // The default is an empty text so that a missing key can be recognised: profile_int then takes
    // the caller's fallback. A key that is present with nothing after its "=" takes the same way.
    return profile_int(p.profile().GetProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)), "", 256),
        a.integer(3));
}

std::uint32_t kernel_get_private_profile_int(Platform& p, const ParameterBlock& a)
{
    // The file name is the fourth parameter here and the fallback stays third.
    return profile_int(p.profile().GetPrivateProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)), "", 256,
                           text_at(p, a.dword(4))),
        a.integer(3));
}

std::uint32_t kernel_write_profile_string(Platform& p, const ParameterBlock& a)
{
    return boolean(p.profile().WriteProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)), text_at(p, a.dword(3))));
}

std::uint32_t kernel_write_private_profile_string(Platform& p, const ParameterBlock& a)
{
    return boolean(p.profile().WritePrivateProfileString(text_at(p, a.dword(1)), text_at(p, a.dword(2)),
        text_at(p, a.dword(3)), text_at(p, a.dword(4))));
}

std::uint32_t kernel_get_module_handle(Platform& p, const ParameterBlock& a)
{
    return p.modules().GetModuleHandle(text_at(p, a.dword(1)));
}

std::uint32_t kernel_get_module_usage(Platform& p, const ParameterBlock& a)
{
    // A started program's instance, the runtime's own, or a loaded library.
    const int program_usage = p.programs().GetModuleUsage(a.word(1));
    return word_result(program_usage ? program_usage : p.modules().GetModuleUsage(a.word(1)));
}

std::uint32_t kernel_get_module_file_name(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(3);
    const std::string name = p.modules().GetModuleFileName(a.word(1));
    // The module table holds host names in UTF-8, so the name is converted before it is copied;
    // the caller's count is in ANSI characters. An unknown module, seen as an empty name, gives 0
    // and leaves the buffer alone.
    return capacity > 0 && !name.empty() ? copy_text(p, a.dword(2), static_cast<std::size_t>(capacity), utf8_to_ansi(name)) : 0;
}

// The size is a 32-bit parameter, so a request can exceed 64 KB. The results of this group are not
// cut by word_result, because sizes and locked pointers need both words.
std::uint32_t kernel_global_alloc(Platform& p, const ParameterBlock& a) { return p.memory().GlobalAlloc(a.word(1), a.dword(2)); }
std::uint32_t kernel_global_lock(Platform& p, const ParameterBlock& a) { return p.memory().GlobalLock(a.word(1)); }
std::uint32_t kernel_global_unlock(Platform& p, const ParameterBlock& a) { return boolean(p.memory().GlobalUnlock(a.word(1))); }
std::uint32_t kernel_global_free(Platform& p, const ParameterBlock& a) { return p.memory().GlobalFree(a.word(1)); }
std::uint32_t kernel_global_size(Platform& p, const ParameterBlock& a) { return p.memory().GlobalSize(a.word(1)); }
// Reports the largest single free block and not the sum of the free memory. The parameter is
// ignored.
std::uint32_t kernel_get_free_space(Platform& p, const ParameterBlock&) { return p.memory().largest_free_block(); }

// lstrcpy and lstrcat copy no further than the destination's block; the result is the
// destination pointer (0 when it maps to no block).
std::uint32_t kernel_lstrcpy(Platform& p, const ParameterBlock& a)
{
    // The room runs from the pointer to the end of its block, so a pointer into the middle of a
    // block gets just what is left behind it.
    const std::size_t room = room_at(p, a.dword(1));
    if (room == 0)
        return 0;
    copy_text(p, a.dword(1), room, text_at(p, a.dword(2)));
    return a.dword(1);
}

std::uint32_t kernel_lstrcat(Platform& p, const ParameterBlock& a)
{
    const std::size_t room = room_at(p, a.dword(1));
    if (room == 0)
        return 0;
    // The joined text is built in a separate string before anything is written, so the source may
    // lie in the destination's block, and appending a text to itself doubles it once. What does
    // not fit in the room is cut.
    copy_text(p, a.dword(1), room, text_at(p, a.dword(1)) + text_at(p, a.dword(2)));
    return a.dword(1);
}

std::uint32_t kernel_lstrlen(Platform& p, const ParameterBlock& a)
{
    return word_result(static_cast<std::int32_t>(text_at(p, a.dword(1)).size()));
}

// GetDriveType: 0 for a drive that does not exist, DRIVE_FIXED (3) for a mapped one.
std::uint32_t kernel_get_drive_type(Platform& p, const ParameterBlock& a)
{
    const int drive = a.integer(1);
    // Drives count from 0 for A: to 25 for Z:. Other numbers are turned away before drive_exists
    // is asked.
    return drive >= 0 && drive < 26 && p.dos().drive_exists(drive) ? 3 : 0;
}

std::uint32_t kernel_load_library(Platform& p, const ParameterBlock& a)
{
    return p.modules().LoadLibrary(text_at(p, a.dword(1)));
}

std::uint32_t kernel_free_library(Platform& p, const ParameterBlock& a)
{
    p.modules().FreeLibrary(a.word(1));
    return 0;
}

// WinExec through the platform's program start (never a shell).
std::uint32_t kernel_win_exec(Platform& p, const ParameterBlock& a)
{
    return p.WinExec(text_at(p, a.dword(1)), a.integer(2));
}

// Buffer first and count second, unlike GetModuleFileName, where a handle comes first. A count of
// zero or less gives 0 and writes nothing.
std::uint32_t kernel_get_windows_directory(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(2);
    return capacity > 0 ? copy_text(p, a.dword(1), static_cast<std::size_t>(capacity), p.GetWindowsDirectory()) : 0;
}

std::uint32_t kernel_get_system_directory(Platform& p, const ParameterBlock& a)
{
    const int capacity = a.integer(2);
    return capacity > 0 ? copy_text(p, a.dword(1), static_cast<std::size_t>(capacity), p.GetSystemDirectory()) : 0;
}

// OutputDebugString: to standard error, one line.
std::uint32_t kernel_output_debug_string(Platform& p, const ParameterBlock& a)
{
    std::string text = ansi_to_utf8(text_at(p, a.dword(1)));
    // Trailing line ends are taken off because the format adds its own; line ends inside the text
    // stay. The text is passed as an argument and not as the format, so a "%" in it prints as
    // itself.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
        text.pop_back();
    std::fprintf(stderr, "zorvrun: debug: %s\n", text.c_str());
    return 0;
}

// ---------------------------------------------------------------------------------------------
// GDI and KEYBOARD

// GetDeviceCaps of the screen: sizes, colours and resolution of the run's display.
std::uint32_t gdi_get_device_caps(Platform& p, const ParameterBlock& a)
{
    // The index is Windows' own number for the capability, so cases must keep these values. The
    // device context in the first parameter is not looked at, and an index without a case gives 0.
    switch (a.integer(2)) {
    // 254 / 960 is 25.4 mm per inch over 96 dots per inch, kept in whole numbers. Multiplying
    // first matters: 640 * 254 / 960 is 169, while 640 / 960 would already be 0. The 96 must agree
    // with LOGPIXELSX and LOGPIXELSY below.
    case 4: return word_result(p.options().screen_width * 254 / 960); // HORZSIZE in mm at 96 dpi
    case 6: return word_result(p.options().screen_height * 254 / 960); // VERTSIZE
    case 8: return word_result(p.options().screen_width);   // HORZRES
    case 10: return word_result(p.options().screen_height); // VERTRES
    case 12: return 8;                                       // BITSPIXEL
    case 14: return 1;                                       // PLANES
    case 24: return 20;                                      // NUMCOLORS
    case 88: return 96;                                      // LOGPIXELSX
    case 90: return 96;                                      // LOGPIXELSY
    default: return 0;
    }
}

std::uint32_t keyboard_ansi_to_oem(Platform& p, const ParameterBlock& a)
{
    // The source is read and converted into a string before the destination is written, so both
    // pointers may be the same and a text can be converted in place. The room left in the
    // destination's block bounds the copy.
    copy_text(p, a.dword(2), room_at(p, a.dword(2)), p.oem().AnsiToOem(text_at(p, a.dword(1))));
    return 0;
}

std::uint32_t keyboard_oem_to_ansi(Platform& p, const ParameterBlock& a)
{
    copy_text(p, a.dword(2), room_at(p, a.dword(2)), p.oem().OemToAnsi(text_at(p, a.dword(1))));
    return 0;
}

// ShellExecute: the file (with its parameters) started as WinExec starts programs; the
// operation and the directory are not used.
std::uint32_t shell_shell_execute(Platform& p, const ParameterBlock& a)
{
    // The command line is put together with one blank: "EDIT.EXE" and "A.TXT" become "EDIT.EXE
    // A.TXT". Without parameters no blank is added.
    std::string command = text_at(p, a.dword(3));
    const std::string parameters = text_at(p, a.dword(4));
    if (!parameters.empty())
        command += " " + parameters;
    return p.WinExec(command, a.integer(6));
}

// ---------------------------------------------------------------------------------------------
// The export tables: name, parameters ("%" 16 bits, "&" 32 bits, "#" far pointer, first
// parameter first), function.

std::vector<BuiltinExport> user_exports()
{
    return {
        {"MESSAGEBOX", "%##%", user_message_box},
        {"GETWINDOWTEXT", "%#%", user_get_window_text},
        {"GETWINDOWTEXTLENGTH", "%", user_get_window_text_length},
        {"SETWINDOWTEXT", "%#", user_set_window_text},
        {"SHOWWINDOW", "%%", user_show_window},
        {"ENABLEWINDOW", "%%", user_enable_window},
        {"ISWINDOW", "%", user_is_window},
        {"ISWINDOWVISIBLE", "%", user_is_window_visible},
        {"ISWINDOWENABLED", "%", user_is_window_enabled},
        {"SETFOCUS", "%", user_set_focus},
        {"GETFOCUS", "", user_get_focus},
        {"GETACTIVEWINDOW", "", user_get_active_window},
        {"SETACTIVEWINDOW", "%", user_set_active_window},
        {"GETDESKTOPWINDOW", "", user_get_desktop_window},
        {"GETPARENT", "%", user_get_parent},
        {"GETWINDOWWORD", "%%", user_get_window_word},
        {"GETWINDOWLONG", "%%", user_get_window_long},
        {"FINDWINDOW", "##", user_find_window},
        {"SENDMESSAGE", "%%%&", user_send_message},
        {"POSTMESSAGE", "%%%&", user_post_message},
        {"MOVEWINDOW", "%%%%%%", user_move_window},
        {"GETWINDOWRECT", "%#", user_get_window_rect},
        {"GETCLIENTRECT", "%#", user_get_client_rect},
        {"GETSYSTEMMETRICS", "%", user_get_system_metrics},
        {"GETTICKCOUNT", "", user_get_tick_count},
        {"GETCURRENTTIME", "", user_get_tick_count},
        {"GETKEYSTATE", "%", user_get_key_state},
        {"GETASYNCKEYSTATE", "%", user_get_key_state},
        {"MESSAGEBEEP", "%", user_message_beep},
        {"EXITWINDOWS", "&%", user_exit_windows},
        {"WINHELP", "%#%&", user_win_help},
        {"GETDLGITEM", "%%", user_get_dlg_item},
        {"SENDDLGITEMMESSAGE", "%%%%&", user_send_dlg_item_message},
        {"SETDLGITEMTEXT", "%%#", user_set_dlg_item_text},
        {"GETDLGITEMTEXT", "%%#%", user_get_dlg_item_text},
        {"SETDLGITEMINT", "%%%%", user_set_dlg_item_int},
        {"GETDLGITEMINT", "%%#%", user_get_dlg_item_int},
        {"CHECKDLGBUTTON", "%%%", user_check_dlg_button},
        {"ISDLGBUTTONCHECKED", "%%", user_is_dlg_button_checked},
        {"CHECKRADIOBUTTON", "%%%%", user_check_radio_button},
        {"ENDDIALOG", "%%", user_end_dialog},
        {"GETNEXTDLGTABITEM", "%%%", user_get_next_dlg_tab_item},
        {"GETNEXTDLGGROUPITEM", "%%%", user_get_next_dlg_group_item},
        {"GETDIALOGBASEUNITS", "", user_get_dialog_base_units},
        {"MAPDIALOGRECT", "%#", user_map_dialog_rect},
        {"SETWINDOWWORD", "%%%", user_set_window_word},
        {"SETWINDOWLONG", "%%&", user_set_window_long},
        {"GETSCROLLPOS", "%%", user_get_scroll_pos},
        {"SETSCROLLPOS", "%%%%", user_set_scroll_pos},
        {"SETSCROLLRANGE", "%%%%%", user_set_scroll_range},
        {"GETSCROLLRANGE", "%%##", user_get_scroll_range},
    };
}

std::vector<BuiltinExport> kernel_exports()
{
    return {
        {"GETVERSION", "", kernel_get_version},
        {"GETPROFILESTRING", "###%#%", kernel_get_profile_string},
        {"GETPRIVATEPROFILESTRING", "###%#%#", kernel_get_private_profile_string},
        {"GETPROFILEINT", "##%", kernel_get_profile_int},
        {"GETPRIVATEPROFILEINT", "##%#", kernel_get_private_profile_int},
        {"WRITEPROFILESTRING", "###", kernel_write_profile_string},
        {"WRITEPRIVATEPROFILESTRING", "####", kernel_write_private_profile_string},
        {"GETMODULEHANDLE", "#", kernel_get_module_handle},
        {"GETMODULEUSAGE", "%", kernel_get_module_usage},
        {"GETMODULEFILENAME", "%#%", kernel_get_module_file_name},
        {"LOADLIBRARY", "#", kernel_load_library},
        {"FREELIBRARY", "%", kernel_free_library},
        {"GLOBALALLOC", "%&", kernel_global_alloc},
        {"GLOBALLOCK", "%", kernel_global_lock},
        {"GLOBALUNLOCK", "%", kernel_global_unlock},
        {"GLOBALFREE", "%", kernel_global_free},
        {"GLOBALSIZE", "%", kernel_global_size},
        {"GETFREESPACE", "%", kernel_get_free_space},
        {"LSTRCPY", "##", kernel_lstrcpy},
        {"LSTRCAT", "##", kernel_lstrcat},
        {"LSTRLEN", "#", kernel_lstrlen},
        {"GETDRIVETYPE", "%", kernel_get_drive_type},
        {"OUTPUTDEBUGSTRING", "#", kernel_output_debug_string},
        {"WINEXEC", "#%", kernel_win_exec},
        {"GETWINDOWSDIRECTORY", "#%", kernel_get_windows_directory},
        {"GETSYSTEMDIRECTORY", "#%", kernel_get_system_directory},
    };
}

std::vector<BuiltinExport> gdi_exports()
{
    return {
        {"GETDEVICECAPS", "%%", gdi_get_device_caps},
    };
}

std::vector<BuiltinExport> keyboard_exports()
{
    return {
        {"ANSITOOEM", "##", keyboard_ansi_to_oem},
        {"OEMTOANSI", "##", keyboard_oem_to_ansi},
    };
}

// ---------------------------------------------------------------------------------------------
// The test module

EchoModule& echo_module(Platform& p)
{
    return *static_cast<EchoModule*>(p.modules().find("ZVECHO"));
}

std::uint32_t echo_block(Platform& p, const ParameterBlock& a)
{
    // Keeps the raw parameter bytes of this call, replacing those of the call before, and answers
    // with their number. ECHOBYTE then reads them back one at a time with indexes from 0 to that
    // number less one.
    echo_module(p).last_block.assign(a.bytes(), a.bytes() + a.size());
    return static_cast<std::uint32_t>(a.size());
}

std::uint32_t echo_byte(Platform& p, const ParameterBlock& a)
{
    const auto& block = echo_module(p).last_block;
    const int i = a.integer(1);
    // A negative index is turned away before the cast would make it huge. 0xFFFF marks a place
    // outside the block, since a byte is at most 0xFF. Reading leaves the stored block as it is,
    // so indexes can be asked in any order.
    return i >= 0 && static_cast<std::size_t>(i) < block.size() ? block[static_cast<std::size_t>(i)] : 0xFFFFu;
}

// A table with static lifetime, so the pointers that callable_export hands out stay valid for the
// whole run.
const BuiltinExport echo_exports[] = {
    {"ECHOBLOCK", "", echo_block},
    {"ECHOBYTE", "%", echo_byte},
};

} // namespace

// Searches the table from the top, comparing names with same_ascii_name. The result points into
// the table, so the caller must not free it; a name that is not there gives a null pointer.
const BuiltinExport* EchoModule::callable_export(std::string_view export_name) const
{
    for (const BuiltinExport& e : echo_exports)
        if (same_ascii_name(e.name, export_name))
            return &e;
    return nullptr;
}

// The module table takes ownership of each module. A new system module needs its export table and
// a line here.
void add_windows_modules(Platform&, ModuleTable& table, bool echo)
{
    table.add(std::make_unique<ExportTableModule>("USER", user_exports()));
    table.add(std::make_unique<ExportTableModule>("KERNEL", kernel_exports()));
    table.add(std::make_unique<ExportTableModule>("GDI", gdi_exports()));
    table.add(std::make_unique<ExportTableModule>("KEYBOARD", keyboard_exports()));
    table.add(std::make_unique<ExportTableModule>("SHELL", std::vector<BuiltinExport>{
        {"SHELLEXECUTE", "%####%", shell_shell_execute},
    }));
    // Registered with an empty table: the module is present under its name but brings no
    // functions.
    table.add(std::make_unique<ExportTableModule>("MMSYSTEM", std::vector<BuiltinExport>{}));
    table.add(std::make_unique<ExportTableModule>("SOUND", sound_exports()));
    // The test module is added on request, so ordinary runs do not offer its functions to
    // programs.
    if (echo)
        table.add(std::make_unique<EchoModule>());
}

} // namespace zorv
