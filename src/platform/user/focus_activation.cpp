// Focus, activation and mouse capture.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <utility>
#include <vector>

namespace zorv {

using namespace window_internal;

// Moves the keyboard focus, the active top-level window and the mouse capture, and tells the
// windows concerned. Focus and activation call each other: focusing a control activates its
// top-level window, and activating a window pulls the focus into it. Both store the new state
// before sending messages, so handlers see it and may change it again.
std::uint16_t WindowManager::top_level_of(std::uint16_t window) const
{
    const Window* w = find(window);
    while (w && (w->style & ws::child))
        w = find(w->parent);
    return w ? w->handle : 0;
}

std::uint16_t WindowManager::SetFocus(std::uint16_t window)
{
    const std::uint16_t old = m_focus;
    if (window != 0 && !find(window))
        return 0;
    if (window == old)
        return old;
    if (window && top_level_of(window) != m_active)
        SetActiveWindow(top_level_of(window));
    m_focus = window;
    if (old && find(old))
        SendMessage(old, wm::killfocus, window, 0);
    // The old window may have moved the focus or destroyed this one while handling WM_KILLFOCUS;
    // then the message is dropped.
    if (window && find(window) && m_focus == window)
        SendMessage(window, wm::setfocus, old, 0);
    return old;
}

std::uint16_t WindowManager::SetActiveWindow(std::uint16_t window)
{
    // Only raising a window changes where held-back frames are seen; the captions that
    // change colour are asked for again below.
    bool may_raise = m_top_order.empty() || m_top_order.front() != window;
    // Windows owned by the new one count too, even if it is already in front.
    for (std::uint16_t t : m_top_order)
        may_raise = may_raise || owned_by(t, window);
    if (may_raise)
        settle();
    else
        settle_drawing();
    Window* w = find(window);
    const std::uint16_t old = m_active;
    if (!w || !is_top_level(*w) || window == m_desktop)
        return old;
    if (window == old)
        return old;
    m_active = window;
    if (old && find(old)) {
        SendMessage(old, wm::ncactivate, 0, 0);
        SendMessage(old, wm::activate, 0, window);
        draw_frame(old);
    }
    const std::vector<std::uint16_t> before = m_top_order;
    move_to_top(window);
    const bool raised = m_top_order != before;
    // Raising uncovers pixels that were hidden, so the window and its visible owned windows are
    // redrawn on the screen.
    if (raised)
        for (std::uint16_t t : std::vector<std::uint16_t>(m_top_order))
            if (const Window* r = find(t); r && (t == window || (owned_by(t, window) && IsWindowVisible(t))))
                redraw_screen(screen_rect(*r));
    if (find(window)) {
        SendMessage(window, wm::ncactivate, 1, 0);
        SendMessage(window, wm::activate, 1, old);
        draw_frame(window);
        // A handler of WM_ACTIVATE, such as a dialog's, may already have placed the focus inside;
        // it is not overridden.
        if (top_level_of(m_focus) != window)
            SetFocus(window);
    }
    return old;
}

std::uint16_t WindowManager::SetCapture(std::uint16_t window)
{
    // An unknown handle releases the capture. The previous holder is returned.
    return std::exchange(m_capture, find(window) ? window : 0);
}

void WindowManager::ReleaseCapture() { m_capture = 0; }

} // namespace zorv
