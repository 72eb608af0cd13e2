// The scroll-bar calls: a window's own bars (WS_HSCROLL, WS_VSCROLL) keep their range and
// position with the window; a scroll-bar control (sb::ctl) is asked with its messages.

#include "platform/user/window_manager.h"

#include "platform/user/control_messages.h"

#include <algorithm>

namespace zorv {

namespace {

ScrollState* own_bar(Window* w, int bar)
{
    if (!w)
        return nullptr;
    if (bar == sb::horz)
        return &w->hscroll;
    if (bar == sb::vert)
        return &w->vscroll;
    return nullptr;
}

} // namespace

int WindowManager::SetScrollPos(std::uint16_t window, int bar, int pos, bool redraw)
{
    if (bar == sb::ctl)
        return SendMessage(window, sbm::setpos, static_cast<std::uint16_t>(pos), redraw ? 1 : 0);
    ScrollState* s = own_bar(find(window), bar);
    if (!s)
        return 0;
    const int old = s->pos;
    s->pos = std::clamp(pos, std::min(s->minimum, s->maximum), std::max(s->minimum, s->maximum));
    if (redraw)
        draw_frame(window);
    return old;
}

int WindowManager::GetScrollPos(std::uint16_t window, int bar) const
{
    if (bar == sb::ctl)
        return static_cast<std::int16_t>(const_cast<WindowManager*>(this)->SendMessage(window, sbm::getpos, 0, 0));
    const ScrollState* s = own_bar(const_cast<WindowManager*>(this)->find(window), bar);
    return s ? s->pos : 0;
}

void WindowManager::SetScrollRange(std::uint16_t window, int bar, int minimum, int maximum, bool redraw)
{
    if (bar == sb::ctl) {
        SendMessage(window, sbm::setrange, redraw ? 1 : 0,
            static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(maximum)) << 16)
                | static_cast<std::uint16_t>(minimum)));
        return;
    }
    ScrollState* s = own_bar(find(window), bar);
    if (!s)
        return;
    s->minimum = minimum;
    s->maximum = maximum;
    s->pos = std::clamp(s->pos, std::min(minimum, maximum), std::max(minimum, maximum));
    if (redraw)
        draw_frame(window);
}

void WindowManager::GetScrollRange(std::uint16_t window, int bar, int& minimum, int& maximum) const
{
    minimum = maximum = 0;
    if (bar == sb::ctl) {
        const std::int32_t r = const_cast<WindowManager*>(this)->SendMessage(window, sbm::getrange, 0, 0);
        minimum = static_cast<std::int16_t>(r & 0xFFFF);
        maximum = static_cast<std::int16_t>((r >> 16) & 0xFFFF);
        return;
    }
    const ScrollState* s = own_bar(const_cast<WindowManager*>(this)->find(window), bar);
    if (s) {
        minimum = s->minimum;
        maximum = s->maximum;
    }
}

void WindowManager::ShowScrollBar(std::uint16_t window, int bar, bool show)
{
    Window* w = find(window);
    if (!w)
        return;
    std::uint32_t bits = 0;
    if (bar == sb::horz || bar == sb::both)
        bits |= ws::hscroll;
    if (bar == sb::vert || bar == sb::both)
        bits |= ws::vscroll;
    if (bar == sb::ctl) {
        ShowWindow(window, show ? sw::show : sw::hide);
        return;
    }
    w->style = show ? (w->style | bits) : (w->style & ~bits);
    draw_frame(window);
}

} // namespace zorv
