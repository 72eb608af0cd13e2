// The window manager: handles, parent and child, Z order, focus and activation, the message
// queue, and calls on handles that name no window.

#include "platform/user/window_manager.h"
#include "platform/user/window_manager_internal.h"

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

// Makes and destroys hidden windows until the next window made takes the handle `freed`
// (handles are given round the table, so only a full round reuses one; after the table's
// last handle the search starts again from its first, and `freed` must be the first free).
void reuse_handle(WindowManager& wm, std::uint16_t freed)
{
    const std::uint16_t last = window_internal::window_handle_base + window_internal::max_windows - 1;
    for (std::size_t n = 0; n <= window_internal::max_windows; ++n) {
        const std::uint16_t h = wm.CreateWindow("probe", "", 0, 0, 0, 10, 10, 0, 0);
        ASSERT_NE(h, 0);
        wm.DestroyWindow(h);
        if (h + 1 == freed || h == last)
            return;
    }
    FAIL() << "the handle was never reached";
}

TEST_F(WindowManagerTest, ZOrderOfSiblingsDoesNotDependOnReusedHandles)
{
    // Three overlapping children; the one made before them leaves the lowest handle free.
    const std::uint16_t p = top(0, 0, 400, 300);
    const std::uint16_t gap = child(p, 0, 0, 9);
    const std::uint16_t a = child(p, 10, 10, 1);
    const std::uint16_t b = child(p, 30, 20, 2);
    const std::uint16_t c = child(p, 50, 30, 3);
    wm_.DestroyWindow(gap);
    reuse_handle(wm_, gap);
    const std::uint16_t d = child(p, 70, 40, 4);
    ASSERT_EQ(d, gap);
    ASSERT_LT(d, a);

    // A new child goes to the bottom: GetWindow walks a, b, c, d both ways.
    EXPECT_EQ(wm_.children(p), (std::vector<std::uint16_t>{a, b, c, d}));
    EXPECT_EQ(wm_.GetWindow(p, gw::child), a);
    std::vector<std::uint16_t> down, up;
    for (std::uint16_t w = wm_.GetWindow(a, gw::hwndfirst); w; w = wm_.GetWindow(w, gw::hwndnext))
        down.push_back(w);
    for (std::uint16_t w = wm_.GetWindow(a, gw::hwndlast); w; w = wm_.GetWindow(w, gw::hwndprev))
        up.push_back(w);
    EXPECT_EQ(down, (std::vector<std::uint16_t>{a, b, c, d}));
    EXPECT_EQ(up, (std::vector<std::uint16_t>{d, c, b, a}));
    EXPECT_EQ(wm_.GetNextWindow(c, false), d);
    EXPECT_EQ(wm_.GetWindow(d, gw::child), 0);

    // Where c and d overlap the upper one takes the point.
    Point both{0, 0};
    wm_.ClientToScreen(p, both);
    both = {both.x + 85, both.y + 50};
    EXPECT_EQ(wm_.WindowFromPoint(both), c);

    // SetWindowPos moves it: to the top, below a sibling, to the bottom; SWP_NOZORDER and a
    // window that is no sibling leave the order.
    struct Move {
        std::uint16_t window;
        std::uint16_t insert_after;
        unsigned flags;
        std::vector<std::uint16_t> order;
    };
    const unsigned keep = swp::nomove | swp::nosize;
    const std::uint16_t stranger = top(500, 400);
    for (const Move& m : std::vector<Move>{
             {d, hwnd_top, keep, {d, a, b, c}},
             {d, b, keep, {a, b, d, c}},
             {a, c, keep, {b, d, c, a}},
             {b, hwnd_bottom, keep, {d, c, a, b}},
             {b, hwnd_top, keep | swp::nozorder, {d, c, a, b}},
             {c, stranger, keep, {d, c, a, b}},
             {c, c, keep, {d, c, a, b}},
         }) {
        wm_.SetWindowPos(m.window, m.insert_after, 0, 0, 0, 0, m.flags);
        EXPECT_EQ(wm_.children(p), m.order) << m.window << " after " << m.insert_after;
    }
    EXPECT_EQ(wm_.WindowFromPoint(both), d);
    wm_.BringWindowToTop(a);
    EXPECT_EQ(wm_.GetWindow(p, gw::child), a);

    // Destroying takes a window out; a top-level window on a reused handle starts on top.
    wm_.DestroyWindow(c);
    EXPECT_EQ(wm_.children(p), (std::vector<std::uint16_t>{a, d, b}));
    reuse_handle(wm_, c);
    const std::uint16_t again = top(0, 0);
    ASSERT_EQ(again, c);
    EXPECT_EQ(wm_.GetWindow(wm_.GetDesktopWindow(), gw::child), again);
    EXPECT_EQ(wm_.GetWindow(again, gw::hwndnext), stranger);
    EXPECT_EQ(wm_.GetWindow(stranger, gw::hwndnext), p);
}

TEST_F(WindowManagerTest, OwnedWindowsStayAboveTheirOwner)
{
    const std::uint16_t owner = top(0, 0);
    const std::uint16_t first = wm_.CreateWindow("probe", "O1", ws::caption | ws::visible, 20, 20, 100, 80, owner, 0);
    const std::uint16_t second = wm_.CreateWindow("probe", "O2", ws::caption | ws::visible, 40, 40, 100, 80, owner, 0);
    const std::uint16_t other = top(10, 10);
    EXPECT_EQ(wm_.GetWindow(first, gw::owner), owner);
    EXPECT_EQ(wm_.GetWindow(other, gw::owner), 0);
    EXPECT_EQ(wm_.children(0), (std::vector<std::uint16_t>{other, second, first, owner}));
    // Activating the owner brings its windows up with it, above it and in their order.
    wm_.SetActiveWindow(owner);
    EXPECT_EQ(wm_.children(0), (std::vector<std::uint16_t>{second, first, owner, other}));
    EXPECT_EQ(wm_.WindowFromPoint({50, 50}), second);
    // An owned window alone can come up over its fellows.
    wm_.BringWindowToTop(first);
    EXPECT_EQ(wm_.children(0), (std::vector<std::uint16_t>{first, second, owner, other}));
    EXPECT_EQ(wm_.GetActiveWindow(), first);
    // The owner's destruction takes its windows along.
    wm_.DestroyWindow(owner);
    EXPECT_EQ(wm_.children(0), (std::vector<std::uint16_t>{other}));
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
