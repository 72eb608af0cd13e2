/*
 * Creates a visible, active panel for each test and gives the test calls that feed mouse, key and
 * character input to the window manager or send messages straight to a control. The input calls
 * end in drain(), so on return the messages they caused have been dispatched and the notifications
 * stand in notices. The message calls return the control's answer directly. Nothing here clears
 * notices, so a test that wants only the codes of its next step clears the vector first.
 */
#pragma once
// A window manager of its own with a parent window that records the notifications of its
// controls, for the tests of the list box and the combo box.

#include "platform/kernel/global_memory.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv::test {

struct Notice {
    std::uint16_t id;
    std::uint16_t code;
    friend bool operator==(const Notice&, const Notice&) = default;
};

inline void PrintTo(const Notice& n, std::ostream* os) { *os << "{" << n.id << "," << n.code << "}"; }

class ListControls : public ::testing::Test {
protected:
    ListControls()
    {
        WindowClass c;
        c.name = "Panel";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            // The notification code sits in the high word of lp: 0x00051234 gives code 5. A
            // command with a zero high word is not recorded.
            if (m == wm::command && lp >> 16)
                notices.push_back({wp, static_cast<std::uint16_t>((lp >> 16) & 0xFFFF)});
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        c.background = wm_.gdi().GetStockObject(stock::ltgray_brush);
        wm_.RegisterClass(c);
        panel = wm_.CreateWindow("Panel", "Liste", ws::caption | ws::visible, 0, 0, 360, 240, 0, 0);
        wm_.SetActiveWindow(panel);
        drain();
    }
    std::uint16_t make(std::string_view cls, std::uint32_t style, int x, int y, int w, int h, std::uint16_t id)
    {
        return wm_.CreateWindow(cls, "", ws::child | ws::visible | style, x, y, w, h, panel, id);
    }
    // Delivers everything waiting, input held behind a press too.
    void drain()
    {
        Message m;
        // The bound ends the loop even if handling one message always posts the next. Held input
        // is released in every round because a dispatched message can be what held it back.
        for (int round = 0; round < 100; ++round) {
            wm_.release_held_input();
            if (!wm_.PeekMessage(m, true))
                break;
            wm_.DispatchMessage(m);
        }
    }
    // A click at a point of a window's client area.
    void click(std::uint16_t window, int x, int y, bool double_click = false)
    {
        Point p{x, y};
        wm_.ClientToScreen(window, p);
        wm_.input_mouse_move(p);
        wm_.input_mouse_button(p, 0, true, double_click);
        wm_.input_mouse_button(p, 0, false);
        drain();
    }
    void key(std::uint8_t vk, bool alt = false)
    {
        // Alt goes down before the key and up after it, and nothing is dispatched until all of
        // these events are in.
        if (alt)
            wm_.input_key(vk::menu, true);
        wm_.input_key(vk, true);
        wm_.input_key(vk, false);
        if (alt)
            wm_.input_key(vk::menu, false);
        drain();
    }
    void type(char c)
    {
        wm_.input_char(static_cast<std::uint8_t>(c));
        drain();
    }
    std::int32_t add(std::uint16_t w, std::string_view text, std::uint16_t msg = lb::addstring)
    {
        return wm_.send_text(w, msg, 0, text);
    }
    std::string item(std::uint16_t w, int index, bool combo = false)
    {
        // The length is asked first because the text call needs it; a negative answer, as for a
        // bad index, yields an empty string.
        const std::int32_t n = wm_.SendMessage(w, combo ? cb::getlbtextlen : lb::gettextlen, static_cast<std::uint16_t>(index), 0);
        std::string out;
        if (n >= 0)
            wm_.send_for_text(w, combo ? cb::getlbtext : lb::gettext, static_cast<std::uint16_t>(index), static_cast<std::size_t>(n), out);
        return out;
    }
    std::vector<std::string> items(std::uint16_t w, bool combo = false)
    {
        std::vector<std::string> out;
        const std::int32_t n = wm_.SendMessage(w, combo ? cb::getcount : lb::getcount, 0, 0);
        for (int i = 0; i < n; ++i)
            out.push_back(item(w, i, combo));
        return out;
    }
    std::int32_t send(std::uint16_t w, std::uint16_t msg, int wparam = 0, std::int32_t lparam = 0)
    {
        // The cast lets a test pass -1, which arrives as 0xFFFF.
        return wm_.SendMessage(w, msg, static_cast<std::uint16_t>(wparam), lparam);
    }

    WindowManager wm_{360, 240};
    std::uint16_t panel = 0;
    std::vector<Notice> notices;
};

} // namespace zorv::test
