// Scroll bars: the "SCROLLBAR" control and a window's own bars. The mouse and the keyboard
// ask the receiver to scroll with the right request and position; the bar itself never
// moves on them.

#include "control_harness.h"

#include <chrono>
#include <thread>

namespace zorv::test {
namespace {

// The harness collects the messages the owner receives, and taken() hands them over and empties
// the list. Tests therefore call it after their setup, so that the next comparison sees only what
// the input caused.
class ScrollBarTest : public ControlHarness {
protected:
    // A vertical bar 17 x 100 at 50,20 of the owner's client area, range 0..100 at 50.
    std::uint16_t vertical_bar()
    {
        const std::uint16_t bar = make("SCROLLBAR", "", sbs::vert | ws::tabstop, 50, 20, 17, 100, 1000);
        // The range has to come first: a new bar has the range 0..0, and a position of 50 set
        // before it would be held at 0.
        wm_.SetScrollRange(bar, sb::ctl, 0, 100, false);
        wm_.SetScrollPos(bar, sb::ctl, 50, true);
        taken();
        return bar;
    }
};

TEST_F(ScrollBarTest, RangeAndPositionMessages)
{
    const std::uint16_t bar = make("SCROLLBAR", "", sbs::horz, 10, 10, 150, 17, 1000);
    // Both start at 1 so that the zeros expected below must have been written by the call.
    int minimum = 1, maximum = 1;
    wm_.GetScrollRange(bar, sb::ctl, minimum, maximum);
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, 0);
    wm_.SetScrollRange(bar, sb::ctl, -20, 300, true);
    wm_.GetScrollRange(bar, sb::ctl, minimum, maximum);
    EXPECT_EQ(minimum, -20);
    EXPECT_EQ(maximum, 300);
    // Returns the position before the change, here 0, while 400 is held at the maximum of 300.
    EXPECT_EQ(wm_.SetScrollPos(bar, sb::ctl, 400, true), 0);
    EXPECT_EQ(wm_.GetScrollPos(bar, sb::ctl), 300) << "kept in the range";
    // The position travels as 16 bits and is read as signed: -50 arrives as 65486, counts as -50
    // again and is held at -20. The reply is the old position, 300.
    EXPECT_EQ(send(bar, sbm::setpos, static_cast<std::uint16_t>(-50), 0), 300);
    EXPECT_EQ(wm_.GetScrollPos(bar, sb::ctl), -20);
    wm_.SetScrollRange(bar, sb::ctl, 0, 10, false);
    EXPECT_EQ(wm_.GetScrollPos(bar, sb::ctl), 0) << "a new range takes the position with it";
    // Asking for the arrow keys keeps a dialog from using them to move the focus.
    EXPECT_EQ(send(bar, wm::getdlgcode), dlgc::wantarrows);
}

TEST_F(ScrollBarTest, EachPartSendsItsRequestAndTheBarStaysWhereItIs)
{
    const std::uint16_t bar = vertical_bar();
    // Arrows 17 high at either end, the thumb (17 high) at 26 pixels into the shaft.
    struct Case {
        int y;
        std::uint16_t request;
    };
    // The thumb covers 42 to 58, from 16 + 26 and 17 high. So 25 lies in the page area above it
    // and 75 in the one below, while 5 and 95 hit the arrows. Each click gives its request and
    // then an end message, and the capture is free again afterwards.
    for (const Case& c : {Case{5, sb::lineup}, Case{25, sb::pageup}, Case{75, sb::pagedown}, Case{95, sb::linedown}}) {
        SCOPED_TRACE(c.y);
        click(at(bar, 8, c.y));
        EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, c.request, from(0, bar)},
                               {wm::vscroll, sb::endscroll, from(0, bar)}}));
        EXPECT_EQ(wm_.GetScrollPos(bar, sb::ctl), 50);
        EXPECT_EQ(wm_.GetCapture(), 0);
    }
    EXPECT_EQ(wm_.GetFocus(), bar) << "a bar with WS_TABSTOP takes the focus when clicked";

    const std::uint16_t across = make("SCROLLBAR", "", sbs::horz, 100, 200, 120, 17, 1001);
    wm_.SetScrollRange(across, sb::ctl, 0, 10, false);
    taken();
    // At 115 of 120 pixels this hits the right arrow. A horizontal bar uses the same request
    // numbers as a vertical one, so right is linedown; only the message differs.
    click(at(across, 115, 8));
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::hscroll, sb::linedown, from(0, across)},
                           {wm::hscroll, sb::endscroll, from(0, across)}}));
    EXPECT_NE(wm_.GetFocus(), across) << "no WS_TABSTOP, no focus";
}

TEST_F(ScrollBarTest, DraggingTheThumbTracksAndEndsWithItsPosition)
{
    const std::uint16_t bar = vertical_bar();
    // The thumb's 17 pixels start 26 + 16 pixels down (the shaft starts on the arrow's
    // inner line); 51 pixels of travel stand for 0..100.
    const Point grip = at(bar, 8, 16 + 26 + 8);
    wm_.input_mouse_move(grip);
    wm_.input_mouse_button(grip, 0, true);
    // Position 50 puts the thumb 26 pixels along its 51 pixels of travel. Ten more make 36, and 36
    // * 100 / 51 rounds to 71.
    wm_.input_mouse_move({grip.x, grip.y + 10});
    wm_.input_mouse_move({grip.x + 3, grip.y + 10}); // across only: the same position
    wm_.input_mouse_move({grip.x, grip.y + 60});     // beyond the end: the maximum
    // The release reports the last tracked position and then the end. The bar still stands at 50,
    // because moving it is left to the receiver.
    wm_.input_mouse_button({grip.x, grip.y + 60}, 0, false);
    drain();
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, sb::thumbtrack, from(71, bar)},
                           {wm::vscroll, sb::thumbtrack, from(100, bar)},
                           {wm::vscroll, sb::thumbposition, from(100, bar)}, {wm::vscroll, sb::endscroll, from(0, bar)}}));
    EXPECT_EQ(wm_.GetScrollPos(bar, sb::ctl), 50);

    // Dragged far off to the side, the thumb goes back to where it was taken.
    wm_.input_mouse_move(grip);
    wm_.input_mouse_button(grip, 0, true);
    wm_.input_mouse_move({grip.x, grip.y + 10});
    // A sideways move of 3 pixels was ignored above, but 200 leaves the bar's reach: the thumb
    // returns to 50, which is tracked as a change, and a release out there reports 50 as well.
    wm_.input_mouse_move({grip.x + 200, grip.y + 10});
    wm_.input_mouse_button({grip.x + 200, grip.y + 10}, 0, false);
    drain();
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, sb::thumbtrack, from(71, bar)},
                           {wm::vscroll, sb::thumbtrack, from(50, bar)},
                           {wm::vscroll, sb::thumbposition, from(50, bar)}, {wm::vscroll, sb::endscroll, from(0, bar)}}));
}

TEST_F(ScrollBarTest, TheKeyboardOfAFocusedBar)
{
    const std::uint16_t bar = vertical_bar();
    wm_.SetFocus(bar);
    struct Case {
        std::uint8_t key;
        std::uint16_t request;
    };
    // Left and right act as up and down even on a vertical bar, and each key press ends with its
    // own end message, as a click does.
    for (const Case& c : {Case{vk::up, sb::lineup}, Case{vk::left, sb::lineup}, Case{vk::down, sb::linedown},
             Case{vk::right, sb::linedown}, Case{0x21, sb::pageup}, Case{0x22, sb::pagedown}, Case{0x24, sb::top},
             Case{0x23, sb::bottom}}) {
        SCOPED_TRACE(c.key);
        key(c.key);
        EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, c.request, from(0, bar)},
                               {wm::vscroll, sb::endscroll, from(0, bar)}}));
    }
    key('A');
    EXPECT_TRUE(taken().empty());
}

TEST_F(ScrollBarTest, AnArrowHeldDownRepeatsWhileTheWindowSystemWaits)
{
    const std::uint16_t bar = vertical_bar();
    const Point arrow = at(bar, 8, 95);
    int waits = 0;
    // Stands in for the host's wait while the button is held. Three waits of 250 ms give the
    // repeat time to fire, the fourth releases the button, and from then on the result is true
    // only while input is queued, so that drain can finish.
    wm_.wait_for_input = [&] {
        if (++waits <= 3) {
            // Nothing comes for a while: the host's wait.
            std::this_thread::sleep_for(std::chrono::milliseconds(250));
            return true;
        }
        if (waits == 4)
            wm_.input_mouse_button(arrow, 0, false);
        return !wm_.queue_empty();
    };
    wm_.input_mouse_move(arrow);
    wm_.input_mouse_button(arrow, 0, true);
    drain();
    const auto got = taken();
    // Only a lower bound, since the number of repeats depends on real time: the press, at least
    // two repeats and the end message.
    ASSERT_GE(got.size(), 4u);
    for (std::size_t i = 0; i + 1 < got.size(); ++i)
        EXPECT_EQ(got[i], (Received{wm::vscroll, sb::linedown, from(0, bar)}));
    EXPECT_EQ(got.back(), (Received{wm::vscroll, sb::endscroll, from(0, bar)}));
}

TEST_F(ScrollBarTest, AWindowsOwnBarsTakeTheirWidthOffTheClientAreaAndScrollTheWindow)
{
    const std::uint16_t w = wm_.CreateWindow("Owner", "Liste", ws::caption | ws::vscroll | ws::hscroll | ws::visible,
        300, 100, 200, 150, 0, 0);
    drain();
    Rect client;
    wm_.GetClientRect(w, client);
    // The border takes 1 pixel on each side, the caption 20 and each bar 16, which leaves 182 x
    // 112.
    EXPECT_EQ(client, (Rect{0, 0, 200 - 2 - 16, 150 - 2 - 20 - 16}));
    int minimum = -1, maximum = -1;
    wm_.GetScrollRange(w, sb::vert, minimum, maximum);
    EXPECT_EQ(maximum, 100) << "the classic range of a new window's bars";

    Rect window;
    wm_.GetWindowRect(w, window);
    // Measured from the outer corner: 1 pixel of border and 16 of the other bar, then 8 to the
    // middle of the arrow. The other bar ends both bars short of the corner.
    const Point down_arrow{window.right - 9, window.bottom - 1 - 16 - 8};
    const Point right_arrow{window.right - 1 - 16 - 8, window.bottom - 9};
    EXPECT_EQ(wm_.hit_test(w, down_arrow), ht::vscroll);
    EXPECT_EQ(wm_.hit_test(w, right_arrow), ht::hscroll);
    taken();
    click(down_arrow);
    click(right_arrow);
    // A window's own bars send 0 where a control sends its handle, which is how a receiver tells
    // them apart.
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, sb::linedown, 0}, {wm::vscroll, sb::endscroll, 0},
                           {wm::hscroll, sb::linedown, 0}, {wm::hscroll, sb::endscroll, 0}}));

    // A range without room hides the bar, and the client area takes its place.
    wm_.SetScrollRange(w, sb::horz, 0, 0, true);
    // Index -16 reads the window style: hiding the bar clears its style bit, and a range with room
    // sets it again. The point that was the right arrow belongs to the client area in between.
    EXPECT_FALSE(wm_.GetWindowLong(w, -16) & ws::hscroll);
    wm_.GetClientRect(w, client);
    EXPECT_EQ(client.bottom, 150 - 2 - 20);
    EXPECT_EQ(wm_.hit_test(w, right_arrow), ht::client);
    wm_.SetScrollRange(w, sb::horz, 0, 5, true);
    EXPECT_TRUE(wm_.GetWindowLong(w, -16) & ws::hscroll);
    EXPECT_EQ(wm_.SetScrollPos(w, sb::horz, 9, true), 0);
    EXPECT_EQ(wm_.GetScrollPos(w, sb::horz), 5);

    // A child's bars work alike.
    const std::uint16_t child = make("Owner", "", ws::border | ws::vscroll, 20, 20, 100, 80, 5);
    Rect inner;
    wm_.GetClientRect(child, inner);
    EXPECT_EQ(inner, (Rect{0, 0, 100 - 2 - 16, 80 - 2}));
    taken();
    click(at(child, 100 - 9, 5));
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::vscroll, sb::lineup, 0}, {wm::vscroll, sb::endscroll, 0}}));
}

// A bar that shows or hides changes the client area: the window is told its new size then,
// and only then.
TEST_F(ScrollBarTest, ShowingOrHidingAWindowsOwnBarSendsTheNewSize)
{
    const std::uint16_t w = wm_.CreateWindow("Owner", "Liste", ws::caption | ws::vscroll | ws::hscroll | ws::visible,
        300, 100, 200, 150, 0, 0);
    drain();
    std::vector<std::int32_t> sizes;
    // Keeps only size messages for this window; the harness passes on those of other windows too.
    on_message = [&](std::uint16_t window, std::uint16_t m, std::uint16_t, std::int32_t lp) {
        if (window == w && m == wm::size)
            sizes.push_back(lp);
    };
    // Packs the size as the message does, with the height in the upper 16 bits and the width in
    // the lower.
    auto size = [](int width, int height) { return static_cast<std::int32_t>((height << 16) | width); };
    const int width = 200 - 2, height = 150 - 2 - 20;
    struct Step {
        const char* what;
        std::function<void()> act;
        std::vector<std::int32_t> sizes;
    };
    // The steps build on each other and must stay in this order. The area inside the frame is 198
    // x 128; it goes to 182 x 128, 198 x 128, 198 x 112 and at last 182 x 112. Steps that leave
    // the bars as they are expect no message, and showing both at once sends one, not two.
    const Step steps[] = {
        {"the horizontal range empties", [&] { wm_.SetScrollRange(w, sb::horz, 0, 0, true); }, {size(width - 16, height)}},
        {"it stays empty", [&] { wm_.SetScrollRange(w, sb::horz, 3, 3, true); }, {}},
        {"the vertical bar hides", [&] { wm_.ShowScrollBar(w, sb::vert, false); }, {size(width, height)}},
        {"a range that is not empty", [&] { wm_.SetScrollRange(w, sb::horz, 0, 10, true); }, {size(width, height - 16)}},
        {"another such range", [&] { wm_.SetScrollRange(w, sb::horz, 0, 20, false); }, {}},
        {"both bars at once", [&] { wm_.ShowScrollBar(w, sb::both, true); }, {size(width - 16, height - 16)}},
        {"both already shown", [&] { wm_.ShowScrollBar(w, sb::both, true); }, {}},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        sizes.clear();
        step.act();
        EXPECT_EQ(sizes, step.sizes);
    }
    // A hidden window learns its new size too.
    wm_.ShowWindow(w, sw::hide);
    sizes.clear();
    // Only the vertical bar goes here; the horizontal one is still shown from the steps above, so
    // the height stays at 112.
    wm_.SetScrollRange(w, sb::vert, 0, 0, false);
    EXPECT_EQ(sizes, (std::vector<std::int32_t>{size(width, height - 16)}));
}

TEST_F(ScrollBarTest, TheParentMayGiveTheShaftItsBrush)
{
    colour_brush = wm_.gdi().CreateSolidBrush(0x00FF00);
    const std::uint16_t bar = vertical_bar();
    // The brush is asked for when the bar paints, so the bar is invalidated and the queue drained
    // before the pixels are read. Row 30 lies between the upper arrow and the thumb at 42, and
    // column 0 is the outline, which stays black.
    wm_.InvalidateRect(bar, nullptr, true);
    drain();
    EXPECT_EQ(pixel(at(bar, 8, 30)), 0x00FF00u) << "the page area";
    EXPECT_EQ(pixel(at(bar, 0, 30)), 0u) << "the outline stays";
}

} // namespace
} // namespace zorv::test
