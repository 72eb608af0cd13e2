/*
 * Builds a small window system in memory for control tests and plays the user on it. Input goes
 * into the manager's queue, drain() dispatches it until nothing is left, the controls react and
 * notify their parent, and the parent's procedure stores those messages for taken() to hand over.
 * Controls come from make(), which needs the owner window the constructor creates. Messages pile
 * up in one shared list, so a test that wants only the effects of its next step empties it first.
 */
#pragma once
// A window manager of its own with one top-level window whose procedure records what its
// controls tell it (WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_CTLCOLOR, mouse presses), and
// input that goes through the queue as a person's would.

#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

namespace zorv::test {

struct Received {
    std::uint16_t message;
    std::uint16_t wparam;
    std::int32_t lparam;
    friend bool operator==(const Received&, const Received&) = default;
};

// Google Test finds this through the argument's namespace and uses it when a comparison fails.
// Stream bases stick, so each number sets its own.
inline void PrintTo(const Received& r, std::ostream* os)
{
    *os << "{0x" << std::hex << r.message << ", " << std::dec << r.wparam << ", 0x" << std::hex << r.lparam << "}";
}

class ControlHarness : public ::testing::Test {
protected:
    ControlHarness()
    {
        WindowClass c;
        c.name = "Owner";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            if (m == wm::command || m == wm::hscroll || m == wm::vscroll || m == wm::lbuttondown)
                received.push_back({m, wp, lp});
            // The device context handle in the low word differs from run to run, so only the
            // window and control type in the high word is kept. The answer is the brush itself, so
            // neither on_message nor the default procedure sees this message.
            if (m == wm::ctlcolor) {
                received.push_back({m, 0, static_cast<std::int32_t>(lp & 0xFFFF0000u)});
                return colour_brush;
            }
            if (on_message)
                on_message(w, m, wp, lp);
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        c.background = wm_.gdi().GetStockObject(stock::white_brush);
        wm_.RegisterClass(c);
        owner = wm_.CreateWindow("Owner", "Formular", ws::caption | ws::sysmenu | ws::visible, 10, 10, 400, 300, 0, 0);
        wm_.SetActiveWindow(owner);
        // Modal loops inside the manager call this when they run dry. Held input is let into the
        // queue first; false means that nothing more will come.
        wm_.wait_for_input = [this] {
            wm_.release_held_input();
            return !wm_.queue_empty();
        };
        drain();
    }

    std::uint16_t make(const char* class_name, const char* text, std::uint32_t style, int x, int y, int w, int h,
        std::uint16_t id)
    {
        const std::uint16_t c = wm_.CreateWindow(class_name, text, ws::child | ws::visible | style, x, y, w, h, owner, id);
        drain();
        return c;
    }
    void drain()
    {
        // Releasing held input can fill the queue again, so dispatching repeats until both are
        // empty. The bound of 100 rounds keeps windows that go on posting to each other from
        // hanging the test.
        for (int rounds = 0; rounds < 100; ++rounds) {
            Message m;
            while (wm_.PeekMessage(m, true))
                wm_.DispatchMessage(m);
            wm_.release_held_input();
            if (wm_.queue_empty())
                return;
        }
    }
    // A point of a child in screen coordinates, from its top-left corner.
    Point at(std::uint16_t child, int dx, int dy) const
    {
        Rect r;
        wm_.GetWindowRect(child, r);
        return {r.left + dx, r.top + dy};
    }
    // Press and release are both queued before anything is dispatched, so a control that tracks
    // the mouse in a loop of its own finds the release waiting.
    void click(Point p)
    {
        wm_.input_mouse_move(p);
        wm_.input_mouse_button(p, 0, true);
        wm_.input_mouse_button(p, 0, false);
        drain();
    }
    void key(std::uint8_t vk)
    {
        wm_.input_key(vk, true);
        wm_.input_key(vk, false);
        drain();
    }
    // Calls the window procedure directly, past the queue and without drain(); what the call posts
    // or invalidates waits for the next drain().
    std::int32_t send(std::uint16_t w, std::uint16_t m, std::uint16_t wp = 0, std::int32_t lp = 0)
    {
        return wm_.SendMessage(w, m, wp, lp);
    }
    // Leaves out the colour requests, whose number depends on painting, and empties the whole
    // list, those requests included.
    std::vector<Received> taken()
    {
        std::vector<Received> out;
        for (const Received& r : received)
            if (r.message != wm::ctlcolor)
                out.push_back(r);
        received.clear();
        return out;
    }
    static std::int32_t from(std::uint16_t window, std::uint16_t high)
    {
        // Packs an lparam as controls send it: window 5 with high word 2 gives 0x00020005.
        return static_cast<std::int32_t>((static_cast<std::uint32_t>(high) << 16) | window);
    }
    std::uint32_t pixel(Point p) { return wm_.screen().pixel(p.x, p.y) & 0xFFFFFF; }

    WindowManager wm_{640, 480};
    std::uint16_t owner = 0;
    std::uint16_t colour_brush = 0; // what the owner answers to WM_CTLCOLOR
    std::vector<Received> received;
    std::function<void(std::uint16_t, std::uint16_t, std::uint16_t, std::int32_t)> on_message;
};

} // namespace zorv::test
