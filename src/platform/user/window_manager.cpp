// The window manager: its handle table, the window classes, and the tree of windows with
// their creation and destruction.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include "platform/kernel/global_memory.h"
#include "platform/kernel/oem_codepage.h"
#include "platform/user/clipboard.h"
#include "platform/user/controls/control.h"
#include "platform/user/dialogs/dialog_manager.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

WindowManager::WindowManager(int screen_width, int screen_height)
    : m_screen(Bitmap::deferred(screen_width, screen_height, 0x008080))
    , m_gdi(*this)
{
    WindowClass desktop;
    desktop.name = "#32769";
    // The procedure captures this, so the manager has to stay at the same address for as long as
    // the class is in use.
    desktop.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return DefWindowProc(w, m, wp, lp);
    };
    RegisterClass(desktop);
    // The desktop takes a handle like any other window but is not entered in m_top_order, so walks
    // over the top-level windows do not meet it.
    m_desktop = new_handle();
    Window d;
    d.handle = m_desktop;
    d.rect = m_screen.bounds();
    d.style = ws::visible | ws::popup;
    m_windows[m_desktop - window_handle_base] = d;
    m_cursor = LoadCursor(32512);
    RegisterStandardControls(*this);
    RegisterDialogClass(*this);
}

WindowManager::~WindowManager() = default;

// Searches from the slot after the last one given out and wraps around, so a freed handle is not
// reused at once. The slot stays empty until the caller stores a window in it. Returns 0 when the
// table is full.
std::uint16_t WindowManager::new_handle()
{
    for (std::size_t n = 0; n < max_windows; ++n) {
        std::size_t slot = (m_next_handle_slot + n) % max_windows;
        // Growing the table may move its entries, so a pointer from find should not be kept across
        // this call.
        if (slot >= m_windows.size())
            m_windows.resize(slot + 1);
        if (!m_windows[slot]) {
            m_next_handle_slot = static_cast<std::uint16_t>((slot + 1) % max_windows);
            return static_cast<std::uint16_t>(window_handle_base + slot);
        }
    }
    return 0;
}

// Gives null for a handle outside the table and for an empty slot. The pointer is good only while
// the window lives, so callers look it up again after sending messages.
Window* WindowManager::find(std::uint16_t window)
{
    if (window < window_handle_base || static_cast<std::size_t>(window - window_handle_base) >= m_windows.size())
        return nullptr;
    auto& slot = m_windows[window - window_handle_base];
    return slot ? &*slot : nullptr;
}

const Window* WindowManager::find(std::uint16_t window) const
{
    // Casting const away is sound here because the other overload changes nothing.
    return const_cast<WindowManager*>(this)->find(window);
}

// ---------------------------------------------------------------------------------------
// Classes

bool WindowManager::RegisterClass(const WindowClass& window_class)
{
    // Names are matched without regard to case, so a name differing only in case is refused as a
    // duplicate.
    if (window_class.name.empty() || find_class(window_class.name))
        return false;
    // Windows refer to their class by index, which stays valid when a class is appended. A pointer
    // from find_class may not.
    m_classes.push_back(window_class);
    return true;
}

const WindowClass* WindowManager::find_class(std::string_view name) const
{
    for (const WindowClass& c : m_classes)
        if (iequal(c.name, name))
            return &c;
    return nullptr;
}

bool WindowManager::GetClassName(std::uint16_t window, std::string& name) const
{
    const Window* w = find(window);
    if (!w)
        return false;
    name = m_classes[w->window_class].name;
    return true;
}

std::uint16_t WindowManager::SetClassWord(std::uint16_t window, int index, std::uint16_t value)
{
    Window* w = find(window);
    if (!w)
        return 0;
    // The class is shared, so the new value applies to all its windows. The old value is returned,
    // and 0 for an index that is not handled.
    WindowClass& c = m_classes[w->window_class];
    constexpr int gcw_hcursor = -12, gcw_hicon = -14, gcw_hbrbackground = -10;
    switch (index) {
    case gcw_hcursor: return std::exchange(c.cursor, value);
    case gcw_hicon: return std::exchange(c.icon, value);
    case gcw_hbrbackground: return std::exchange(c.background, value);
    default: return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Windows

std::uint16_t WindowManager::CreateWindow(std::string_view class_name, std::string_view title,
    std::uint32_t style, int x, int y, int width, int height, std::uint16_t parent,
    std::uint16_t menu_or_id)
{
    settle();
    const WindowClass* c = find_class(class_name);
    if (!c)
        return 0;
    if ((style & ws::child) && !find(parent))
        return 0;
    std::uint16_t handle = new_handle();
    if (handle == 0)
        return 0;
    Window w;
    w.handle = handle;
    w.window_class = static_cast<std::size_t>(c - m_classes.data());
    w.text = std::string(title);
    // The visible bit is held back until the end, so that ShowWindow finds a hidden window and
    // goes through its messages for a first appearance.
    w.style = style & ~ws::visible;
    w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.restored = w.rect;
    w.extra.assign(static_cast<std::size_t>(std::max(c->window_bytes, 0)), 0);
    // A window made with its own scroll bars starts with their classic range.
    if (style & ws::vscroll)
        w.vscroll.maximum = 100;
    if (style & ws::hscroll)
        w.hscroll.maximum = 100;
    if (style & ws::child) {
        w.parent = parent;
        w.id = menu_or_id;
        // A control made on a dialog of the sculpted look takes the look too.
        if (const Window* p = find(parent); p && p->dialog && p->sculpted)
            w.sculpted = true;
    } else {
        // For a window that is not a child, the parent argument names its owner and the last
        // argument its menu. Handles that name neither become 0.
        w.owner = find(parent) ? parent : 0;
        w.menu = IsMenu(menu_or_id) ? menu_or_id : 0;
    }
    // Stored before the creation messages, because their handlers reach the window through its
    // handle.
    m_windows[handle - window_handle_base] = w;
    // A new child goes below its siblings, a new top-level window above all others.
    if (style & ws::child)
        find(parent)->z_children.push_back(handle);
    else
        m_top_order.insert(m_top_order.begin(), handle);
    // The class pointer is last used here, before messages whose handlers may register classes and
    // so invalidate it.
    if (c->style & cs_owndc)
        find(handle)->dc = m_gdi.window_dc(handle, false);
    // An answer of -1 to either message refuses the window. A handler may also destroy it, so the
    // handle is checked before each further use.
    if (SendMessage(handle, wm::nccreate, 0, 0) == -1 || !find(handle)
        || SendMessage(handle, wm::create, 0, 0) == -1) {
        if (find(handle))
            DestroyWindow(handle);
        return 0;
    }
    if (!find(handle))
        return 0;
    if (style & ws::visible)
        ShowWindow(handle, sw::show);
    return handle;
}

// Returns a copy from front to back, which lets callers send messages or destroy windows while
// they walk it. Both 0 and the desktop stand for the top-level windows.
std::vector<std::uint16_t> WindowManager::children(std::uint16_t parent) const
{
    if (parent == 0 || parent == m_desktop)
        return m_top_order;
    std::vector<std::uint16_t> out;
    if (const Window* p = find(parent))
        for (std::uint16_t c : p->z_children)
            if (const Window* w = find(c); w && (w->style & ws::child))
                out.push_back(c);
    return out;
}

// Gives the stored list itself, for changing the order. Null means that the parent no longer
// exists.
std::vector<std::uint16_t>* WindowManager::sibling_order(const Window& w)
{
    if (w.parent == 0)
        return &m_top_order;
    Window* p = find(w.parent);
    return p ? &p->z_children : nullptr;
}

// Looks at direct children only. If several share the id, the frontmost one is returned.
std::uint16_t WindowManager::child_with_id(std::uint16_t parent, std::uint16_t id) const
{
    for (std::uint16_t c : children(parent))
        if (const Window* w = find(c); w && w->id == id)
            return c;
    return 0;
}

std::uint16_t WindowManager::GetParent(std::uint16_t window) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    return (w->style & ws::child) ? w->parent : w->owner;
}

std::uint16_t WindowManager::GetNextWindow(std::uint16_t window, bool previous) const
{
    return GetWindow(window, previous ? gw::hwndprev : gw::hwndnext);
}

std::uint16_t WindowManager::GetWindow(std::uint16_t window, unsigned relation) const
{
    const Window* w = find(window);
    if (!w)
        return 0;
    if (relation == gw::owner)
        return is_top_level(*w) ? w->owner : 0;
    if (relation == gw::child) {
        const auto below = children(window);
        return below.empty() ? 0 : below.front();
    }
    // The desktop is in no sibling list, so it is its own first and last window and has no
    // neighbours.
    if (window == m_desktop)
        return relation == gw::hwndfirst || relation == gw::hwndlast ? window : 0;
    const auto siblings = children(w->parent);
    const auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end())
        return 0;
    // Next means further back. In the order A, B, C the window after A is B, and there is none
    // before A.
    switch (relation) {
    case gw::hwndfirst: return siblings.front();
    case gw::hwndlast: return siblings.back();
    case gw::hwndnext: return it + 1 == siblings.end() ? 0 : *(it + 1);
    case gw::hwndprev: return it == siblings.begin() ? 0 : *(it - 1);
    default: return 0;
    }
}

// Destroys children first, then owned top-level windows, then the window itself. Both loops walk
// copies and check each handle, since destroying one window can take others with it.
void WindowManager::destroy_recursive(std::uint16_t window)
{
    for (std::uint16_t c : children(window))
        if (find(c))
            destroy_recursive(c);
    for (std::uint16_t t : std::vector<std::uint16_t>(m_top_order))
        if (const Window* o = find(t); o && o->owner == window)
            destroy_recursive(t);
    Window* w = find(window);
    // The mark stops a second teardown when a handler destroys the same window again during its
    // own destroy messages.
    if (!w || w->destroying)
        return;
    w->destroying = true;
    SendMessage(window, wm::destroy, 0, 0);
    SendMessage(window, wm::ncdestroy, 0, 0);
    w = find(window);
    if (!w)
        return;
    if (w->dc)
        m_gdi.DeleteDC(w->dc);
    if (w->menu && !(w->style & ws::child))
        DestroyMenu(w->menu);
    if (m_focus == window)
        m_focus = 0;
    if (m_capture == window)
        m_capture = 0;
    if (m_caret.window == window)
        m_caret = Caret{};
    if (std::vector<std::uint16_t>* order = sibling_order(*w))
        std::erase(*order, window);
    // Handles are reused, so messages left in the queue could otherwise reach a later window with
    // the same number.
    std::erase_if(m_queue, [window](const Message& m) { return m.window == window; });
    // The slot is emptied last, because the steps above still read the window through w.
    m_windows[window - window_handle_base].reset();
}

void WindowManager::settle()
{
    paint_held_frames(nullptr);
    settle_drawing();
}

void WindowManager::settle_drawing()
{
    // The hook may call functions that settle again. The flag turns such nested calls into no-ops
    // and so prevents endless recursion.
    if (!before_drawing || m_settling)
        return;
    m_settling = true;
    before_drawing();
    m_settling = false;
}

bool WindowManager::DestroyWindow(std::uint16_t window)
{
    settle();
    Window* w = find(window);
    if (!w || window == m_desktop || w->destroying)
        return false;
    // Copied now, because w is no longer valid once the window is destroyed.
    const bool top = is_top_level(*w);
    const bool was_visible = IsWindowVisible(window);
    Rect area = screen_rect(*w);
    const std::uint16_t parent = w->parent;
    const std::uint16_t owner = w->owner;
    destroy_recursive(window);
    // The active window may also have gone as a child or owned window of this one. Its successor
    // is the owner if that still exists, otherwise the frontmost visible top-level window, and it
    // is activated only when a top-level window was destroyed.
    if (m_active == window || !find(m_active)) {
        m_active = 0;
        std::uint16_t next = owner && find(owner) ? owner : 0;
        if (!next)
            for (std::uint16_t t : m_top_order)
                if (IsWindowVisible(t)) {
                    next = t;
                    break;
                }
        if (next && top)
            SetActiveWindow(next);
    }
    if (was_visible) {
        if (top)
            redraw_screen(area);
        else if (find(parent))
            InvalidateRect(parent, nullptr, true);
    }
    return true;
}

} // namespace zorv
