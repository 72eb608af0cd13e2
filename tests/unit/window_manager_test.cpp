// The window manager: handles, parent and child, Z order, focus and activation, the message
// queue, and calls on handles that name no window.

#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

struct Seen {
    std::uint16_t window;
    std::uint16_t message;
    std::uint16_t wparam;
};

class WindowManagerTest : public ::testing::Test {
protected:
    WindowManagerTest()
    {
        WindowClass c;
        c.name = "Probe";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            seen.push_back({w, m, wp});
            if (m == answer_message)
                return 42;
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        wm_.RegisterClass(c);
    }
    std::uint16_t top(int x, int y, int w = 200, int h = 150)
    {
        return wm_.CreateWindow("probe", "T", ws::caption | ws::visible, x, y, w, h, 0, 0);
    }
    std::uint16_t child(std::uint16_t parent, int x, int y, std::uint16_t id)
    {
        return wm_.CreateWindow("PROBE", "C", ws::child | ws::visible, x, y, 50, 40, parent, id);
    }
    // Takes every waiting message; paints are dispatched, as they stay until painted.
    void drain()
    {
        Message m;
        while (wm_.PeekMessage(m, true))
            if (m.message == wm::paint)
                wm_.DispatchMessage(m);
    }
    std::vector<std::uint16_t> messages_of(std::uint16_t window) const
    {
        std::vector<std::uint16_t> out;
        for (const Seen& s : seen)
            if (s.window == window)
                out.push_back(s.message);
        return out;
    }

    WindowManager wm_{640, 480};
    std::vector<Seen> seen;
    std::uint16_t answer_message = 0x0400;
};

TEST_F(WindowManagerTest, HandlesOfDestroyedWindowsAndTheirChildrenAreDead)
{
    const std::uint16_t a = top(10, 10);
    const std::uint16_t c1 = child(a, 5, 5, 7);
    const std::uint16_t c2 = child(c1, 1, 1, 8);
    ASSERT_TRUE(a && c1 && c2);
    EXPECT_NE(a, c1);
    EXPECT_EQ(wm_.GetParent(c2), c1);
    EXPECT_EQ(wm_.child_with_id(a, 7), c1);
    EXPECT_EQ(wm_.CreateWindow("Unbekannt", "", 0, 0, 0, 10, 10, 0, 0), 0);
    EXPECT_EQ(wm_.CreateWindow("Probe", "", ws::child, 0, 0, 10, 10, 0x7777, 0), 0);

    EXPECT_TRUE(wm_.DestroyWindow(a));
    for (std::uint16_t h : {a, c1, c2})
        EXPECT_FALSE(wm_.IsWindow(h)) << h;
    // The children were told before they went, deepest first.
    const auto c2_messages = messages_of(c2);
    ASSERT_FALSE(c2_messages.empty());
    EXPECT_EQ(c2_messages.back(), wm::ncdestroy);
}

TEST_F(WindowManagerTest, CallsOnHandlesThatNameNoWindowFail)
{
    const std::uint16_t dead = top(0, 0);
    wm_.DestroyWindow(dead);
    for (std::uint16_t h : {std::uint16_t{0x7FFF}, dead, std::uint16_t{1}}) {
        SCOPED_TRACE(h);
        Rect r;
        Point p;
        EXPECT_FALSE(wm_.SetWindowPos(h, 0, 1, 2, 3, 4, 0));
        EXPECT_FALSE(wm_.ShowWindow(h, sw::shownormal));
        EXPECT_FALSE(wm_.DestroyWindow(h));
        EXPECT_FALSE(wm_.GetWindowRect(h, r));
        EXPECT_FALSE(wm_.GetClientRect(h, r));
        EXPECT_FALSE(wm_.ClientToScreen(h, p));
        EXPECT_FALSE(wm_.SetWindowText(h, "x"));
        EXPECT_EQ(wm_.GetWindowText(h), "");
        EXPECT_EQ(wm_.GetParent(h), 0);
        EXPECT_EQ(wm_.GetDC(h), 0);
        EXPECT_EQ(wm_.SendMessage(h, answer_message, 0, 0), 0);
        EXPECT_FALSE(wm_.PostMessage(h, answer_message, 0, 0));
        EXPECT_FALSE(wm_.InvalidateRect(h, nullptr, true));
        EXPECT_FALSE(wm_.UpdateWindow(h));
        EXPECT_FALSE(wm_.ScrollWindow(h, 0, 10, nullptr));
        EXPECT_EQ(wm_.SetFocus(h), 0);
        EXPECT_FALSE(wm_.CreateCaret(h, 2, 2));
        EXPECT_FALSE(wm_.SetMenu(h, 0));
        EXPECT_EQ(wm_.TrackPopupMenu(h, {0, 0}, 0), 0);
    }
}

TEST_F(WindowManagerTest, NewAndActivatedWindowsAreOnTopAndTakeThePoint)
{
    const std::uint16_t a = top(0, 0);
    const std::uint16_t b = top(100, 50);
    ASSERT_EQ(wm_.children(0).front(), b);
    const Point overlap{150, 100};
    EXPECT_EQ(wm_.WindowFromPoint(overlap), b);
    wm_.SetActiveWindow(a);
    EXPECT_EQ(wm_.children(0).front(), a);
    EXPECT_EQ(wm_.GetActiveWindow(), a);
    EXPECT_EQ(wm_.WindowFromPoint(overlap), a);
    // A child covers its parent's client area at its place; positions are the parent's.
    const std::uint16_t c = child(a, 20, 30, 1);
    Point origin{0, 0};
    ASSERT_TRUE(wm_.ClientToScreen(c, origin));
    Point parent_origin{0, 0};
    wm_.ClientToScreen(a, parent_origin);
    EXPECT_EQ(origin, (Point{parent_origin.x + 20, parent_origin.y + 30}));
    EXPECT_EQ(wm_.WindowFromPoint({origin.x + 1, origin.y + 1}), c);
    // Moving without SWP_NOZORDER raises a window.
    wm_.SetWindowPos(b, 0, 100, 50, 200, 150, 0);
    EXPECT_EQ(wm_.children(0).front(), b);
}

TEST_F(WindowManagerTest, FocusMovesWithMessagesAndFallsFromDestroyedWindows)
{
    const std::uint16_t a = top(0, 0);
    const std::uint16_t c = child(a, 5, 5, 1);
    wm_.SetFocus(a);
    seen.clear();
    EXPECT_EQ(wm_.SetFocus(c), a);
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, a);
    EXPECT_EQ(seen[0].message, wm::killfocus);
    EXPECT_EQ(seen[0].wparam, c);
    EXPECT_EQ(seen[1].window, c);
    EXPECT_EQ(seen[1].message, wm::setfocus);
    EXPECT_EQ(wm_.GetFocus(), c);
    wm_.DestroyWindow(c);
    EXPECT_EQ(wm_.GetFocus(), 0);
    // Focus on a window of another top-level window activates that one.
    const std::uint16_t b = top(300, 200);
    wm_.SetActiveWindow(a);
    wm_.SetFocus(b);
    EXPECT_EQ(wm_.GetActiveWindow(), b);
}

TEST_F(WindowManagerTest, QueueKeepsOrderSendsAtOncePaintsLastAndQuits)
{
    const std::uint16_t a = top(0, 0);
    drain();
    Message m;
    EXPECT_EQ(wm_.SendMessage(a, answer_message, 0, 0), 42);
    wm_.InvalidateRect(a, nullptr, false);
    wm_.PostMessage(a, answer_message, 1, 0);
    wm_.PostMessage(a, answer_message, 2, 0);
    ASSERT_TRUE(wm_.PeekMessage(m, false));
    EXPECT_EQ(m.wparam, 1);
    ASSERT_TRUE(wm_.PeekMessage(m, true));
    EXPECT_EQ(m.wparam, 1);
    ASSERT_TRUE(wm_.PeekMessage(m, true));
    EXPECT_EQ(m.wparam, 2);
    // The paint comes when nothing else waits, and once it is dispatched it is gone.
    ASSERT_TRUE(wm_.PeekMessage(m, true));
    EXPECT_EQ(m.message, wm::paint);
    wm_.DispatchMessage(m);
    EXPECT_FALSE(wm_.PeekMessage(m, true));
    wm_.PostQuitMessage(255);
    ASSERT_TRUE(wm_.PeekMessage(m, true));
    EXPECT_EQ(m.message, wm::quit);
    EXPECT_EQ(m.wparam, 255);
    // A destroyed window's messages leave the queue with it.
    wm_.PostMessage(a, answer_message, 3, 0);
    wm_.DestroyWindow(a);
    while (wm_.PeekMessage(m, true)) {
        EXPECT_NE(m.window, a);
        if (m.message == wm::paint)
            wm_.DispatchMessage(m);
    }
}

TEST_F(WindowManagerTest, KeysBecomeCharactersAndKeyState)
{
    const std::uint16_t a = top(0, 0);
    wm_.SetFocus(a);
    drain();
    Message m;
    wm_.input_key(vk::control, true);
    wm_.input_key('C', true);
    std::vector<std::uint16_t> chars;
    while (wm_.PeekMessage(m, true)) {
        wm_.TranslateMessage(m);
        if (m.message == wm::char_)
            chars.push_back(m.wparam);
        if (m.message == wm::paint)
            wm_.DispatchMessage(m);
    }
    EXPECT_EQ(chars, (std::vector<std::uint16_t>{3}));
    EXPECT_LT(wm_.GetKeyState(vk::control), 0);
    wm_.input_key(vk::control, false);
    drain();
    EXPECT_GE(wm_.GetKeyState(vk::control), 0);
}

} // namespace
} // namespace zorv
