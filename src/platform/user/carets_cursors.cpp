// Carets and cursors.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

bool WindowManager::CreateCaret(std::uint16_t window, int width, int height)
{
    if (!find(window))
        return false;
    // Replaces any earlier caret. The new one starts hidden, so it takes one ShowCaret to make it
    // appear; sizes below 1 become 1.
    m_caret = Caret{window, std::max(width, 1), std::max(height, 1), {}, 1};
    return true;
}

bool WindowManager::SetCaretPos(int x, int y)
{
    if (!m_caret.window)
        return false;
    m_caret.pos = {x, y};
    return true;
}

bool WindowManager::ShowCaret(std::uint16_t window)
{
    // Window 0 stands for whichever window has the caret; another window's handle is refused.
    if (!m_caret.window || (window && window != m_caret.window))
        return false;
    // Hides add up but shows do not: three HideCaret calls need three ShowCaret calls, while extra
    // shows are not saved up.
    if (m_caret.hide_count > 0)
        --m_caret.hide_count;
    return true;
}

bool WindowManager::HideCaret(std::uint16_t window)
{
    if (!m_caret.window || (window && window != m_caret.window))
        return false;
    ++m_caret.hide_count;
    return true;
}

bool WindowManager::DestroyCaret()
{
    const bool had = m_caret.window != 0;
    m_caret = Caret{};
    return had;
}

std::optional<Rect> WindowManager::caret_rect() const
{
    if (!m_caret.window || m_caret.hide_count > 0 || !IsWindowVisible(m_caret.window))
        return std::nullopt;
    Point p = m_caret.pos;
    // The position is kept in client coordinates and converted on each call, so the caret follows
    // a moved window.
    ClientToScreen(m_caret.window, p);
    return Rect{p.x, p.y, p.x + m_caret.width, p.y + m_caret.height};
}

std::uint16_t WindowManager::LoadCursor(std::uint16_t id)
{
    // Predefined cursors are their own handles.
    if ((id >= 32512 && id <= 32516) || (id >= 32640 && id <= 32645) || id == 32650)
        return id;
    return 0;
}

std::uint16_t WindowManager::SetCursor(std::uint16_t cursor) { return std::exchange(m_cursor, cursor); }

int WindowManager::ShowCursor(bool show)
{
    // The count is not clamped: from 0, two hides give -2 and need two shows to undo.
    m_cursor_count += show ? 1 : -1;
    return m_cursor_count;
}

} // namespace zorv
