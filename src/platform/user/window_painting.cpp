// Painting: update regions, WM_PAINT, device contexts of windows, scrolling and the
// screen-wide redraw.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

// Only adds to the window's update region; painting follows with WM_PAINT. Window 0 redraws the
// whole screen instead.
bool WindowManager::InvalidateRect(std::uint16_t window, const Rect* rect, bool erase)
{
    Window* w = find(window);
    if (!w)
        return window == 0 ? (redraw_screen(m_screen.bounds()), true) : false;
    Rect c = client_area_in_window(*w);
    Rect client{0, 0, c.width(), c.height()};
    Rect r = rect ? rect->intersect(client) : client;
    w->update.add(r);
    // A request to erase sticks until BeginPaint takes it; a later call with erase false does not
    // cancel it.
    w->erase = w->erase || erase;
    // Without WS_CLIPCHILDREN the parent's painting covers its children there: they paint
    // again after it (frame and all).
    if (!(w->style & ws::clipchildren) && !r.empty())
        for (std::uint16_t child : children(window))
            if (const Window* cw = find(child); cw && (cw->style & ws::visible) && !cw->rect.intersect(r).empty())
                InvalidateRect(child, nullptr, erase);
    return true;
}

bool WindowManager::needs_paint() const
{
    // A hidden window keeps its update region but does not count, or queue_empty() would stay
    // false while it is hidden.
    for (const auto& slot : m_windows)
        if (slot && !slot->update.empty() && IsWindowVisible(slot->handle))
            return true;
    return false;
}

bool WindowManager::UpdateWindow(std::uint16_t window)
{
    Window* w = find(window);
    if (!w)
        return false;
    if (!w->update.empty() && IsWindowVisible(window))
        SendMessage(window, wm::paint, 0, 0);
    // The children come after their parent has painted, so that they draw over it.
    for (std::uint16_t c : children(window))
        UpdateWindow(c);
    return true;
}

std::uint16_t WindowManager::BeginPaint(std::uint16_t window, Rect& paint_rect)
{
    Window* w = find(window);
    if (!w)
        return 0;
    paint_rect = w->update.bounds();
    // A child draws its frame (border, scroll bars) when it paints.
    if ((w->style & ws::child) && client_area_in_window(*w) != Rect{0, 0, w->rect.width(), w->rect.height()}) {
        draw_frame(window);
        // Looked up again because the window may have changed or gone while its frame was drawn.
        w = find(window);
        if (!w)
            return 0;
    }
    const bool erase = w->erase;
    // Cleared before WM_ERASEBKGND goes out, so what is invalidated during erasing or painting is
    // kept for another WM_PAINT.
    w->update = Region();
    w->erase = false;
    HideCaret(window);
    std::uint16_t dc = GetDC(window);
    if (erase)
        SendMessage(window, wm::erasebkgnd, dc, 0);
    return dc;
}

// Balances the HideCaret of BeginPaint, so the two must come in pairs.
void WindowManager::EndPaint(std::uint16_t window) { ShowCaret(window); }

std::uint16_t WindowManager::GetDC(std::uint16_t window)
{
    Window* w = find(window);
    if (!w)
        return window == 0 ? m_gdi.window_dc(m_desktop, true) : 0;
    // Made on the first call and kept in the window; later calls get the same device context.
    if (!w->dc)
        w->dc = m_gdi.window_dc(window, false);
    return w->dc;
}

std::uint16_t WindowManager::GetWindowDC(std::uint16_t window)
{
    if (!find(window))
        return 0;
    return m_gdi.window_dc(window, true);
}

bool WindowManager::ScrollWindow(std::uint16_t window, int dx, int dy, const Rect* area)
{
    // Held-back drawing must reach the screen before the pixels move, or it would land at the old
    // place afterwards.
    settle();
    Window* w = find(window);
    if (!w)
        return false;
    Point origin;
    Region visible;
    window_surface(window, false, origin, visible);
    Rect c = client_area_in_window(*w);
    Rect client{0, 0, c.width(), c.height()};
    Rect a = area ? area->intersect(client) : client;
    Rect screen_area = a.offset(origin.x, origin.y);
    // Only a fully visible area can be moved on the screen; otherwise all of it is repainted.
    if (visible.rects().size() == 1 && visible.rects()[0].intersect(screen_area) == screen_area) {
        m_screen.scroll(screen_area, dx, dy);
        Region uncovered(a);
        // What the moved area no longer covers needs painting: with a client area of 100 by 100
        // and dy -10, the moved copy spans rows -10 to 90, which leaves rows 90 to 100.
        uncovered.subtract(a.offset(dx, dy));
        for (const Rect& r : uncovered.rects())
            InvalidateRect(window, &r, true);
    } else {
        InvalidateRect(window, &a, true);
    }
    for (std::uint16_t child : children(window))
        if (Window* cw = find(child))
            cw->rect = cw->rect.offset(dx, dy);
    return true;
}

void WindowManager::redraw_screen(const Rect& area)
{
    // Held-back frames may wait: the desktop is filled only outside the windows, and the
    // frames in `area` are asked for again below.
    settle_drawing();
    Rect a = area.intersect(m_screen.bounds());
    if (a.empty())
        return;
    Region desktop(a);
    for (std::uint16_t t : m_top_order)
        if (const Window* w = find(t); w && IsWindowVisible(t))
            desktop.subtract(screen_rect(*w));
    for (const Rect& r : desktop.rects())
        m_screen.fill(r, m_desktop_pixel);
    // From the bottom window to the topmost, so that frames asked for later are painted over those
    // below them.
    for (auto it = m_top_order.rbegin(); it != m_top_order.rend(); ++it) {
        const Window* w = find(*it);
        if (!w || !IsWindowVisible(*it))
            continue;
        Rect sr = screen_rect(*w);
        if (sr.intersect(a).empty())
            continue;
        draw_frame(*it);
        Rect c = client_area_in_window(*w).offset(sr.left, sr.top);
        // Cut to the area, then turned into client coordinates: a client corner at 100,50 and a
        // part starting at 120,60 on the screen give 20,10.
        Rect part = c.intersect(a).offset(-c.left, -c.top);
        if (!part.empty()) {
            InvalidateRect(*it, &part, true);
            // InvalidateRect passes over the children of a window with WS_CLIPCHILDREN, so they
            // are marked here, each one whole.
            for (std::uint16_t child : children(*it))
                InvalidateRect(child, nullptr, true);
        }
    }
}

} // namespace zorv
