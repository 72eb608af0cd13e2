// The keyboard of dialogs: Tab and Shift+Tab through the tab stops, the arrow keys within a
// group, Enter for the default button, Escape for Cancel, and the mnemonics of captions.

#include "platform/user/dialogs/dialog_internal.h"

#include "platform/gdi/ui_font.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <cctype>

namespace zorv {

using namespace dialog_internal;

namespace {

std::uint32_t style_of(const WindowManager& user, std::uint16_t window)
{
    const Window* w = user.find(window);
    return w ? w->style : 0;
}

// Visible and enabled by its own style (the dialog itself may not be shown yet).
bool usable(const WindowManager& user, std::uint16_t control)
{
    return (style_of(user, control) & (ws::visible | ws::disabled)) == ws::visible;
}

char upper(char c) { return static_cast<char>(std::toupper(static_cast<unsigned char>(c))); }

// Clicks a check box or radio button the way the keyboard does: Space pressed and let go.
void click_by_keyboard(WindowManager& user, std::uint16_t control)
{
    user.SendMessage(control, wm::keydown, vk::space, 1);
    if (user.IsWindow(control))
        user.SendMessage(control, wm::keyup, vk::space, static_cast<std::int32_t>(0xC0000001u));
}

// The control a mnemonic letter leads to, searched from the control after the focused one:
// a button or static whose caption marks the letter with "&".
std::uint16_t mnemonic_control(WindowManager& user, std::uint16_t dialog, char letter)
{
    const std::vector<std::uint16_t> all = user.children(dialog);
    if (all.empty() || letter == 0)
        return 0;
    const std::uint16_t focus = dialog_child_of(user, dialog, user.GetFocus());
    const auto at = std::find(all.begin(), all.end(), focus);
    const std::size_t start = at == all.end() ? 0 : static_cast<std::size_t>(at - all.begin()) + 1;
    for (std::size_t n = 0; n < all.size(); ++n) {
        const std::uint16_t c = all[(start + n) % all.size()];
        if (!(style_of(user, c) & ws::visible))
            continue;
        const std::uint16_t code = dlg_code(user, c);
        if (!(code & (dlgc::button | dlgc::static_)))
            continue;
        const std::uint32_t style = style_of(user, c);
        if ((code & dlgc::static_) && !(code & dlgc::button)) {
            std::string name;
            user.GetClassName(c, name);
            if (window_internal::iequal(name, "STATIC") && ((style & ss::noprefix) || (style & ss::type_mask) == ss::icon))
                continue;
        }
        const MnemonicText t = parse_mnemonic(user.GetWindowText(c));
        if (t.mnemonic >= 0 && upper(t.text[static_cast<std::size_t>(t.mnemonic)]) == upper(letter))
            return c;
    }
    return 0;
}

// What a mnemonic does: a button is clicked, a static hands the focus to the control after it,
// other controls get the focus.
void use_mnemonic(WindowManager& user, std::uint16_t dialog, std::uint16_t control)
{
    const std::uint16_t code = dlg_code(user, control);
    if (code & dlgc::button) {
        if (!user.IsWindowEnabled(control))
            return;
        if (code & (dlgc::defpushbutton | dlgc::undefpushbutton)) {
            press_button(user, dialog, user.find(control)->id);
            return;
        }
        set_dialog_focus(user, dialog, control);
        click_by_keyboard(user, control);
        return;
    }
    if (code & dlgc::static_) {
        const std::vector<std::uint16_t> all = user.children(dialog);
        auto it = std::find(all.begin(), all.end(), control);
        for (++it; it != all.end(); ++it)
            if (usable(user, *it) && !(dlg_code(user, *it) & dlgc::static_)) {
                set_dialog_focus(user, dialog, *it);
                return;
            }
        return;
    }
    if (usable(user, control))
        set_dialog_focus(user, dialog, control);
}

bool is_letter_or_digit(std::uint16_t c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c >= 0xC0;
}

// Enter: the focused push button, else the default button (IDOK when there is none); a
// disabled default does nothing.
void press_enter(WindowManager& user, std::uint16_t dialog, std::uint16_t focused)
{
    if (focused && is_push_button(user, focused) && user.IsWindowEnabled(focused)) {
        press_button(user, dialog, user.find(focused)->id);
        return;
    }
    const std::int32_t def = user.SendMessage(dialog, dm::getdefid, 0, 0);
    const std::uint16_t id = (def >> 16) == dm::dc_hasdefid ? static_cast<std::uint16_t>(def) : idc::ok;
    const std::uint16_t button = GetDlgItem(user, dialog, id);
    if (!button || user.IsWindowEnabled(button))
        press_button(user, dialog, id);
}

} // namespace

std::uint16_t GetNextDlgTabItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous)
{
    std::vector<std::uint16_t> all = user.children(dialog);
    if (previous)
        std::reverse(all.begin(), all.end());
    auto stop = [&](std::uint16_t c) { return (style_of(user, c) & ws::tabstop) && usable(user, c); };
    const auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end()) {
        for (std::uint16_t c : all)
            if (stop(c))
                return c;
        return 0;
    }
    const std::size_t from = static_cast<std::size_t>(at - all.begin());
    for (std::size_t n = 1; n <= all.size(); ++n) {
        const std::uint16_t c = all[(from + n) % all.size()];
        if (stop(c))
            return c;
    }
    return 0;
}

std::uint16_t GetNextDlgGroupItem(WindowManager& user, std::uint16_t dialog, std::uint16_t control, bool previous)
{
    const std::vector<std::uint16_t> all = user.children(dialog);
    const auto at = std::find(all.begin(), all.end(), control);
    if (at == all.end())
        return 0;
    // The group: from the WS_GROUP control at or before this one up to the next WS_GROUP.
    std::size_t first = static_cast<std::size_t>(at - all.begin());
    while (first > 0 && !(style_of(user, all[first]) & ws::group))
        --first;
    std::size_t end = static_cast<std::size_t>(at - all.begin()) + 1;
    while (end < all.size() && !(style_of(user, all[end]) & ws::group))
        ++end;
    const std::size_t size = end - first;
    const std::size_t index = static_cast<std::size_t>(at - all.begin()) - first;
    for (std::size_t n = 1; n < size; ++n) {
        const std::size_t i = previous ? (index + size - n) % size : (index + n) % size;
        const std::uint16_t c = all[first + i];
        if (usable(user, c))
            return c;
    }
    return control;
}

void set_dialog_focus(WindowManager& user, std::uint16_t dialog, std::uint16_t control)
{
    if (!user.IsWindow(control))
        return;
    user.SetFocus(control);
    if (user.GetFocus() != control)
        return;
    if (dlg_code(user, control) & dlgc::hassetsel)
        user.SendMessage(control, em::setsel, 0, static_cast<std::int32_t>(0xFFFF0000u));
    update_default_frame(user, dialog, is_push_button(user, control) ? control : 0);
}

bool IsDialogMessage(WindowManager& user, std::uint16_t dialog, const Message& message)
{
    if (!dialog || !user.IsWindow(dialog) || !message.window)
        return false;
    if (message.window != dialog && !is_descendant(user, dialog, message.window))
        return false;
    const std::uint16_t focus = user.GetFocus();
    const std::uint16_t focused = dialog_child_of(user, dialog, focus);
    const bool shift = user.GetKeyState(vk::shift) < 0;
    const bool ctrl = user.GetKeyState(vk::control) < 0;
    const bool alt = user.GetKeyState(vk::menu) < 0;
    switch (message.message) {
    case wm::keydown: {
        const std::uint16_t code = focus && focus != dialog ? dlg_code(user, focus, message.wparam) : 0;
        if (code & dlgc::wantallkeys)
            break;
        switch (message.wparam) {
        case vk::tab:
            if ((code & dlgc::wanttab) || ctrl)
                break;
            if (const std::uint16_t next = GetNextDlgTabItem(user, dialog, focused, shift))
                set_dialog_focus(user, dialog, next);
            return true;
        case vk::left:
        case vk::up:
        case vk::right:
        case vk::down: {
            if ((code & dlgc::wantarrows) || !focused)
                break;
            const bool back = message.wparam == vk::left || message.wparam == vk::up;
            const std::uint16_t next = GetNextDlgGroupItem(user, dialog, focused, back);
            if (next && next != focused) {
                set_dialog_focus(user, dialog, next);
                // Radio buttons are chosen as the focus moves onto them.
                if (user.GetFocus() == next && (dlg_code(user, next) & dlgc::radiobutton))
                    click_by_keyboard(user, next);
            }
            return true;
        }
        case vk::return_:
            press_enter(user, dialog, focused);
            return true;
        case vk::escape: {
            const std::uint16_t cancel = GetDlgItem(user, dialog, idc::cancel);
            if (!cancel || user.IsWindowEnabled(cancel))
                press_button(user, dialog, idc::cancel);
            return true;
        }
        default:
            break;
        }
        break;
    }
    case wm::syskeydown:
        // Alt and a letter: the mnemonic.
        if ((message.lparam & (1 << 29)) && !ctrl && is_letter_or_digit(message.wparam))
            if (const std::uint16_t c = mnemonic_control(user, dialog, static_cast<char>(message.wparam))) {
                use_mnemonic(user, dialog, c);
                return true;
            }
        break;
    case wm::char_:
    case wm::syschar: {
        if (!is_letter_or_digit(message.wparam) || ctrl)
            break;
        // With Alt the key-down has done it already; a plain letter is a mnemonic only where
        // the focused control does not take characters.
        if (alt || message.message == wm::syschar) {
            if (mnemonic_control(user, dialog, static_cast<char>(message.wparam)))
                return true;
            break;
        }
        const std::uint16_t code = focus && focus != dialog ? dlg_code(user, focus, message.wparam) : 0;
        if (code & (dlgc::wantchars | dlgc::wantallkeys))
            break;
        if (const std::uint16_t c = mnemonic_control(user, dialog, static_cast<char>(message.wparam))) {
            use_mnemonic(user, dialog, c);
            return true;
        }
        break;
    }
    default:
        break;
    }
    user.TranslateMessage(message);
    user.DispatchMessage(message);
    // A click may have moved the focus between push buttons: the default frame follows it.
    if (wm::is_mouse(message.message) && user.IsWindow(dialog) && user.GetFocus() != focus)
        update_default_frame(user, dialog, is_push_button(user, user.GetFocus()) ? user.GetFocus() : 0);
    return true;
}

} // namespace zorv
