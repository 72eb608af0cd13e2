// The helpers that reach a dialog's controls by id: texts, numbers and check marks.

#include "platform/user/dialogs/dialog_internal.h"

#include <cstdlib>
#include <string>

namespace zorv {

// Gives 0 for a dead dialog as well as for an unknown id, so the helpers built on it need only one
// test.
std::uint16_t GetDlgItem(WindowManager& user, std::uint16_t dialog, std::uint16_t id)
{
    return user.IsWindow(dialog) ? user.child_with_id(dialog, id) : 0;
}

// A missing control also gives 0, which a caller cannot tell from a control that answered 0.
std::int32_t SendDlgItemMessage(WindowManager& user, std::uint16_t dialog, std::uint16_t id,
    std::uint16_t message, std::uint16_t wparam, std::int32_t lparam)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    return control ? user.SendMessage(control, message, wparam, lparam) : 0;
}

bool SetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id, std::string_view text)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    return control && user.SetWindowText(control, text);
}

std::string GetDlgItemText(WindowManager& user, std::uint16_t dialog, std::uint16_t id)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    return control ? user.GetWindowText(control) : std::string();
}

bool SetDlgItemInt(WindowManager& user, std::uint16_t dialog, std::uint16_t id, int value, bool is_signed)
{
    // Only the low 16 bits count: 65535 is shown as "-1" when signed, and -1 as "65535" when
    // unsigned.
    const long shown = is_signed ? static_cast<std::int16_t>(value) : static_cast<std::uint16_t>(value);
    return SetDlgItemText(user, dialog, id, std::to_string(shown));
}

int GetDlgItemInt(WindowManager& user, std::uint16_t dialog, std::uint16_t id, bool& ok, bool is_signed)
{
    // Stays false through every early return, so a 0 that was really read can be told from a
    // failure.
    ok = false;
    if (!GetDlgItem(user, dialog, id))
        return 0;
    const std::string text = GetDlgItemText(user, dialog, id);
    std::size_t i = 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    bool negative = false;
    // A minus sign is taken only for signed reads; otherwise it remains in place and fails the
    // digit test below.
    if (is_signed && i < text.size() && text[i] == '-') {
        negative = true;
        ++i;
    }
    const std::size_t digits = i;
    long value = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        value = value * 10 + (text[i] - '0');
        // Stopping here keeps a long row of digits from overflowing: `value` is at most 65536
        // before each step, so it never passes 655369.
        if (value > 65536)
            return 0;
        ++i;
    }
    // No digit was read, as with an empty text, blanks alone or a lone "-".
    if (i == digits)
        return 0;
    while (i < text.size() && text[i] == ' ')
        ++i;
    // Anything left after the trailing blanks spoils the number, so "12 " reads as 12 but "12a"
    // and "1 2" fail.
    if (i != text.size())
        return 0;
    if (negative)
        value = -value;
    // The range is tested after the sign is applied, which lets "-32768" through while "32768"
    // fails as a signed number.
    if (is_signed ? (value < -32768 || value > 32767) : value > 65535)
        return 0;
    ok = true;
    return static_cast<int>(value);
}

bool CheckDlgButton(WindowManager& user, std::uint16_t dialog, std::uint16_t id, int check)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    if (!control)
        return false;
    user.SendMessage(control, bm::setcheck, static_cast<std::uint16_t>(check), 0);
    return true;
}

int IsDlgButtonChecked(WindowManager& user, std::uint16_t dialog, std::uint16_t id)
{
    const std::uint16_t control = GetDlgItem(user, dialog, id);
    return control ? static_cast<int>(user.SendMessage(control, bm::getcheck, 0, 0)) : 0;
}

// Checks one button and clears the others whose ids lie in `first` to `last`, both included. With
// ids 10 to 12 and `check` 11, controls 10 and 12 are sent 0 and 11 is sent 1. A `check` outside
// the range clears them all, and the result is true even when no child matches.
bool CheckRadioButton(WindowManager& user, std::uint16_t dialog, std::uint16_t first, std::uint16_t last,
    std::uint16_t check)
{
    if (!user.IsWindow(dialog))
        return false;
    for (std::uint16_t c : user.children(dialog)) {
        const Window* w = user.find(c);
        if (w && w->id >= first && w->id <= last)
            user.SendMessage(c, bm::setcheck, w->id == check ? 1 : 0, 0);
    }
    return true;
}

} // namespace zorv
