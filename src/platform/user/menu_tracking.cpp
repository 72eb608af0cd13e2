// Tracking a popup menu: a modal loop over the input messages while the menu is on screen.

#include "platform/user/window_manager.h"

namespace zorv {

namespace {

constexpr int item_height = 16;
constexpr int separator_height = 8;

struct PopupLayout {
    Rect frame;
    std::vector<Rect> items; // screen rectangles
};

PopupLayout layout_popup(const Menu& m, Point at, const Rect& screen)
{
    int width = 8 * 4;
    for (const MenuItem& item : m.items)
        width = std::max(width, 8 * static_cast<int>(item.text.size()) + 40);
    int height = 2;
    for (const MenuItem& item : m.items)
        height += (item.flags & mf::separator) ? separator_height : item_height;
    height += 2;
    Rect frame{at.x, at.y, at.x + width, at.y + height};
    // Kept on the screen.
    int dx = std::min(0, screen.right - frame.right);
    int dy = std::min(0, screen.bottom - frame.bottom);
    frame = frame.offset(dx, dy);
    PopupLayout l{frame, {}};
    int y = frame.top + 2;
    for (const MenuItem& item : m.items) {
        int h = (item.flags & mf::separator) ? separator_height : item_height;
        l.items.push_back({frame.left + 2, y, frame.right - 2, y + h});
        y += h;
    }
    return l;
}

bool selectable(const MenuItem& item)
{
    return !(item.flags & (mf::separator | mf::grayed | mf::disabled | mf::popup));
}

} // namespace

std::uint16_t WindowManager::TrackPopupMenu(std::uint16_t menu, Point at, std::uint16_t owner)
{
    settle();
    const PopupResult r = track_popup(menu, at, false);
    if (r.chosen)
        PostMessage(owner, wm::command, r.chosen, 0);
    return r.chosen;
}

WindowManager::PopupResult WindowManager::track_popup(std::uint16_t menu, Point at, bool in_bar)
{
    PopupResult result;
    const Menu* m = menu_of(menu);
    if (!m || m->items.empty())
        return result;
    const PopupLayout layout = layout_popup(*m, at, m_screen.bounds());
    // What lies under the menu comes back when it closes.
    Bitmap saved(layout.frame.width(), layout.frame.height());
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            saved.row(y)[x] = m_screen.pixel(layout.frame.left + x, layout.frame.top + y);
    int selected = -1;
    std::uint16_t dc = m_gdi.window_dc(m_desktop, true);
    auto draw = [&] {
        std::uint16_t white = m_gdi.GetStockObject(stock::white_brush);
        std::uint16_t black = m_gdi.GetStockObject(stock::black_brush);
        m_gdi.FillRect(dc, layout.frame, black);
        m_gdi.FillRect(dc, {layout.frame.left + 1, layout.frame.top + 1, layout.frame.right - 1,
            layout.frame.bottom - 1}, white);
        m_gdi.SelectObject(dc, m_gdi.GetStockObject(stock::system_font));
        m_gdi.SetBkMode(dc, transparent_mode);
        for (std::size_t i = 0; i < m->items.size(); ++i) {
            const MenuItem& item = m->items[i];
            const Rect& r = layout.items[i];
            if (item.flags & mf::separator) {
                m_gdi.FillRect(dc, {r.left, r.top + 3, r.right, r.top + 4}, black);
                continue;
            }
            const bool hot = static_cast<int>(i) == selected;
            if (hot)
                m_gdi.FillRect(dc, r, m_gdi.GetStockObject(stock::black_brush));
            Colour fg = (item.flags & mf::grayed) ? 0x808080 : hot ? 0xFFFFFF : 0x000000;
            m_gdi.SetTextColor(dc, fg);
            std::string label;
            for (char c : item.text)
                if (c != '&')
                    label.push_back(c);
            if (item.flags & mf::checked)
                m_gdi.TextOut(dc, r.left + 4, r.top + 1, "\xD7");
            m_gdi.TextOut(dc, r.left + 16, r.top + 1, label);
        }
    };
    draw();
    std::uint16_t chosen = 0;
    bool open = true;
    // An item with a popup opens it beside itself (one nested level is what menus build).
    auto open_nested = [&](int i) {
        const MenuItem& item = m->items[static_cast<std::size_t>(i)];
        if (!(item.flags & mf::popup) || (item.flags & (mf::grayed | mf::disabled)))
            return false;
        const Rect& r = layout.items[static_cast<std::size_t>(i)];
        const PopupResult nested = track_popup(item.submenu, {r.right, r.top}, false);
        if (nested.chosen || nested.click) {
            chosen = nested.chosen;
            result.click = nested.click;
            open = false;
        }
        return true;
    };
    while (open) {
        Message msg;
        if (!PeekMessage(msg, true)) {
            if (!wait_for_input || !wait_for_input())
                break;
            continue;
        }
        if (msg.message == wm::quit) {
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::command && msg.lparam == 0) {
            // A command chosen by scripted input while the menu is open.
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::nclbuttondown || msg.message == wm::nclbuttondblclk) {
            // A click on a frame or on the menu bar closes the menu; the bar looks at where.
            result.click = msg.point;
            open = false;
            continue;
        }
        if (wm::is_mouse(msg.message)) {
            int hit = -1;
            for (std::size_t i = 0; i < layout.items.size(); ++i)
                if (layout.items[i].contains(msg.point))
                    hit = static_cast<int>(i);
            if (msg.message == wm::mousemove) {
                if (hit != selected) {
                    selected = hit;
                    draw();
                }
            } else if (msg.message == wm::lbuttonup || msg.message == wm::rbuttonup) {
                if (hit >= 0 && selectable(m->items[static_cast<std::size_t>(hit)])) {
                    chosen = m->items[static_cast<std::size_t>(hit)].id;
                    open = false;
                }
            } else if (msg.message == wm::lbuttondown || msg.message == wm::rbuttondown) {
                if (hit >= 0) {
                    open_nested(hit);
                } else {
                    // A click elsewhere closes the menu; the menu bar looks at where it was.
                    result.click = msg.point;
                    open = false;
                }
            }
            continue;
        }
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            const int n = static_cast<int>(m->items.size());
            if (msg.wparam == vk::escape || (msg.wparam == vk::left && !in_bar && !result.click)) {
                open = false;
            } else if (in_bar && (msg.wparam == vk::left || msg.wparam == vk::right)
                && !(msg.wparam == vk::right && selected >= 0
                    && (m->items[static_cast<std::size_t>(selected)].flags & mf::popup))) {
                result.move = msg.wparam == vk::left ? -1 : 1;
                open = false;
            } else if ((msg.wparam == vk::right || msg.wparam == vk::return_) && selected >= 0
                && (m->items[static_cast<std::size_t>(selected)].flags & mf::popup)) {
                open_nested(selected);
                if (open)
                    draw();
            } else if (msg.wparam == vk::down || msg.wparam == vk::up) {
                const int step = msg.wparam == vk::down ? 1 : -1;
                for (int k = 1; k <= n; ++k) {
                    int i = ((selected < 0 ? (step > 0 ? -1 : 0) : selected) + step * k + n * 2) % n;
                    if (selectable(m->items[static_cast<std::size_t>(i)])) {
                        selected = i;
                        break;
                    }
                }
                draw();
            } else if (msg.wparam == vk::return_ && selected >= 0
                && selectable(m->items[static_cast<std::size_t>(selected)])) {
                chosen = m->items[static_cast<std::size_t>(selected)].id;
                open = false;
            }
            continue;
        }
        if (wm::is_keyboard(msg.message))
            continue;
        DispatchMessage(msg);
    }
    m_gdi.DeleteDC(dc);
    for (int y = 0; y < saved.height(); ++y)
        for (int x = 0; x < saved.width(); ++x)
            m_screen.set_pixel(layout.frame.left + x, layout.frame.top + y, saved.row(y)[x]);
    result.chosen = chosen;
    return result;
}

} // namespace zorv

namespace zorv {

namespace {

std::string bar_label(const std::string& text)
{
    std::string label;
    for (char c : text)
        if (c != '&')
            label.push_back(c);
    return label;
}

} // namespace

std::vector<Rect> WindowManager::menu_bar_layout(const Window& w) const
{
    // The places the frame painter gives the labels: 8 pixels in, 16 pixels between.
    std::vector<Rect> out;
    const Menu* m = menu_of(w.menu);
    if (!m || (w.style & ws::child))
        return out;
    const Rect sr = screen_rect(w);
    const Rect c = client_area_in_window(w).offset(sr.left, sr.top);
    const int top = c.top - metrics::menu - 1;
    int x = c.left + 8;
    for (const MenuItem& item : m->items) {
        if (item.flags & mf::separator) {
            out.push_back({});
            continue;
        }
        const int width = 8 * static_cast<int>(bar_label(item.text).size());
        out.push_back({x - 4, top, x + width + 4, top + metrics::menu});
        x += width + 16;
    }
    return out;
}

int WindowManager::menu_bar_item_at(std::uint16_t window, Point p) const
{
    const Window* w = find(window);
    if (!w)
        return -1;
    const auto layout = menu_bar_layout(*w);
    for (std::size_t i = 0; i < layout.size(); ++i)
        if (layout[i].contains(p))
            return static_cast<int>(i);
    return -1;
}

int WindowManager::menu_bar_item_for(std::uint16_t window, char letter) const
{
    const Window* w = find(window);
    const Menu* m = w ? menu_of(w->menu) : nullptr;
    if (!m)
        return -1;
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    for (std::size_t i = 0; i < m->items.size(); ++i) {
        const std::string& t = m->items[i].text;
        const std::size_t amp = t.find('&');
        if (amp != std::string::npos && amp + 1 < t.size() && upper(t[amp + 1]) == upper(letter))
            return static_cast<int>(i);
    }
    return -1;
}

void WindowManager::track_menu_bar(std::uint16_t window, int item, bool open)
{
    settle();
    const Window* w = find(window);
    const Menu* m = w ? menu_of(w->menu) : nullptr;
    if (!m || item < 0 || static_cast<std::size_t>(item) >= m->items.size())
        return;
    const std::uint16_t menu = w->menu;
    const std::size_t count = m->items.size();
    const std::uint16_t dc = m_gdi.window_dc(m_desktop, true);
    // The marked item is shown inverted.
    auto invert = [&](int i) {
        const Window* now = find(window);
        if (!now)
            return;
        const auto layout = menu_bar_layout(*now);
        if (i >= 0 && static_cast<std::size_t>(i) < layout.size() && !layout[static_cast<std::size_t>(i)].empty()) {
            const Rect& r = layout[static_cast<std::size_t>(i)];
            m_gdi.PatBlt(dc, r.left, r.top, r.width(), r.height(), rop::dstinvert);
        }
    };
    int current = item;
    invert(current);
    for (bool tracking = true; tracking && find(window) && menu_of(menu);) {
        const Menu* bar = menu_of(menu);
        const MenuItem it = bar->items[static_cast<std::size_t>(current)];
        auto step = [&](int direction) {
            invert(current);
            for (std::size_t k = 0; k < count; ++k) {
                current = static_cast<int>((current + direction + static_cast<int>(count)) % static_cast<int>(count));
                if (!(bar->items[static_cast<std::size_t>(current)].flags & mf::separator))
                    break;
            }
            invert(current);
        };
        if (open) {
            if (it.flags & (mf::grayed | mf::disabled)) {
                open = false;
                continue;
            }
            if (!(it.flags & mf::popup)) {
                // A plain item of the bar is a command of its own.
                invert(current);
                current = -1;
                PostMessage(window, wm::command, it.id, 0);
                break;
            }
            const auto layout = menu_bar_layout(*find(window));
            const Rect& r = layout[static_cast<std::size_t>(current)];
            const PopupResult result = track_popup(it.submenu, {r.left, r.bottom + 1}, true);
            if (result.chosen) {
                invert(current);
                current = -1;
                PostMessage(window, wm::command, result.chosen, 0);
                break;
            }
            if (result.move) {
                step(result.move);
                continue;
            }
            if (result.click) {
                const int other = menu_bar_item_at(window, *result.click);
                if (other >= 0 && other != current) {
                    invert(current);
                    current = other;
                    invert(current);
                    continue;
                }
                break;
            }
            // Escape in the drop-down: back to the marked bar item.
            open = false;
            continue;
        }
        Message msg;
        if (!PeekMessage(msg, true)) {
            if (!wait_for_input || !wait_for_input())
                break;
            continue;
        }
        if (msg.message == wm::quit || (msg.message == wm::command && msg.lparam == 0)) {
            m_queue.push_front(msg);
            break;
        }
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            switch (msg.wparam) {
            case vk::left: step(-1); break;
            case vk::right: step(1); break;
            case vk::down:
            case vk::return_: open = true; break;
            case vk::escape:
            case vk::menu:
            case vk::f10: tracking = false; break;
            default:
                if (int i = menu_bar_item_for(window, static_cast<char>(msg.wparam)); i >= 0) {
                    invert(current);
                    current = i;
                    invert(current);
                    open = true;
                }
                break;
            }
            continue;
        }
        if (msg.message == wm::lbuttondown || msg.message == wm::nclbuttondown) {
            const int i = menu_bar_item_at(window, msg.point);
            if (i < 0)
                break;
            invert(current);
            current = i;
            invert(current);
            open = true;
            continue;
        }
        if (wm::is_keyboard(msg.message) || wm::is_mouse(msg.message))
            continue;
        DispatchMessage(msg);
    }
    if (current >= 0)
        invert(current);
    m_gdi.DeleteDC(dc);
}

} // namespace zorv
