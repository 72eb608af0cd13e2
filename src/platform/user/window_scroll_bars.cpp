// The scroll-bar calls: a window's own bars (WS_HSCROLL, WS_VSCROLL) keep their range and
// position with the window and are drawn in its frame, right of and below the client area;
// a scroll-bar control (sb::ctl) is asked with its messages. As in the classic window system
// a range whose ends are equal hides a window's own bar, and any other range shows it.

#include "platform/user/window_manager.h"

#include "platform/user/control_messages.h"
#include "platform/user/controls/scroll_bar_parts.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>

namespace zorv {

using namespace window_internal;

namespace {

// A window's own bars live in its hscroll and vscroll states, while the style bits decide whether
// a bar takes room in the frame. Setting a position or range stores the numbers first, then
// redraws the bars or, when the range changes between equal and unequal ends, goes through
// ShowScrollBar, which alters the style and with it the client area. Painting and mouse tracking
// both take their geometry from scroll_bar_rect, so a press is measured against the bar as drawn.
// This lookup gives null for a missing window and for sb::ctl or sb::both alike, which lets
// callers make a single test.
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

std::uint32_t style_of_bar(int bar) { return bar == sb::horz ? ws::hscroll : ws::vscroll; }

} // namespace

// The result is in window coordinates, with the window's top left corner at 0,0. It is empty for a
// bar the style does not have and for a minimized window, and callers take that as "no bar".
Rect WindowManager::scroll_bar_rect(const Window& w, int bar) const
{
    if ((bar != sb::horz && bar != sb::vert) || !(w.style & style_of_bar(bar)) || (w.style & ws::minimize))
        return {};
    const Rect c = client_area_in_window(w);
    const Rect all{0, 0, w.rect.width(), w.rect.height()};
    // A bar's outline lies on the border's line where there is one; both bars end on the
    // corner box between them.
    Rect r;
    if (bar == sb::vert) {
        // The bar starts where the client area ends and reaches one pixel past it at both ends, to
        // share the border's line. A client area from 20 to 80 gives a bar from 19 to 81.
        r = {c.right, c.top - 1, c.right + metrics::scroll_bar, c.bottom + 1};
        // With no horizontal bar below and the client area touching the window's lower edge, there
        // is no line to share, so the extra pixel is taken back.
        if (!(w.style & ws::hscroll) && c.bottom == all.bottom)
            r.bottom = c.bottom;
    } else {
        r = {c.left - 1, c.bottom, c.right + 1, c.bottom + metrics::scroll_bar};
        if (!(w.style & ws::vscroll) && c.right == all.right)
            r.right = c.right;
    }
    if (c.top == 0)
        r.top = std::max(r.top, 0);
    if (c.left == 0)
        r.left = std::max(r.left, 0);
    return r.intersect(all);
}

void WindowManager::draw_scroll_bars(std::uint16_t window)
{
    settle();
    Window* w = find(window);
    if (!w || !IsWindowVisible(window) || !(w->style & (ws::hscroll | ws::vscroll)))
        return;
    const std::uint16_t dc = m_gdi.window_dc(window, true);
    ControlPainter p(m_gdi, dc, 0);
    for (int bar : {sb::vert, sb::horz}) {
        const Rect r = scroll_bar_rect(*w, bar);
        if (r.empty())
            continue;
        const ScrollState& s = bar == sb::vert ? w->vscroll : w->hscroll;
        scroll_parts::Bar b{r, bar == sb::vert, s.minimum, s.maximum, s.pos, !(w->style & ws::disabled)};
        // The pressed part and the drag edge were stored by track_scroll_bar, so a repaint in the
        // middle of a press still shows the bar pressed.
        scroll_parts::paint(p, b, static_cast<scroll_parts::Part>(s.pressed), s.drag_edge, false);
    }
    const Rect v = scroll_bar_rect(*w, sb::vert);
    const Rect h = scroll_bar_rect(*w, sb::horz);
    // The corner box exists only between two visible bars. The fill stays one pixel inside it to
    // spare the outlines: a box from 100 to 117 is filled from 101 to 116.
    if (!v.empty() && !h.empty())
        p.fill(Rect{v.left + 1, h.top + 1, v.right - 1, h.bottom - 1}, classic::light_grey);
    m_gdi.DeleteDC(dc);
}

// The callbacks capture the window's handle and not the Window pointer, because the scroll
// messages they send can run code that destroys the window. Each callback that needs the window
// looks it up again.
void WindowManager::track_scroll_bar(std::uint16_t window, int bar, Point screen_point)
{
    const Window* w = find(window);
    if (!w || (bar != sb::horz && bar != sb::vert) || !IsWindowEnabled(window))
        return;
    const std::uint16_t message = bar == sb::vert ? wm::vscroll : wm::hscroll;
    scroll_parts::Tracking t;
    // Built afresh on every call, so a range or position that the message handler has just set is
    // seen by the tracking. A window that is gone gives a default bar.
    t.bar = [this, window, bar] {
        scroll_parts::Bar b;
        const Window* now = find(window);
        if (!now)
            return b;
        const Rect sr = screen_rect(*now);
        const ScrollState& s = bar == sb::vert ? now->vscroll : now->hscroll;
        // scroll_bar_rect answers in window coordinates; the offset moves the bar to the screen,
        // where the tracked point is.
        b = {scroll_bar_rect(*now, bar).offset(sr.left, sr.top), bar == sb::vert, s.minimum, s.maximum, s.pos,
            !(now->style & ws::disabled)};
        return b;
    };
    t.request = [this, window, message](std::uint16_t code, int pos) {
        SendMessage(window, message, code, static_cast<std::uint16_t>(pos));
    };
    t.show = [this, window, bar](const scroll_parts::TrackState& state) {
        if (ScrollState* s = own_bar(find(window), bar)) {
            s->pressed = static_cast<int>(state.pressed);
            s->drag_edge = state.drag_edge;
            draw_scroll_bars(window);
        }
    };
    scroll_parts::track(*this, window, screen_point, t);
}

int WindowManager::SetScrollPos(std::uint16_t window, int bar, int pos, bool redraw)
{
    paint_held_frames(nullptr); // a frame held back shows its scroll bars as they were
    if (bar == sb::ctl)
        return SendMessage(window, sbm::setpos, static_cast<std::uint16_t>(pos), redraw ? 1 : 0);
    ScrollState* s = own_bar(find(window), bar);
    if (!s)
        return 0;
    const int old = s->pos;
    // A range may run backwards, and std::clamp needs its lower bound first. With a range of 100
    // to 0, a position of 150 becomes 100.
    s->pos = std::clamp(pos, std::min(s->minimum, s->maximum), std::max(s->minimum, s->maximum));
    if (redraw)
        draw_scroll_bars(window);
    return old;
}

int WindowManager::GetScrollPos(std::uint16_t window, int bar) const
{
    // The reply is a 16-bit number with a sign: 0xFFFB comes back as -5, not 65531.
    if (bar == sb::ctl)
        return static_cast<std::int16_t>(const_cast<WindowManager*>(this)->SendMessage(window, sbm::getpos, 0, 0));
    const ScrollState* s = own_bar(const_cast<WindowManager*>(this)->find(window), bar);
    return s ? s->pos : 0;
}

void WindowManager::SetScrollRange(std::uint16_t window, int bar, int minimum, int maximum, bool redraw)
{
    paint_held_frames(nullptr); // a frame held back shows its scroll bars as they were
    if (bar == sb::ctl) {
        // The minimum travels in the low word and the maximum in the high word. Both are cut to 16
        // bits first, or the sign bits of a negative minimum would run into the maximum: -1 and
        // 100 give 0x0064FFFF.
        SendMessage(window, sbm::setrange, redraw ? 1 : 0,
            static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(maximum)) << 16)
                | static_cast<std::uint16_t>(minimum)));
        return;
    }
    Window* w = find(window);
    ScrollState* s = own_bar(w, bar);
    if (!s)
        return;
    s->minimum = minimum;
    s->maximum = maximum;
    // The old position may lie outside the new range and is pulled to its nearer end, before
    // anything is drawn.
    s->pos = std::clamp(s->pos, std::min(minimum, maximum), std::max(minimum, maximum));
    const bool shown = (w->style & style_of_bar(bar)) != 0;
    // When the bar has to appear or vanish, ShowScrollBar does the drawing, whatever `redraw`
    // says. Going from 0..50 to 0..0 hides a shown bar.
    if (shown != (minimum != maximum))
        ShowScrollBar(window, bar, minimum != maximum);
    else if (redraw)
        draw_scroll_bars(window);
}

void WindowManager::GetScrollRange(std::uint16_t window, int bar, int& minimum, int& maximum) const
{
    // Both ends are zero if the window or the bar does not exist.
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
    const std::uint32_t style = show ? (w->style | bits) : (w->style & ~bits);
    // Nothing is sent or drawn when the bits already stand as asked, nor for a bar value that
    // selects no bits.
    if (style == w->style)
        return;
    // Held frames are painted before the style changes, since they would otherwise come out with
    // the new bars.
    paint_held_frames(nullptr);
    const Rect before = client_area_in_window(*w);
    w->style = style;
    const Rect after = client_area_in_window(*w);
    // The client area grows or shrinks: the window is told its new size, as when it is
    // sized, and the frame and all of the client are drawn anew.
    if (after.width() != before.width() || after.height() != before.height()) {
        // The kinds of wm::size: 1 for minimized, 2 for maximized, 0 for any other state.
        const int kind = (w->style & ws::minimize) ? 1 : (w->style & ws::maximize) ? 2 : 0;
        SendMessage(window, wm::size, static_cast<std::uint16_t>(kind), make_lparam(after.width(), after.height()));
        // The handler of wm::size may have destroyed the window, so `w` must not be used from here
        // on.
        if (!find(window))
            return;
    }
    if (!IsWindowVisible(window))
        return;
    draw_frame(window);
    InvalidateRect(window, nullptr, true);
    for (std::uint16_t c : children(window))
        InvalidateRect(c, nullptr, true);
}

} // namespace zorv
