// The keyboard state, and the input from the host or scripted input queued as the messages
// a real device gives.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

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

std::uint16_t WindowManager::mouse_target(Point p, int& hit)
{
    if (m_capture) {
        hit = ht::client;
        return m_capture;
    }
    hit = ht::nowhere;
    const std::uint16_t w = window_at(m_top_order, p, hit);
    return w ? w : m_desktop;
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
    // The window under the mouse sets the pointer; not while a window holds the capture.
    if (!m_capture) {
        SendMessage(target, wm::setcursor, target, make_lparam(hit, wm::mousemove));
        if (!find(target))
            return;
    }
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
