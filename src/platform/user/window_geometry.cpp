// Where windows are and how they show: positions and sizes, the client area inside the frame,
// visibility and enabling, window texts, coordinates and hit testing.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"
#include "platform/user/controls/control.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

// A child's rect is relative to its parent's client area, so the position is summed up the parent
// chain by recursion. With the parent at 100 on the screen, its client area 4 further in and the
// child at 10, the child's left edge is 100 + 4 + 10 = 114.
Rect WindowManager::screen_rect(const Window& w) const
{
    Rect r = w.rect;
    if ((w.style & ws::child) && w.parent) {
        if (const Window* p = find(w.parent)) {
            Rect ps = screen_rect(*p);
            Rect pc = client_area_in_window(*p);
            r = r.offset(ps.left + pc.left, ps.top + pc.top);
        }
    }
    return r;
}

// The result is relative to the window's own top left corner, frame included. Callers add
// screen_rect to get screen coordinates.
Rect WindowManager::client_area_in_window(const Window& w) const
{
    Rect c{0, 0, w.rect.width(), w.rect.height()};
    if (w.style & ws::minimize)
        return {0, 0, 0, 0};
    int frame = 0;
    const bool top = is_top_level(w);
    // A top-level window without the popup style gets a caption and at least a thin border, even
    // when its style bits ask for neither.
    const bool overlapped = top && !(w.style & ws::popup);
    // ws::caption is made of the border and dlgframe bits together, so the whole mask is compared.
    // A single one of the bits does not make a caption.
    const bool has_caption = overlapped || (w.style & ws::caption) == ws::caption;
    // The first matching frame wins, from the thickest style down. The dlgframe bit counts as a
    // dialog frame only when it is not part of a full caption; a captioned window otherwise falls
    // through to the thin border.
    if (w.style & ws::thickframe)
        frame = metrics::thick_frame;
    else if ((w.ex_style & ws_ex::dlgmodalframe)
        || ((w.style & ws::dlgframe) && !((w.style & ws::caption) == ws::caption)))
        frame = metrics::dialog_frame;
    else if ((w.style & ws::border) || overlapped)
        frame = metrics::border;
    c.left += frame;
    c.top += frame;
    c.right -= frame;
    c.bottom -= frame;
    if (has_caption)
        c.top += metrics::caption + 1;
    if (top && w.menu)
        c.top += metrics::menu + 1;
    // The window's own scroll bars take their width off the client area.
    if (w.style & ws::vscroll)
        c.right -= metrics::scroll_bar - 1;
    if (w.style & ws::hscroll)
        c.bottom -= metrics::scroll_bar - 1;
    // A window smaller than its frame gets an empty client area instead of a negative one. With a
    // width of 6 and a frame of 4, left is 4 and right is 2, so right is raised to 4.
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

// A window shows only if it and each parent up to the first non-child window have the visible bit.
// A child whose parent cannot be found counts as hidden.
bool WindowManager::IsWindowVisible(std::uint16_t window) const
{
    const Window* w = find(window);
    while (w) {
        if (!(w->style & ws::visible))
            return false;
        if (!(w->style & ws::child))
            return true;
        w = find(w->parent);
    }
    return false;
}

// Gives, in screen coordinates, the part of the window that drawing may touch: the whole window or
// just its client area, cut down by the screen, by its ancestors and by the top-level windows
// above it.
Region WindowManager::visible_region(const Window& w, bool whole) const
{
    if (!IsWindowVisible(w.handle))
        return {};
    Rect sr = screen_rect(w);
    Rect area = sr;
    if (!whole) {
        Rect c = client_area_in_window(w);
        area = c.offset(sr.left, sr.top);
    }
    Region region(area.intersect(m_screen.bounds()));
    // Clip to every ancestor's client area.
    const Window* child = &w;
    // The loop leaves child at the top-level window of the chain, which the z-order step below
    // depends on.
    while (child->style & ws::child) {
        const Window* p = find(child->parent);
        if (!p)
            return {};
        Rect ps = screen_rect(*p);
        // A minimized ancestor has an empty client area, so nothing of its children remains.
        region.intersect(client_area_in_window(*p).offset(ps.left, ps.top));
        child = p;
    }
    // Remove top-level windows above the top-level window this one belongs to.
    const std::uint16_t top = child->handle;
    // m_top_order runs from front to back, so the windows met before this one lie above it. In the
    // order A, B, C, a window inside C loses the areas of A and B.
    for (std::uint16_t t : m_top_order) {
        if (t == top)
            break;
        if (const Window* above = find(t); above && IsWindowVisible(t))
            region.subtract(screen_rect(*above));
    }
    // Clip the children where the style asks for it (siblings are not clipped: one that
    // overlaps another paints over it in the order of painting).
    if (w.style & ws::clipchildren)
        for (std::uint16_t c : children(w.handle))
            if (const Window* cw = find(c); cw && IsWindowVisible(c))
                region.subtract(screen_rect(*cw));
    return region;
}

// Sets origin to the screen point of the surface's top left corner and visible to the region that
// may be drawn on. Both are left untouched when the window does not exist.
bool WindowManager::window_surface(std::uint16_t window, bool whole, Point& origin, Region& visible)
{
    const Window* w = find(window);
    if (!w)
        return false;
    Rect sr = screen_rect(*w);
    if (whole) {
        origin = {sr.left, sr.top};
    } else {
        Rect c = client_area_in_window(*w);
        origin = {sr.left + c.left, sr.top + c.top};
    }
    // The desktop is not in m_top_order, so visible_region would cut out every visible top-level
    // window. It gets the whole screen instead.
    visible = window == m_desktop ? Region(m_screen.bounds()) : visible_region(*w, whole);
    return true;
}

bool WindowManager::SetWindowPos(std::uint16_t window, std::uint16_t insert_after, int x, int y, int width,
    int height, unsigned flags)
{
    // Held drawing is finished while the window is still at its old place.
    settle();
    Window* w = find(window);
    if (!w || window == m_desktop)
        return false;
    // Taken before anything changes, because the area the window leaves has to be redrawn at the
    // end.
    const Rect old_screen = screen_rect(*w);
    const bool was_visible = IsWindowVisible(window);
    Rect r = w->rect;
    if (!(flags & swp::nomove))
        r = r.offset(x - r.left, y - r.top);
    // The size is applied after the move, since right and bottom are measured from the new corner.
    // Moving {10, 10, 110, 60} to 20, 30 with size 80 by 40 gives {20, 30, 100, 70}. A negative
    // size counts as 0.
    if (!(flags & swp::nosize)) {
        r.right = r.left + std::max(width, 0);
        r.bottom = r.top + std::max(height, 0);
    }
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = r.width() != w->rect.width() || r.height() != w->rect.height();
    // Stored before the messages go out, so that their handlers already see the new geometry,
    // visibility and z-order.
    w->rect = r;
    if (flags & swp::showwindow)
        w->style |= ws::visible;
    if (flags & swp::hidewindow)
        w->style &= ~ws::visible;
    const bool reordered = !(flags & swp::nozorder) && place_in_z_order(window, insert_after);
    w = find(window);
    if (sized) {
        Rect c = client_area_in_window(*w);
        // The wParam of WM_SIZE is 1 for a minimized window, 2 for a maximized one and 0
        // otherwise.
        int kind = (w->style & ws::minimize) ? 1 : (w->style & ws::maximize) ? 2 : 0;
        SendMessage(window, wm::size, static_cast<std::uint16_t>(kind), make_lparam(c.width(), c.height()));
    }
    // A message handler may destroy the window, which would leave the old pointer dangling, so the
    // window is looked up again after each message. If it is gone, the call still reports success.
    w = find(window);
    if (!w)
        return true;
    if (moved) {
        Rect sr = screen_rect(*w);
        Rect c = client_area_in_window(*w);
        SendMessage(window, wm::move, 0, make_lparam(sr.left + c.left, sr.top + c.top));
    }
    w = find(window);
    if (!w)
        return true;
    if (moved || sized || (flags & (swp::showwindow | swp::hidewindow)) || reordered) {
        const bool visible_now = IsWindowVisible(window);
        // A top-level window redraws the screen at its old place and then at its new one. A child
        // invalidates its parent instead, whose client area holds both places.
        if (is_top_level(*w)) {
            if (was_visible)
                redraw_screen(old_screen);
            if (visible_now)
                redraw_screen(screen_rect(*w));
        } else if (Window* p = find(w->parent)) {
            (void)p;
            InvalidateRect(w->parent, nullptr, true);
        }
    }
    return true;
}

bool WindowManager::MoveWindow(std::uint16_t window, int x, int y, int width, int height)
{
    // With nozorder set, the 0 passed for insert_after is not used and the window keeps its place
    // among its siblings.
    return SetWindowPos(window, 0, x, y, width, height, swp::nozorder);
}

// Indirect ownership counts too: if A owns B and B owns C, then C is owned by A.
bool WindowManager::owned_by(std::uint16_t window, std::uint16_t owner) const
{
    // The owner chain is short; the bound guards against a cycle made through SetWindowWord.
    const Window* w = find(window);
    for (std::size_t n = 0; w && w->owner && n < max_windows; ++n) {
        if (w->owner == owner)
            return true;
        w = find(w->owner);
    }
    return false;
}

void WindowManager::move_to_top(std::uint16_t window)
{
    const Window* w = find(window);
    std::vector<std::uint16_t>* order = w ? sibling_order(*w) : nullptr;
    if (!order || std::find(order->begin(), order->end(), window) == order->end())
        return;
    // A top-level window comes up with the windows it owns, which stay above it in the order
    // they had among themselves.
    std::vector<std::uint16_t> group;
    // Only top-level windows have owned windows to bring along. The group is gathered in the
    // present order, which keeps the owned windows' own sequence.
    if (w->parent == 0)
        for (std::uint16_t t : *order)
            if (owned_by(t, window))
                group.push_back(t);
    // The window goes in last and so ends up just below the windows it owns. If W owns P and O,
    // the order X, P, W, O becomes P, O, W, X.
    group.push_back(window);
    std::erase_if(*order, [&group](std::uint16_t t) { return std::find(group.begin(), group.end(), t) != group.end(); });
    order->insert(order->begin(), group.begin(), group.end());
}

// Returns false, with the order unchanged, when the window is in no sibling list or insert_after
// is not a sibling. True does not promise a change: the window may already have been in place.
bool WindowManager::place_in_z_order(std::uint16_t window, std::uint16_t insert_after)
{
    const Window* w = find(window);
    std::vector<std::uint16_t>* order = w ? sibling_order(*w) : nullptr;
    if (!order)
        return false;
    const auto self = std::find(order->begin(), order->end(), window);
    if (self == order->end())
        return false;
    if (insert_after == hwnd_top) {
        move_to_top(window);
        return true;
    }
    // Has to be settled before the erase below, after which the window could no longer be found as
    // its own neighbour.
    if (insert_after == window)
        return true;
    // Checked before the window is taken out, so a failing call cannot lose it and the later
    // search is sure to find insert_after.
    if (insert_after != hwnd_bottom && std::find(order->begin(), order->end(), insert_after) == order->end())
        return false;
    // The erase shifts the entries behind it, so the place is searched for afresh. Putting A after
    // C in A, B, C leaves B, C and then gives B, C, A.
    order->erase(self);
    if (insert_after == hwnd_bottom)
        order->push_back(window);
    else
        order->insert(std::find(order->begin(), order->end(), insert_after) + 1, window);
    return true;
}

bool WindowManager::BringWindowToTop(std::uint16_t window)
{
    Window* w = find(window);
    if (!w || window == m_desktop)
        return false;
    SetWindowPos(window, hwnd_top, 0, 0, 0, 0, swp::nomove | swp::nosize);
    w = find(window);
    // Only a visible, enabled top-level window becomes active. A child or a disabled window just
    // changes its place in the z-order.
    if (w && is_top_level(*w) && IsWindowVisible(window) && !(w->style & ws::disabled))
        SetActiveWindow(window);
    return true;
}

bool WindowManager::ShowWindow(std::uint16_t window, int command)
{
    settle();
    Window* w = find(window);
    if (!w || window == m_desktop)
        return false;
    // This is the window's own bit, not IsWindowVisible: a shown child in a hidden parent counts
    // as visible. It is also the return value, so false does not tell failure from a window that
    // was hidden before.
    const bool was_visible = (w->style & ws::visible) != 0;
    const Rect old_screen = screen_rect(*w);
    if (command == sw::hide) {
        if (!was_visible)
            return false;
        w->style &= ~ws::visible;
        SendMessage(window, wm::showwindow, 0, 0);
        if (Window* again = find(window); again && is_top_level(*again))
            redraw_screen(old_screen);
        else if (again)
            InvalidateRect(again->parent, nullptr, true);
        // The active window is cleared here without picking another one.
        if (m_active == window)
            m_active = 0;
        return was_visible;
    }
    Rect target = w->rect;
    std::uint32_t state = w->style & ~(ws::minimize | ws::maximize);
    // The normal place is saved only when the window is neither minimized nor maximized. Going
    // from maximized to minimized therefore keeps the place that a later restore goes back to.
    if (!(w->style & (ws::minimize | ws::maximize)))
        w->restored = w->rect;
    if (command == sw::showminimized) {
        state |= ws::minimize;
        // On a 480 line screen the top edge lands at 440. The window keeps its restored left edge
        // and becomes 160 wide.
        target = {w->restored.left, m_screen.height() - 40, w->restored.left + 160,
            m_screen.height() - 40 + metrics::caption + 2};
    } else if (command == sw::showmaximized && is_top_level(*w)) {
        state |= ws::maximize;
        int f = (w->style & ws::thickframe) ? metrics::thick_frame : metrics::border;
        // The window is larger than the screen by its frame on each side, which pushes the frame
        // out of sight. With a frame of 4 on a 640 by 480 screen the target is {-4, -4, 644, 484}.
        target = {-f, -f, m_screen.width() + f, m_screen.height() + f};
    } else if ((command == sw::shownormal || command == sw::restore)
        && (w->style & (ws::minimize | ws::maximize))) {
        target = w->restored;
    }
    // The state bits must be in place before SetWindowPos, which reads them for the client area
    // and for the kind in WM_SIZE.
    w->style = state | ws::visible;
    if (!was_visible)
        SendMessage(window, wm::showwindow, 1, 0);
    w = find(window);
    if (!w)
        return was_visible;
    // A top-level window also comes to the top of the z-order, while a child keeps its place. The
    // showwindow flag forces a redraw even when the rectangle stays the same.
    SetWindowPos(window, 0, target.left, target.top, target.width(), target.height(),
        swp::showwindow | (is_top_level(*w) ? 0 : swp::nozorder));
    w = find(window);
    if (w && !was_visible && w->erase) {
        // A window that appears has its background erased at once.
        w->erase = false;
        SendMessage(window, wm::erasebkgnd, GetDC(window), 0);
        w = find(window);
    }
    // Showing a top-level window activates it, unless it is disabled or is being minimized.
    if (w && is_top_level(*w) && command != sw::showminimized && !(w->style & ws::disabled))
        SetActiveWindow(window);
    if (w && !was_visible && !is_top_level(*w))
        InvalidateRect(window, nullptr, true);
    return was_visible;
}

bool WindowManager::EnableWindow(std::uint16_t window, bool enable)
{
    Window* w = find(window);
    if (!w)
        return false;
    const bool was_disabled = (w->style & ws::disabled) != 0;
    if (enable)
        w->style &= ~ws::disabled;
    else
        w->style |= ws::disabled;
    // Comparing the old disabled state with the wanted enabled state detects a change: a disabled
    // window being enabled gives true == true, an enabled one being disabled false == false.
    // Without a change no message is sent and nothing is redrawn.
    if (was_disabled == enable) {
        SendMessage(window, wm::enable, enable ? 1 : 0, 0);
        // A disabled window must not keep the keyboard focus.
        if (!enable && m_focus == window)
            SetFocus(0);
        InvalidateRect(window, nullptr, true);
    }
    return was_disabled;
}

// Looks at the window's own bit only, so a child of a disabled parent can still count as enabled.
// An unknown handle gives false.
bool WindowManager::IsWindowEnabled(std::uint16_t window) const
{
    const Window* w = find(window);
    return w && !(w->style & ws::disabled);
}

bool WindowManager::GetWindowRect(std::uint16_t window, Rect& rect) const
{
    const Window* w = find(window);
    if (!w)
        return false;
    rect = screen_rect(*w);
    return true;
}

bool WindowManager::GetClientRect(std::uint16_t window, Rect& rect) const
{
    const Window* w = find(window);
    if (!w)
        return false;
    Rect c = client_area_in_window(*w);
    rect = {0, 0, c.width(), c.height()};
    return true;
}

// The exact reverse of ScreenToClient. With the client corner at 104, 74 on the screen, client
// point 10, 5 becomes 114, 79.
bool WindowManager::ClientToScreen(std::uint16_t window, Point& point) const
{
    const Window* w = find(window);
    if (!w)
        return false;
    Rect sr = screen_rect(*w);
    Rect c = client_area_in_window(*w);
    point.x += sr.left + c.left;
    point.y += sr.top + c.top;
    return true;
}

bool WindowManager::ScreenToClient(std::uint16_t window, Point& point) const
{
    const Window* w = find(window);
    if (!w)
        return false;
    Rect sr = screen_rect(*w);
    Rect c = client_area_in_window(*w);
    point.x -= sr.left + c.left;
    point.y -= sr.top + c.top;
    return true;
}

// Finds the frontmost window under the point, trying children before the window that holds them.
// The sibling list is taken by value because handlers of the hit test messages may change the
// z-order during the walk. hit is written only when a window is found.
std::uint16_t WindowManager::window_at(std::vector<std::uint16_t> siblings, Point p, int& hit)
{
    for (std::uint16_t c : siblings) {
        const Window* w = find(c);
        if (!w || !IsWindowVisible(c) || !screen_rect(*w).contains(p))
            continue;
        // Over the client area a child of the window may be what the mouse is on.
        if (!(w->style & ws::minimize)) {
            const Rect sr = screen_rect(*w);
            if (client_area_in_window(*w).offset(sr.left, sr.top).contains(p)) {
                if (const std::uint16_t inner = window_at(children(c), p, hit))
                    return inner;
            }
        }
        // The search among the children sends messages too, and one of their handlers may have
        // destroyed this window.
        if (!find(c))
            continue;
        // A window that answers HTTRANSPARENT (a group box, a static text or frame) lets
        // the mouse through to the next window below it.
        const std::int32_t answer = static_cast<std::int16_t>(SendMessage(c, wm::nchittest, 0, make_lparam(p.x, p.y)));
        if (answer == ht::transparent)
            continue;
        hit = answer;
        return c;
    }
    return 0;
}

std::uint16_t WindowManager::WindowFromPoint(Point p)
{
    int hit = 0;
    const std::uint16_t w = window_at(m_top_order, p, hit);
    // The desktop is not in m_top_order, so it is the answer when no other window takes the point.
    return w ? w : m_desktop;
}

// Works from the inside out: client area, scroll bars, caption with its buttons, menu, and the
// border for whatever is left.
int WindowManager::hit_test(std::uint16_t window, Point p) const
{
    const Window* w = find(window);
    if (!w)
        return ht::nowhere;
    Rect sr = screen_rect(*w);
    if (!sr.contains(p))
        return ht::nowhere;
    Rect c = client_area_in_window(*w).offset(sr.left, sr.top);
    if (c.contains(p))
        return ht::client;
    for (int bar : {sb::vert, sb::horz})
        if (scroll_bar_rect(*w, bar).offset(sr.left, sr.top).contains(p))
            return bar == sb::vert ? ht::vscroll : ht::hscroll;
    if (!is_top_level(*w))
        return ht::border;
    // The left edge of the client area is moved in by the frame alone, so the difference is the
    // frame's thickness.
    const int frame = c.left - sr.left;
    const bool has_caption = !(w->style & ws::popup) || (w->style & ws::caption) == ws::caption;
    const int caption_top = sr.top + frame;
    if (has_caption && p.y >= caption_top && p.y < caption_top + metrics::caption) {
        const int size = metrics::caption;
        if ((w->style & ws::sysmenu) && p.x < sr.left + frame + size)
            return ht::sysmenu;
        int right = sr.right - frame;
        // Buttons are measured from the right, and each one present moves the limit for the next.
        // With right at 300 and a size of 18, the maximize box starts at 282 and the minimize box
        // at 264. Without a maximize box the minimize box starts at 282.
        if (w->style & ws::maximizebox) {
            if (p.x >= right - size)
                return ht::maxbutton;
            right -= size;
        }
        if ((w->style & ws::minimizebox) && p.x >= right - size)
            return ht::minbutton;
        return ht::caption;
    }
    // The menu is the strip directly above the client area, with the same height that
    // client_area_in_window takes off for it.
    if (w->menu && p.y >= c.top - metrics::menu - 1 && p.y < c.top)
        return ht::menu;
    return ht::border;
}

// Tells which edges a drag at this point would move, as a combination of bits; 0 means none. The
// point is not checked against the window's bounds, so the answer has meaning only for a point on
// the window.
unsigned WindowManager::frame_edges_at(std::uint16_t window, Point p) const
{
    const Window* w = find(window);
    if (!w || !is_top_level(*w) || !(w->style & ws::thickframe) || (w->style & (ws::maximize | ws::minimize)))
        return 0;
    const Rect sr = screen_rect(*w);
    const Rect c = client_area_in_window(*w).offset(sr.left, sr.top);
    const int frame = c.left - sr.left;
    // Corners reach further along the frame than it is thick, which makes them easier to catch.
    // With a frame of 4 and a caption of 18, corner is 22: a point 10 from the left in the top
    // frame gives left and top, one 100 from the left gives top alone.
    const int corner = frame + metrics::caption;
    unsigned edges = 0;
    if (p.x < sr.left + frame || (p.x < sr.left + corner && (p.y < sr.top + frame || p.y >= sr.bottom - frame)))
        edges |= size_edge::left;
    if (p.x >= sr.right - frame || (p.x >= sr.right - corner && (p.y < sr.top + frame || p.y >= sr.bottom - frame)))
        edges |= size_edge::right;
    if (p.y < sr.top + frame || (p.y < sr.top + corner && (p.x < sr.left + frame || p.x >= sr.right - frame)))
        edges |= size_edge::top;
    if (p.y >= sr.bottom - frame || (p.y >= sr.bottom - corner && (p.x < sr.left + frame || p.x >= sr.right - frame)))
        edges |= size_edge::bottom;
    return edges;
}

} // namespace zorv
