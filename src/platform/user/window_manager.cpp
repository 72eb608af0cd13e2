#include "platform/user/window_manager.h"

#include "platform/kernel/codepage.h"

#include <algorithm>
#include <utility>
#include <cctype>

namespace zorv {

namespace {

constexpr std::uint16_t window_handle_base = 0x1000;
constexpr std::size_t max_windows = 0x3000;

bool iequal(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (std::toupper(static_cast<unsigned char>(a[i])) != std::toupper(static_cast<unsigned char>(b[i])))
            return false;
    return true;
}

std::int32_t make_lparam(int low, int high)
{
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(static_cast<std::uint16_t>(high)) << 16)
        | static_cast<std::uint16_t>(low));
}

bool is_top_level(const Window& w) { return !(w.style & ws::child); }

} // namespace

WindowManager::WindowManager(int screen_width, int screen_height)
    : m_screen(screen_width, screen_height, 0x008080)
    , m_gdi(*this)
{
    WindowClass desktop;
    desktop.name = "#32769";
    desktop.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return DefWindowProc(w, m, wp, lp);
    };
    RegisterClass(desktop);
    m_desktop = new_handle();
    Window d;
    d.handle = m_desktop;
    d.rect = m_screen.bounds();
    d.style = ws::visible | ws::popup;
    m_windows[m_desktop - window_handle_base] = d;
    m_cursor = LoadCursor(32512);
}

WindowManager::~WindowManager() = default;

std::uint16_t WindowManager::new_handle()
{
    for (std::size_t n = 0; n < max_windows; ++n) {
        std::size_t slot = (m_next_handle_slot + n) % max_windows;
        if (slot >= m_windows.size())
            m_windows.resize(slot + 1);
        if (!m_windows[slot]) {
            m_next_handle_slot = static_cast<std::uint16_t>((slot + 1) % max_windows);
            return static_cast<std::uint16_t>(window_handle_base + slot);
        }
    }
    return 0;
}

Window* WindowManager::find(std::uint16_t window)
{
    if (window < window_handle_base || static_cast<std::size_t>(window - window_handle_base) >= m_windows.size())
        return nullptr;
    auto& slot = m_windows[window - window_handle_base];
    return slot ? &*slot : nullptr;
}

const Window* WindowManager::find(std::uint16_t window) const
{
    return const_cast<WindowManager*>(this)->find(window);
}

// ---------------------------------------------------------------------------------------
// Classes

bool WindowManager::RegisterClass(const WindowClass& window_class)
{
    if (window_class.name.empty() || find_class(window_class.name))
        return false;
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
    w.style = style & ~ws::visible;
    w.rect = {x, y, x + std::max(width, 0), y + std::max(height, 0)};
    w.restored = w.rect;
    if (style & ws::child) {
        w.parent = parent;
        w.id = menu_or_id;
    } else {
        w.owner = find(parent) ? parent : 0;
        w.menu = IsMenu(menu_or_id) ? menu_or_id : 0;
    }
    m_windows[handle - window_handle_base] = w;
    if (style & ws::child) {
        // Children are kept in creation order below their parent; the order is the Z order.
    } else {
        m_top_order.insert(m_top_order.begin(), handle);
    }
    if (c->style & cs_owndc)
        find(handle)->dc = m_gdi.window_dc(handle, false);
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

std::vector<std::uint16_t> WindowManager::children(std::uint16_t parent) const
{
    if (parent == 0 || parent == m_desktop)
        return m_top_order;
    std::vector<std::uint16_t> out;
    // Later children lie below earlier ones? No: the first child created is on top, as the
    // classic manager inserts new children at the bottom of the Z order.
    for (const auto& slot : m_windows)
        if (slot && slot->parent == parent && (slot->style & ws::child))
            out.push_back(slot->handle);
    return out;
}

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
    const Window* w = find(window);
    if (!w)
        return 0;
    auto siblings = children((w->style & ws::child) ? w->parent : 0);
    auto it = std::find(siblings.begin(), siblings.end(), window);
    if (it == siblings.end())
        return 0;
    if (previous)
        return it == siblings.begin() ? 0 : *(it - 1);
    return it + 1 == siblings.end() ? 0 : *(it + 1);
}

void WindowManager::destroy_recursive(std::uint16_t window)
{
    for (std::uint16_t c : children(window))
        if (find(c))
            destroy_recursive(c);
    for (const auto& slot : m_windows)
        if (slot && !(slot->style & ws::child) && slot->owner == window)
            destroy_recursive(slot->handle);
    Window* w = find(window);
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
    std::erase(m_top_order, window);
    std::erase_if(m_queue, [window](const Message& m) { return m.window == window; });
    m_windows[window - window_handle_base].reset();
}

void WindowManager::settle()
{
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
    const bool top = is_top_level(*w);
    const bool was_visible = IsWindowVisible(window);
    Rect area = screen_rect(*w);
    const std::uint16_t parent = w->parent;
    const std::uint16_t owner = w->owner;
    destroy_recursive(window);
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

Rect WindowManager::client_area_in_window(const Window& w) const
{
    Rect c{0, 0, w.rect.width(), w.rect.height()};
    if (w.style & ws::minimize)
        return {0, 0, 0, 0};
    int frame = 0;
    const bool top = is_top_level(w);
    const bool overlapped = top && !(w.style & ws::popup);
    const bool has_caption = overlapped || (w.style & ws::caption) == ws::caption;
    if (w.style & ws::thickframe)
        frame = metrics::thick_frame;
    else if ((w.style & ws::dlgframe) && !((w.style & ws::caption) == ws::caption))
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
    if (c.right < c.left)
        c.right = c.left;
    if (c.bottom < c.top)
        c.bottom = c.top;
    return c;
}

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
    while (child->style & ws::child) {
        const Window* p = find(child->parent);
        if (!p)
            return {};
        Rect ps = screen_rect(*p);
        region.intersect(client_area_in_window(*p).offset(ps.left, ps.top));
        child = p;
    }
    // Remove top-level windows above the top-level window this one belongs to.
    const std::uint16_t top = child->handle;
    for (std::uint16_t t : m_top_order) {
        if (t == top)
            break;
        if (const Window* above = find(t); above && IsWindowVisible(t))
            region.subtract(screen_rect(*above));
    }
    // Clip siblings above and children where the styles ask for it.
    if (w.style & ws::clipchildren)
        for (std::uint16_t c : children(w.handle))
            if (const Window* cw = find(c); cw && IsWindowVisible(c))
                region.subtract(screen_rect(*cw));
    return region;
}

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
    visible = window == m_desktop ? Region(m_screen.bounds()) : visible_region(*w, whole);
    return true;
}

bool WindowManager::SetWindowPos(std::uint16_t window, std::uint16_t, int x, int y, int width,
    int height, unsigned flags)
{
    settle();
    Window* w = find(window);
    if (!w || window == m_desktop)
        return false;
    const Rect old_screen = screen_rect(*w);
    const bool was_visible = IsWindowVisible(window);
    Rect r = w->rect;
    if (!(flags & swp::nomove))
        r = r.offset(x - r.left, y - r.top);
    if (!(flags & swp::nosize)) {
        r.right = r.left + std::max(width, 0);
        r.bottom = r.top + std::max(height, 0);
    }
    const bool moved = r.left != w->rect.left || r.top != w->rect.top;
    const bool sized = r.width() != w->rect.width() || r.height() != w->rect.height();
    w->rect = r;
    if (flags & swp::showwindow)
        w->style |= ws::visible;
    if (flags & swp::hidewindow)
        w->style &= ~ws::visible;
    if (!(flags & swp::nozorder) && is_top_level(*w))
        move_to_top(window);
    if (sized) {
        Rect c = client_area_in_window(*w);
        int kind = (w->style & ws::minimize) ? 1 : (w->style & ws::maximize) ? 2 : 0;
        SendMessage(window, wm::size, static_cast<std::uint16_t>(kind), make_lparam(c.width(), c.height()));
    }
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
    if (moved || sized || (flags & (swp::showwindow | swp::hidewindow)) || !(flags & swp::nozorder)) {
        const bool visible_now = IsWindowVisible(window);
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
    return SetWindowPos(window, 0, x, y, width, height, swp::nozorder);
}

void WindowManager::move_to_top(std::uint16_t window)
{
    auto it = std::find(m_top_order.begin(), m_top_order.end(), window);
    if (it == m_top_order.end() || it == m_top_order.begin())
        return;
    m_top_order.erase(it);
    m_top_order.insert(m_top_order.begin(), window);
}

bool WindowManager::ShowWindow(std::uint16_t window, int command)
{
    settle();
    Window* w = find(window);
    if (!w || window == m_desktop)
        return false;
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
        if (m_active == window)
            m_active = 0;
        return was_visible;
    }
    Rect target = w->rect;
    std::uint32_t state = w->style & ~(ws::minimize | ws::maximize);
    if (!(w->style & (ws::minimize | ws::maximize)))
        w->restored = w->rect;
    if (command == sw::showminimized) {
        state |= ws::minimize;
        target = {w->restored.left, m_screen.height() - 40, w->restored.left + 160,
            m_screen.height() - 40 + metrics::caption + 2};
    } else if (command == sw::showmaximized && is_top_level(*w)) {
        state |= ws::maximize;
        int f = (w->style & ws::thickframe) ? metrics::thick_frame : metrics::border;
        target = {-f, -f, m_screen.width() + f, m_screen.height() + f};
    } else if ((command == sw::shownormal || command == sw::restore)
        && (w->style & (ws::minimize | ws::maximize))) {
        target = w->restored;
    }
    w->style = state | ws::visible;
    if (!was_visible)
        SendMessage(window, wm::showwindow, 1, 0);
    w = find(window);
    if (!w)
        return was_visible;
    SetWindowPos(window, 0, target.left, target.top, target.width(), target.height(),
        swp::showwindow | (is_top_level(*w) ? 0 : swp::nozorder));
    w = find(window);
    if (w && !was_visible && w->erase) {
        // A window that appears has its background erased at once.
        w->erase = false;
        SendMessage(window, wm::erasebkgnd, GetDC(window), 0);
        w = find(window);
    }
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
    if (was_disabled == enable) {
        SendMessage(window, wm::enable, enable ? 1 : 0, 0);
        if (!enable && m_focus == window)
            SetFocus(0);
        InvalidateRect(window, nullptr, true);
    }
    return was_disabled;
}

bool WindowManager::IsWindowEnabled(std::uint16_t window) const
{
    const Window* w = find(window);
    return w && !(w->style & ws::disabled);
}

bool WindowManager::SetWindowText(std::uint16_t window, std::string_view text)
{
    Window* w = find(window);
    if (!w)
        return false;
    w->text = std::string(text.substr(0, 255));
    if (is_top_level(*w))
        draw_frame(window);
    else
        InvalidateRect(window, nullptr, true);
    return true;
}

std::string WindowManager::GetWindowText(std::uint16_t window) const
{
    const Window* w = find(window);
    return w ? w->text : std::string();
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

std::uint16_t WindowManager::WindowFromPoint(Point p) const
{
    for (std::uint16_t t : m_top_order) {
        const Window* w = find(t);
        if (!w || !IsWindowVisible(t) || !screen_rect(*w).contains(p))
            continue;
        // Descend into the child under the point, topmost first.
        std::uint16_t current = t;
        for (bool descended = true; descended;) {
            descended = false;
            for (std::uint16_t c : children(current)) {
                const Window* cw = find(c);
                if (cw && IsWindowVisible(c) && screen_rect(*cw).contains(p)) {
                    current = c;
                    descended = true;
                    break;
                }
            }
        }
        return current;
    }
    return m_desktop;
}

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
    if (!is_top_level(*w))
        return ht::border;
    const int frame = c.left - sr.left;
    const bool has_caption = !(w->style & ws::popup) || (w->style & ws::caption) == ws::caption;
    const int caption_top = sr.top + frame;
    if (has_caption && p.y >= caption_top && p.y < caption_top + metrics::caption) {
        const int size = metrics::caption;
        if ((w->style & ws::sysmenu) && p.x < sr.left + frame + size)
            return ht::sysmenu;
        int right = sr.right - frame;
        if (w->style & ws::maximizebox) {
            if (p.x >= right - size)
                return ht::maxbutton;
            right -= size;
        }
        if ((w->style & ws::minimizebox) && p.x >= right - size)
            return ht::minbutton;
        return ht::caption;
    }
    if (w->menu && p.y >= c.top - metrics::menu - 1 && p.y < c.top)
        return ht::menu;
    return ht::border;
}

unsigned WindowManager::frame_edges_at(std::uint16_t window, Point p) const
{
    const Window* w = find(window);
    if (!w || !is_top_level(*w) || !(w->style & ws::thickframe) || (w->style & (ws::maximize | ws::minimize)))
        return 0;
    const Rect sr = screen_rect(*w);
    const Rect c = client_area_in_window(*w).offset(sr.left, sr.top);
    const int frame = c.left - sr.left;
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

// ---------------------------------------------------------------------------------------
// Painting

bool WindowManager::InvalidateRect(std::uint16_t window, const Rect* rect, bool erase)
{
    Window* w = find(window);
    if (!w)
        return window == 0 ? (redraw_screen(m_screen.bounds()), true) : false;
    Rect c = client_area_in_window(*w);
    Rect client{0, 0, c.width(), c.height()};
    Rect r = rect ? rect->intersect(client) : client;
    w->update.add(r);
    w->erase = w->erase || erase;
    return true;
}

bool WindowManager::needs_paint() const
{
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
    const bool erase = w->erase;
    w->update = Region();
    w->erase = false;
    HideCaret(window);
    std::uint16_t dc = GetDC(window);
    if (erase)
        SendMessage(window, wm::erasebkgnd, dc, 0);
    return dc;
}

void WindowManager::EndPaint(std::uint16_t window) { ShowCaret(window); }

std::uint16_t WindowManager::GetDC(std::uint16_t window)
{
    Window* w = find(window);
    if (!w)
        return window == 0 ? m_gdi.window_dc(m_desktop, true) : 0;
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
    settle();
    Rect a = area.intersect(m_screen.bounds());
    if (a.empty())
        return;
    Region desktop(a);
    for (std::uint16_t t : m_top_order)
        if (const Window* w = find(t); w && IsWindowVisible(t))
            desktop.subtract(screen_rect(*w));
    for (const Rect& r : desktop.rects())
        m_screen.fill(r, m_desktop_pixel);
    for (auto it = m_top_order.rbegin(); it != m_top_order.rend(); ++it) {
        const Window* w = find(*it);
        if (!w || !IsWindowVisible(*it))
            continue;
        Rect sr = screen_rect(*w);
        if (sr.intersect(a).empty())
            continue;
        draw_frame(*it);
        Rect c = client_area_in_window(*w).offset(sr.left, sr.top);
        Rect part = c.intersect(a).offset(-c.left, -c.top);
        if (!part.empty()) {
            InvalidateRect(*it, &part, true);
            for (std::uint16_t child : children(*it))
                InvalidateRect(child, nullptr, true);
        }
    }
}

// ---------------------------------------------------------------------------------------
// Messages

std::int32_t WindowManager::CallWindowProc(std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    Window* w = find(window);
    if (!w)
        return 0;
    WindowProc proc = w->proc ? w->proc : m_classes[w->window_class].proc;
    if (!proc)
        return DefWindowProc(window, message, wparam, lparam);
    return proc(window, message, wparam, lparam);
}

std::int32_t WindowManager::SendMessage(std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    if (window == 0xFFFF) {
        for (std::uint16_t t : std::vector<std::uint16_t>(m_top_order))
            SendMessage(t, message, wparam, lparam);
        return 0;
    }
    return CallWindowProc(window, message, wparam, lparam);
}

bool WindowManager::PostMessage(std::uint16_t window, std::uint16_t message, std::uint16_t wparam,
    std::int32_t lparam)
{
    if (window == 0xFFFF) {
        for (std::uint16_t t : m_top_order)
            queue({t, message, wparam, lparam, m_cursor_pos});
        return true;
    }
    if (window != 0 && !find(window))
        return false;
    if (m_queue.size() >= 4096)
        return false;
    queue({window, message, wparam, lparam, m_cursor_pos});
    return true;
}

void WindowManager::PostQuitMessage(int exit_code)
{
    queue({0, wm::quit, static_cast<std::uint16_t>(exit_code), 0, m_cursor_pos});
}

bool WindowManager::PeekMessage(Message& message, bool remove)
{
    if (!m_queue.empty()) {
        message = m_queue.front();
        if (remove) {
            m_queue.pop_front();
            if (wm::is_keyboard(message.message))
                set_key_state(static_cast<std::uint8_t>(message.wparam),
                    message.message == wm::keydown || message.message == wm::syskeydown);
        }
        return true;
    }
    for (std::uint16_t t : m_top_order) {
        // Painting goes top-level window first, then its children.
        std::vector<std::uint16_t> order{t};
        for (std::size_t i = 0; i < order.size(); ++i)
            for (std::uint16_t c : children(order[i]))
                order.push_back(c);
        for (std::uint16_t h : order) {
            const Window* w = find(h);
            if (w && !w->update.empty() && IsWindowVisible(h)) {
                message = {h, wm::paint, 0, 0, m_cursor_pos};
                return true;
            }
        }
    }
    return false;
}

bool WindowManager::TranslateMessage(const Message& m)
{
    if (m.message != wm::keydown && m.message != wm::syskeydown)
        return false;
    const std::uint8_t key = static_cast<std::uint8_t>(m.wparam);
    const bool ctrl = GetKeyState(vk::control) < 0;
    int code = -1;
    switch (key) {
    case vk::return_: code = ctrl ? 10 : 13; break;
    case vk::back: code = ctrl ? 127 : 8; break;
    case vk::escape: code = 27; break;
    case vk::tab: code = 9; break;
    default:
        if (ctrl && key >= 'A' && key <= 'Z')
            code = key - 'A' + 1;
        break;
    }
    if (code < 0)
        return false;
    m_queue.push_front({m.window, m.message == wm::syskeydown ? wm::syschar : wm::char_,
        static_cast<std::uint16_t>(code), m.lparam, m.point});
    return true;
}

std::int32_t WindowManager::DispatchMessage(const Message& m)
{
    if (m.message == wm::paint && find(m.window) && find(m.window)->update.empty())
        return 0;
    if (m.window == 0)
        return 0;
    std::int32_t r = CallWindowProc(m.window, m.message, m.wparam, m.lparam);
    // A paint message that the window did not validate must not come back forever.
    if (m.message == wm::paint)
        if (Window* w = find(m.window)) {
            w->update = Region();
            w->erase = false;
        }
    return r;
}

std::int32_t WindowManager::DefWindowProc(std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    Window* w = find(window);
    if (!w)
        return 0;
    switch (message) {
    case wm::nccreate:
        return 1;
    case wm::paint: {
        Rect r;
        BeginPaint(window, r);
        EndPaint(window);
        return 0;
    }
    case wm::erasebkgnd: {
        std::uint16_t brush = m_classes[w->window_class].background;
        Rect c;
        GetClientRect(window, c);
        if (brush)
            m_gdi.FillRect(wparam, c, brush);
        return 1;
    }
    case wm::close:
        DestroyWindow(window);
        return 0;
    case wm::syscommand:
        switch (wparam & 0xFFF0) {
        case sc::close: SendMessage(window, wm::close, 0, 0); break;
        case sc::minimize: ShowWindow(window, sw::showminimized); break;
        case sc::maximize: ShowWindow(window, sw::showmaximized); break;
        case sc::restore: ShowWindow(window, sw::restore); break;
        case sc::move: track_move_size(top_level_of(window), 0); break;
        case sc::size: track_move_size(top_level_of(window), size_edge::right | size_edge::bottom); break;
        case sc::keymenu: {
            // With a letter: the bar item of that mnemonic opens; without: the first is marked;
            // with a blank: the system menu.
            const std::uint16_t top = top_level_of(window);
            if (lparam == ' ') {
                track_system_menu(top);
            } else if (lparam) {
                if (int i = menu_bar_item_for(top, static_cast<char>(lparam)); i >= 0)
                    track_menu_bar(top, i, true);
            } else if (const Window* tw = find(top); tw && menu_of(tw->menu)) {
                track_menu_bar(top, 0, false);
            }
            break;
        }
        default: break;
        }
        return 0;
    case wm::syskeydown:
        if (wparam == vk::f4 && (lparam & (1 << 29)))
            PostMessage(window, wm::syscommand, sc::close, 0);
        else if (wparam == vk::f10)
            PostMessage(window, wm::syscommand, sc::keymenu, 0);
        else if ((lparam & (1 << 29)) && ((wparam >= 'A' && wparam <= 'Z') || (wparam >= '0' && wparam <= '9')))
            PostMessage(window, wm::syscommand, sc::keymenu, wparam); // Alt and a mnemonic
        else if ((lparam & (1 << 29)) && wparam == vk::space)
            PostMessage(window, wm::syscommand, sc::keymenu, ' '); // Alt+Space: the system menu
        return 0;
    case wm::syskeyup:
        // Alt pressed and let go alone marks the menu bar.
        if (wparam == vk::menu && m_alt_alone)
            PostMessage(window, wm::syscommand, sc::keymenu, 0);
        return 0;
    case wm::nclbuttondown:
        if (wparam == ht::menu)
            track_menu_bar(top_level_of(window),
                menu_bar_item_at(top_level_of(window),
                    {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)}),
                true);
        else if (wparam == ht::sysmenu)
            track_system_menu(top_level_of(window));
        else if (wparam == ht::minbutton)
            PostMessage(window, wm::syscommand, sc::minimize, 0);
        else if (wparam == ht::maxbutton)
            PostMessage(window, wm::syscommand,
                (w->style & ws::maximize) ? sc::restore : sc::maximize, 0);
        else if (wparam == ht::caption) {
            // Dragging the caption moves the window.
            SetActiveWindow(top_level_of(window));
            if (!(w->style & ws::maximize))
                track_move_size(top_level_of(window), 0,
                    Point{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)});
        } else if (wparam == ht::border) {
            // Dragging the sizing frame sizes the window by the edges taken hold of.
            const std::uint16_t top = top_level_of(window);
            SetActiveWindow(top);
            const Point p{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
            if (const unsigned edges = frame_edges_at(top, p))
                track_move_size(top, edges, p);
        }
        return 0;
    case wm::nclbuttondblclk:
        if (wparam == ht::sysmenu)
            PostMessage(window, wm::syscommand, sc::close, 0);
        return 0;
    case wm::settext:
        return 0;
    default:
        return 0;
    }
}

// ---------------------------------------------------------------------------------------
// Focus and activation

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
    if (window && find(window) && m_focus == window)
        SendMessage(window, wm::setfocus, old, 0);
    return old;
}

std::uint16_t WindowManager::SetActiveWindow(std::uint16_t window)
{
    settle();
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
    const bool raised = !m_top_order.empty() && m_top_order.front() != window;
    move_to_top(window);
    if (raised && find(window))
        redraw_screen(screen_rect(*find(window)));
    if (find(window)) {
        SendMessage(window, wm::ncactivate, 1, 0);
        SendMessage(window, wm::activate, 1, old);
        draw_frame(window);
        if (top_level_of(m_focus) != window)
            SetFocus(window);
    }
    return old;
}

std::uint16_t WindowManager::SetCapture(std::uint16_t window)
{
    return std::exchange(m_capture, find(window) ? window : 0);
}

void WindowManager::ReleaseCapture() { m_capture = 0; }

// ---------------------------------------------------------------------------------------
// Carets and cursors

bool WindowManager::CreateCaret(std::uint16_t window, int width, int height)
{
    if (!find(window))
        return false;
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
    if (!m_caret.window || (window && window != m_caret.window))
        return false;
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
    m_cursor_count += show ? 1 : -1;
    return m_cursor_count;
}

// ---------------------------------------------------------------------------------------
// Keyboard state and input

std::int16_t WindowManager::GetKeyState(int vk) const
{
    if (vk < 0 || vk > 255)
        return 0;
    std::uint8_t s = m_keys[static_cast<std::size_t>(vk)];
    return static_cast<std::int16_t>(((s & 0x80) ? 0xFF80 : 0) | (s & 1));
}

void WindowManager::set_key_state(std::uint8_t vk, bool down)
{
    std::uint8_t& s = m_keys[vk];
    if (down && !(s & 0x80))
        s ^= 1;
    s = static_cast<std::uint8_t>((s & 1) | (down ? 0x80 : 0));
}

void WindowManager::release_held_input()
{
    if (m_held.empty() || !m_queue.empty())
        return;
    auto held = std::move(m_held);
    m_held.clear();
    for (auto& input : held)
        input();
}

void WindowManager::input_key(std::uint8_t key, bool down)
{
    if (!m_held.empty()) {
        m_held.push_back([this, key, down] { input_key(key, down); });
        return;
    }
    if (down)
        m_alt_alone = key == vk::menu;
    // The modifiers as the keyboard has them now, ahead of the queue: Alt's own release is
    // a system key too.
    if (key == vk::control)
        m_input_ctrl = down;
    const bool alt = m_input_alt || key == vk::menu;
    if (key == vk::menu)
        m_input_alt = down;
    const bool ctrl = m_input_ctrl && key != vk::control;
    std::uint16_t target = m_focus ? m_focus : m_active;
    const bool sys = (alt && !ctrl) || (!m_focus && m_active) || key == vk::f10;
    std::int32_t lparam = 1 | (alt ? (1 << 29) : 0) | (down ? 0 : static_cast<std::int32_t>(0xC0000000u));
    std::uint16_t message = down ? (sys ? wm::syskeydown : wm::keydown) : (sys ? wm::syskeyup : wm::keyup);
    if (!target) {
        // No window to receive it; the key state still follows the keyboard.
        set_key_state(key, down);
        return;
    }
    queue({target, message, key, lparam, m_cursor_pos});
}

void WindowManager::input_char(std::uint8_t code)
{
    if (!m_held.empty()) {
        m_held.push_back([this, code] { input_char(code); });
        return;
    }
    std::uint16_t target = m_focus ? m_focus : m_active;
    // A character typed with Alt (and without Ctrl, which with Alt is Alt Gr) that opens a
    // drop-down of the menu bar is a system character: the menu's mnemonic, not text for
    // the window. Other Alt characters reach the window as before.
    const char upper = code >= 'a' && code <= 'z' ? static_cast<char>(code - 'a' + 'A') : static_cast<char>(code);
    const bool alt = m_input_alt && !m_input_ctrl && target
        && menu_bar_item_for(top_level_of(target), upper) >= 0;
    if (target)
        queue({target, alt ? wm::syschar : wm::char_, code, alt ? (1 | (1 << 29)) : 1, m_cursor_pos});
}

std::uint16_t WindowManager::mouse_target(Point p, int& hit) const
{
    if (m_capture) {
        hit = ht::client;
        return m_capture;
    }
    std::uint16_t w = WindowFromPoint(p);
    hit = hit_test(w, p);
    return w;
}

void WindowManager::input_mouse_move(Point p)
{
    if (!m_held.empty()) {
        m_held.push_back([this, p] { input_mouse_move(p); });
        return;
    }
    m_cursor_pos = p;
    int hit = 0;
    std::uint16_t target = mouse_target(p, hit);
    m_frame_cursor = 0;
    if (hit == ht::border && target && !m_menu_tracking) {
        // The arrows of the directions a drag there sizes the window in.
        const unsigned e = frame_edges_at(top_level_of(target), p);
        const bool horizontal = e & (size_edge::left | size_edge::right);
        const bool vertical = e & (size_edge::top | size_edge::bottom);
        const bool falling = (e & size_edge::left && e & size_edge::top) || (e & size_edge::right && e & size_edge::bottom);
        m_frame_cursor = horizontal && vertical ? (falling ? 32642 : 32643) : horizontal ? 32644 : vertical ? 32645 : 0;
    }
    if (m_menu_tracking) {
        // An open menu follows the mouse anywhere on the screen.
        if (!m_queue.empty() && m_queue.back().message == wm::mousemove)
            m_queue.pop_back();
        queue({target, wm::mousemove, 0, make_lparam(p.x, p.y), p});
        return;
    }
    if (!target || target == m_desktop)
        return;
    if (hit != ht::client) {
        if (!m_queue.empty() && m_queue.back().message == wm::ncmousemove && m_queue.back().window == target)
            m_queue.pop_back();
        queue({target, wm::ncmousemove, static_cast<std::uint16_t>(hit), make_lparam(p.x, p.y), p});
        return;
    }
    {
        Point c = p;
        ScreenToClient(target, c);
        // Consecutive moves collapse into one, as a real queue does.
        if (!m_queue.empty() && m_queue.back().message == wm::mousemove && m_queue.back().window == target)
            m_queue.pop_back();
        queue({target, wm::mousemove, 0, make_lparam(c.x, c.y), p});
    }
}

void WindowManager::input_mouse_button(Point p, int button, bool down, bool double_click)
{
    static constexpr std::uint16_t client_messages[3][3] = {
        {wm::lbuttondown, wm::lbuttonup, wm::lbuttondblclk},
        {wm::rbuttondown, wm::rbuttonup, wm::rbuttondblclk},
        {wm::mbuttondown, wm::mbuttondown + 1, wm::mbuttondblclk},
    };
    const int b = std::clamp(button, 0, 2);
    auto press_waiting = [&] {
        for (const Message& m : m_queue)
            if (m.message == client_messages[b][0] || m.message == client_messages[b][2]
                || (b == 0 && (m.message == wm::nclbuttondown || m.message == wm::nclbuttondblclk)))
                return true;
        return false;
    };
    if (!m_held.empty() || (!down && press_waiting())) {
        m_held.push_back([this, p, button, down, double_click] {
            input_mouse_button(p, button, down, double_click);
        });
        return;
    }
    m_cursor_pos = p;
    const std::uint8_t key = button == 0 ? vk::lbutton : button == 1 ? vk::rbutton : 4;
    set_key_state(key, down);
    int hit = 0;
    std::uint16_t target = mouse_target(p, hit);
    if (m_menu_tracking) {
        queue({target, client_messages[b][down ? (double_click ? 2 : 0) : 1], 0, make_lparam(p.x, p.y), p});
        return;
    }
    if (!target || target == m_desktop)
        return;
    const std::uint16_t top = top_level_of(target);
    if (down && top != m_active && IsWindowEnabled(top))
        SetActiveWindow(top);
    std::uint16_t message = client_messages[b][down ? (double_click ? 2 : 0) : 1];
    if (hit == ht::client) {
        if (!IsWindowEnabled(target))
            return;
        Point c = p;
        ScreenToClient(target, c);
        std::uint16_t keys = static_cast<std::uint16_t>((m_keys[vk::lbutton] & 0x80 ? 1 : 0)
            | (m_keys[vk::rbutton] & 0x80 ? 2 : 0) | (m_keys[vk::shift] & 0x80 ? 4 : 0)
            | (m_keys[vk::control] & 0x80 ? 8 : 0));
        if (double_click && !(m_classes[find(target)->window_class].style & cs_dblclks))
            message = client_messages[b][0];
        queue({target, message, keys, make_lparam(c.x, c.y), p});
        // Parents learn of button presses on their children.
        if (down && !double_click) {
            std::uint16_t child = target;
            const Window* cw = find(child);
            while (cw && (cw->style & ws::child)) {
                std::uint16_t parent = cw->parent;
                Point pc = p;
                ScreenToClient(parent, pc);
                queue({parent, wm::parentnotify, message, make_lparam(pc.x, pc.y), p});
                cw = find(parent);
            }
        }
    } else if (button == 0 && down) {
        queue({target, double_click ? wm::nclbuttondblclk : wm::nclbuttondown,
            static_cast<std::uint16_t>(hit), make_lparam(p.x, p.y), p});
    }
}

} // namespace zorv
