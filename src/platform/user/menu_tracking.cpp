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
    const Menu* m = menu_of(menu);
    if (!m || m->items.empty())
        return 0;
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
            } else if (hit < 0 && (msg.message == wm::lbuttondown || msg.message == wm::rbuttondown)) {
                open = false;
            }
            continue;
        }
        if (msg.message == wm::keydown || msg.message == wm::syskeydown) {
            const int n = static_cast<int>(m->items.size());
            if (msg.wparam == vk::escape) {
                open = false;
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
    if (chosen)
        PostMessage(owner, wm::command, chosen, 0);
    return chosen;
}

} // namespace zorv
