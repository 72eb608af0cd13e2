// Messages: sending, posting, the queue, translation, dispatch and the default window
// procedure.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"
#include "platform/kernel/global_memory.h"
#include "platform/user/control_messages.h"

#include <algorithm>
#include <utility>

namespace zorv {

using namespace window_internal;

// The procedure set on the window itself goes before that of its class, which lets a program
// replace it for one window. With neither, the default procedure answers. A handle that is no
// longer known gives 0.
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
    // 0xFFFF addresses all top-level windows. The list is copied because the procedures called may
    // create or destroy windows; a window gone by its turn is passed over by CallWindowProc.
    if (window == 0xFFFF) {
        for (std::uint16_t t : std::vector<std::uint16_t>(m_top_order))
            SendMessage(t, message, wparam, lparam);
        return 0;
    }
    return CallWindowProc(window, message, wparam, lparam);
}

// Puts the message in the queue and returns without running any window procedure. Window 0 is
// allowed and means a message for the program itself, which its loop must handle, since
// DispatchMessage drops it. The mouse position is that of the moment of posting.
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
    // A full queue refuses the message, so callers that depend on delivery must look at the
    // result.
    if (m_queue.size() >= 4096)
        return false;
    queue({window, message, wparam, lparam, m_cursor_pos});
    return true;
}

// The exit code travels in wParam and is cut to 16 bits. Message loops have to look for this
// message themselves, as it has no window to be dispatched to.
void WindowManager::PostQuitMessage(int exit_code)
{
    queue({0, wm::quit, static_cast<std::uint16_t>(exit_code), 0, m_cursor_pos});
}

// Queued messages come first. Paint messages are not queued at all: they are made up here from the
// update regions once the queue is empty, so many small invalidations end in one paint. Such a
// message returns on every call until the region has been emptied, whatever `remove` says.
bool WindowManager::PeekMessage(Message& message, bool remove)
{
    if (!m_queue.empty()) {
        message = m_queue.front();
        if (remove) {
            m_queue.pop_front();
            // The key state changes when a message is taken, not when it is posted. GetKeyState
            // thus fits the message being handled, even if later keys already wait, and a look
            // without removing changes nothing.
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
            // A hidden window keeps its update region and is painted once it is visible.
            if (w && !w->update.empty() && IsWindowVisible(h)) {
                message = {h, wm::paint, 0, 0, m_cursor_pos};
                return true;
            }
        }
    }
    return false;
}

// Makes character messages for Return, Backspace, Escape, Tab and Ctrl with a letter. Other keys
// return false and add nothing.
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
        // Ctrl and a letter give the control codes 1 to 26: Ctrl+C is 'C' - 'A' + 1 = 3.
        if (ctrl && key >= 'A' && key <= 'Z')
            code = key - 'A' + 1;
        break;
    }
    if (code < 0)
        return false;
    // Goes to the front, so that the character follows its key press directly, before keys typed
    // later.
    m_queue.push_front({m.window, m.message == wm::syskeydown ? wm::syschar : wm::char_,
        static_cast<std::uint16_t>(code), m.lparam, m.point});
    return true;
}

std::int32_t WindowManager::DispatchMessage(const Message& m)
{
    // The window may have been painted, by UpdateWindow for instance, after the message was
    // fetched; then nothing is left to do.
    if (m.message == wm::paint && find(m.window) && find(m.window)->update.empty())
        return 0;
    if (m.window == 0)
        return 0;
    // The procedure may destroy the window, so it is looked up anew after the call and no pointer
    // is kept across it.
    std::int32_t r = CallWindowProc(m.window, m.message, m.wparam, m.lparam);
    // A paint message that the window did not validate must not come back forever.
    if (m.message == wm::paint)
        if (Window* w = find(m.window)) {
            w->update = Region();
            w->erase = false;
        }
    return r;
}

// What happens to a message the window's own procedure does not deal with. Many cases only turn
// one message into another, which goes through the window's procedure again and so gives the
// program a chance to step in. Unknown windows and messages give 0.
std::int32_t WindowManager::DefWindowProc(std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    Window* w = find(window);
    if (!w)
        return 0;
    switch (message) {
    // Anything but 0 lets the creation of the window go on.
    case wm::nccreate:
        return 1;
    case wm::nchittest:
        // The low word is x and the high word y. Both are read as signed, since positions left of
        // or above the screen are negative: 0xFFFF is -1.
        return hit_test(window, {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)});
    case wm::setcursor: {
        // wParam: the window the mouse is over; lParam: its hit-test code and the mouse
        // message. The parent of a child may choose the pointer first.
        if ((w->style & ws::child) && find(w->parent) && SendMessage(w->parent, wm::setcursor, wparam, lparam))
            return 1;
        // Outside the client area the arrow is set.
        if (static_cast<std::int16_t>(lparam & 0xFFFF) != ht::client) {
            SetCursor(LoadCursor(idc::arrow));
            return 0;
        }
        // Over the client area: the pointer of the class of the window under the mouse.
        const Window* over = find(wparam);
        // wParam still names the window under the mouse when a parent handles the message for its
        // child, so the child's class cursor is found there too. The 1 returned then stops the
        // child from setting it again.
        const std::uint16_t cursor = over ? m_classes[over->window_class].cursor : 0;
        if (!cursor)
            return 0;
        SetCursor(cursor);
        return 1;
    }
    // BeginPaint and EndPaint with nothing in between mark the window as painted, or the paint
    // message would keep coming.
    case wm::paint: {
        Rect r;
        BeginPaint(window, r);
        EndPaint(window);
        return 0;
    }
    // wParam is the device context to fill. A class without a background brush leaves the area as
    // it is.
    case wm::erasebkgnd: {
        std::uint16_t brush = m_classes[w->window_class].background;
        Rect c;
        GetClientRect(window, c);
        if (brush)
            m_gdi.FillRect(wparam, c, brush);
        return 1;
    }
    // A program that wants to ask before closing handles this message itself and does not pass it
    // on.
    case wm::close:
        DestroyWindow(window);
        return 0;
    case wm::syscommand:
        // The low four bits are not part of the command: 0xF012 is treated as sc::move, 0xF010.
        switch (wparam & 0xFFF0) {
        case sc::close: SendMessage(window, wm::close, 0, 0); break;
        case sc::minimize: ShowWindow(window, sw::showminimized); break;
        case sc::maximize: ShowWindow(window, sw::showmaximized); break;
        case sc::restore: ShowWindow(window, sw::restore); break;
        // Moving and sizing act on the top-level window, even if a child got the command. No edges
        // means move; from the menu, sizing takes the lower right corner.
        case sc::move: track_move_size(top_level_of(window), 0); break;
        case sc::size: track_move_size(top_level_of(window), size_edge::right | size_edge::bottom); break;
        case sc::keymenu: {
            // With a letter: the bar item of that mnemonic opens; without: the first is marked;
            // with a blank: the system menu.
            const std::uint16_t top = top_level_of(window);
            if (lparam == ' ') {
                track_system_menu(top);
            } else if (lparam) {
                // A letter that no item of the bar has gives a negative index and opens nothing.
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
    // Bit 29 of lParam says that Alt is down; F10 needs no Alt. The commands are posted, so Alt+F4
    // goes as syscommand with sc::close, then as close, and ends in DestroyWindow unless the
    // program catches it on the way.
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
    // wParam is the hit-test code of the part pressed, lParam the position on the screen. Menus,
    // scroll bars, caption and frame are tracked from here; the minimize and maximize boxes post
    // the same commands as the system menu.
    case wm::nclbuttondown:
        if (wparam == ht::menu)
            track_menu_bar(top_level_of(window),
                menu_bar_item_at(top_level_of(window),
                    {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)}),
                true);
        else if (wparam == ht::sysmenu)
            track_system_menu(top_level_of(window));
        else if (wparam == ht::vscroll || wparam == ht::hscroll)
            track_scroll_bar(window, wparam == ht::vscroll ? sb::vert : sb::horz,
                {static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)});
        else if (wparam == ht::minbutton)
            PostMessage(window, wm::syscommand, sc::minimize, 0);
        else if (wparam == ht::maxbutton)
            PostMessage(window, wm::syscommand,
                (w->style & ws::maximize) ? sc::restore : sc::maximize, 0);
        else if (wparam == ht::caption) {
            // Dragging the caption moves the window.
            SetActiveWindow(top_level_of(window));
            // A maximized window is brought to the front but cannot be dragged.
            if (!(w->style & ws::maximize))
                track_move_size(top_level_of(window), 0,
                    Point{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)});
        } else if (wparam == ht::border) {
            // Dragging the sizing frame sizes the window by the edges taken hold of.
            const std::uint16_t top = top_level_of(window);
            SetActiveWindow(top);
            const Point p{static_cast<std::int16_t>(lparam & 0xFFFF), static_cast<std::int16_t>((lparam >> 16) & 0xFFFF)};
            // A point on none of the frame's edges gives 0 and starts no sizing.
            if (const unsigned edges = frame_edges_at(top, p))
                track_move_size(top, edges, p);
        }
        return 0;
    case wm::nclbuttondblclk:
        // The second click of a quick pair on a scroll bar arrives as a double click and must
        // scroll like the first.
        if (wparam == ht::vscroll || wparam == ht::hscroll)
            return DefWindowProc(window, wm::nclbuttondown, wparam, lparam);
        if (wparam == ht::sysmenu)
            PostMessage(window, wm::syscommand, sc::close, 0);
        return 0;
    case wm::settext: {
        // The title from a far pointer; a pointer into no block sets nothing.
        GlobalMemory& m = memory();
        if (!m.handle_of(static_cast<std::uint32_t>(lparam)))
            return 0;
        return SetWindowText(window, m.text_at(static_cast<std::uint32_t>(lparam))) ? 1 : 0;
    }
    case wm::gettext: {
        // Into the buffer of wParam bytes at lParam, never past its block.
        GlobalMemory& m = memory();
        if (wparam == 0 || !m.handle_of(static_cast<std::uint32_t>(lparam)))
            return 0;
        return static_cast<std::int32_t>(m.copy_text(static_cast<std::uint32_t>(lparam), wparam, GetWindowText(window)));
    }
    case wm::gettextlength:
        return static_cast<std::int32_t>(GetWindowText(window).size());
    default:
        return 0;
    }
}

} // namespace zorv
