// Message boxes. Headless they are answered from the scripted answers, in the window by the
// person through the window system's box; every box is logged.

#include "platform/host/backend.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"

#include <array>
#include <span>
#include <string>
#include <vector>

namespace zorv {

namespace {

// The type bits of the style choose the row, in the order the buttons stand from left to right. A
// type not listed gets the single OK, so the result is never empty. The arrays are static because
// the span only points at them and must outlive the call.
std::span<const int> buttons_of(unsigned style)
{
    static constexpr std::array<int, 1> ok{button::ok};
    static constexpr std::array<int, 2> ok_cancel{button::ok, button::cancel};
    static constexpr std::array<int, 3> ari{button::abort, button::retry, button::ignore};
    static constexpr std::array<int, 3> ync{button::yes, button::no, button::cancel};
    static constexpr std::array<int, 2> yn{button::yes, button::no};
    static constexpr std::array<int, 2> rc{button::retry, button::cancel};
    switch (style & mb::type_mask) {
    case mb::ok_cancel: return ok_cancel;
    case mb::abort_retry_ignore: return ari;
    case mb::yes_no_cancel: return ync;
    case mb::yes_no: return yn;
    case mb::retry_cancel: return rc;
    default: return ok;
    }
}

// Matches the lower-case name exactly; a name not in the table gives 0.
int button_named(const std::string& name)
{
    static const std::pair<const char*, int> names[] = {
        {"ok", button::ok}, {"cancel", button::cancel}, {"abort", button::abort},
        {"retry", button::retry}, {"ignore", button::ignore}, {"yes", button::yes},
        {"no", button::no},
    };
    for (const auto& [n, id] : names)
        if (name == n)
            return id;
    return 0;
}

int default_button(unsigned style)
{
    auto buttons = buttons_of(style);
    // The third button is tested before the second. An index beyond the row falls back to the
    // first button: default_button_2 on a box with OK alone gives index 1, size 1, and so OK.
    std::size_t index = (style & mb::default_button_3) ? 2 : (style & mb::default_button_2) ? 1 : 0;
    return buttons[index < buttons.size() ? index : 0];
}

} // namespace

int Platform::MessageBox(std::uint16_t, std::string_view text, std::string_view caption,
    unsigned style)
{
    // Stands unless a scripted answer names a button this box has; "yes" for an OK box leaves the
    // default in place.
    int answer = default_button(style);
    if (auto scripted = m_automation.next_answer()) {
        int id = button_named(*scripted);
        for (int b : buttons_of(style))
            if (b == id)
                answer = id;
    } else if (host().interactive()) {
        // A person answers in the window: the window system's own box; scripted answers
        // still come first.
        const auto buttons = buttons_of(style);
        // The default goes along as the last argument: it gets the first focus and is the answer
        // when no more input can come.
        answer = m_user->message_box(text, caption, style, std::vector<int>(buttons.begin(), buttons.end()), answer);
    }
    // Logged last, so that the record carries the final answer.
    m_automation.log("{\"event\":\"messagebox\",\"caption\":" + json_string_from_ansi(caption)
        + ",\"text\":" + json_string_from_ansi(text) + ",\"style\":" + std::to_string(style)
        + ",\"answer\":" + std::to_string(answer) + "}");
    return answer;
}

} // namespace zorv
