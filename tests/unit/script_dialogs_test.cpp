// The event side of the script's dialog windows and controls: what a window of the class
// "DIALOG" records for each kind of WM_COMMAND, the current dialog forgotten with its window,
// the runtime's own moving of scroll-bar controls, and the control id counter's wrap.

#include "control_fixture.h"

#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// A scroll-bar control as far as the runtime asks it: its range and position.
struct FakeBar {
    int minimum = 0, maximum = 100, pos = 0;
};

class ScriptDialogsTest : public ::testing::Test {
protected:
    ScriptDialogsTest()
    {
        EnsureMainWindow(in);
        WindowClass plain;
        plain.name = "PLAIN";
        plain.proc = [this](std::uint16_t h, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            return w().DefWindowProc(h, m, wp, lp);
        };
        w().RegisterClass(plain);
        WindowClass bar;
        bar.name = "FAKEBAR";
        bar.proc = [this](std::uint16_t, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            switch (m) {
            case sbm::getrange: return (fake.maximum << 16) | (fake.minimum & 0xFFFF);
            case sbm::getpos: return fake.pos;
            case sbm::setpos: fake.pos = static_cast<std::int16_t>(wp); return 0;
            default: (void)lp; return 0;
            }
        };
        w().RegisterClass(bar);
        dialog = w().CreateWindow("DIALOG", "Dialog", ws::popup | ws::visible, 10, 10, 200, 100, 0, 0);
        first = child(1000);
        second = child(1001);
    }
    WindowManager& w() { return user_of(in); }
    std::uint16_t child(std::uint16_t id)
    {
        return w().CreateWindow("PLAIN", "", ws::child | ws::visible, 0, 0, 20, 20, dialog, id);
    }
    std::int32_t command(std::uint16_t wparam, std::uint16_t window, std::uint16_t code)
    {
        return w().SendMessage(dialog, wm::command, wparam, static_cast<std::int32_t>((code << 16) | window));
    }

    test::TestRun r{{}};
    Interpreter& in = r.in;
    EventState& e = ui(in).events;
    FakeBar fake;
    std::uint16_t dialog = 0, first = 0, second = 0;
};

TEST_F(ScriptDialogsTest, CommandsOfADialogWindowRecordPseudoCharactersAndMoveTheFocus)
{
    ASSERT_NE(dialog, 0);
    in.last_command = 7;
    // A click: the focus goes to the control; the last command stays.
    command(1001, second, 0);
    EXPECT_EQ(e.current_dialog, dialog);
    EXPECT_EQ(w().GetFocus(), second);
    EXPECT_EQ(e.focus_window, second);
    EXPECT_EQ(e.last_character, 255);
    EXPECT_EQ(in.last_command, 7);
    // Enter (id 1 without a control): 13, and the focus moves on.
    w().SetFocus(first);
    command(1, 0, 0);
    EXPECT_EQ(e.last_character, 13);
    EXPECT_EQ(w().GetFocus(), w().GetNextWindow(first, false));
    // Escape: the focus goes, 2.
    command(2, 0, 0);
    EXPECT_EQ(w().GetFocus(), 0);
    EXPECT_EQ(e.last_character, 2);
    // Notification code 1 of a control: 1.
    command(1000, first, 1);
    EXPECT_EQ(e.last_character, 1);
    // Other notifications record nothing.
    e.last_character = 0;
    command(1000, first, 5);
    EXPECT_EQ(e.last_character, 0);
}

TEST_F(ScriptDialogsTest, ChildClicksInADialogWindow)
{
    // A right press over a child takes the focus away and counts as a right child click.
    w().SetFocus(first);
    e.left_child_click = true;
    w().SendMessage(dialog, wm::parentnotify, wm::rbuttondown, (40 << 16) | 30);
    EXPECT_EQ(w().GetFocus(), 0);
    EXPECT_TRUE(e.right_child_click);
    EXPECT_FALSE(e.left_child_click);
    EXPECT_EQ(e.mouse_x, 30);
    EXPECT_EQ(e.mouse_y, 40);
    // A left press records no child click; the position only while a static control (a
    // class beginning with "S") has the focus.
    e.right_child_click = false;
    w().SetFocus(first);
    w().SendMessage(dialog, wm::parentnotify, wm::lbuttondown, (7 << 16) | 5);
    EXPECT_FALSE(e.left_child_click);
    EXPECT_EQ(e.mouse_x, 30);
    const std::uint16_t label = w().CreateWindow("STATIC", "", ws::child | ws::visible, 0, 0, 20, 20, dialog, 0);
    w().SetFocus(label);
    w().SendMessage(dialog, wm::parentnotify, wm::lbuttondown, (7 << 16) | 5);
    EXPECT_EQ(e.mouse_x, 5);
    EXPECT_EQ(e.mouse_y, 7);
}

TEST_F(ScriptDialogsTest, ADestroyedDialogIsNoLongerCurrentAndItsHandleIsNotReusedSoon)
{
    command(1000, first, 0);
    ASSERT_EQ(e.current_dialog, dialog);
    const std::uint16_t old = dialog;
    ASSERT_TRUE(w().DestroyWindow(dialog));
    EXPECT_EQ(e.current_dialog, 0);
    for (int i = 0; i < 50; ++i) {
        const std::uint16_t h = w().CreateWindow("PLAIN", "", ws::popup, 0, 0, 10, 10, 0, 0);
        EXPECT_NE(h, old);
        EXPECT_NE(h, first);
        w().DestroyWindow(h);
    }
}

TEST_F(ScriptDialogsTest, ScrollRequestsMoveAScrollBarControlWithinItsRange)
{
    const std::uint16_t bar = w().CreateWindow("FAKEBAR", "", ws::child | ws::visible, 0, 0, 100, 16, dialog, 1002);
    struct Case {
        int minimum, maximum, pos;
        std::uint16_t request;
        int thumb;
        int expected;
    };
    const Case cases[] = {
        {0, 100, 50, sb::lineup, 0, 49},
        {0, 100, 0, sb::lineup, 0, 0},        // at the minimum: unchanged
        {0, 100, 100, sb::linedown, 0, 100},  // at the maximum: unchanged
        {0, 100, 50, sb::pageup, 0, 40},      // a page is (max - min + 1) / 10
        {0, 100, 95, sb::pagedown, 0, 100},   // clamped to the range
        {0, 5, 2, sb::pagedown, 0, 3},        // at least 1
        {-50, 49, 0, sb::pageup, 0, -10},
        {0, 100, 20, sb::thumbtrack, 77, 77},
        {0, 100, 20, sb::thumbposition, 33, 33},
        {10, 90, 50, sb::top, 0, 10},
        {10, 90, 50, sb::bottom, 0, 90},
        {0, 100, 20, sb::endscroll, 0, 20},
    };
    for (const Case& c : cases) {
        fake = {c.minimum, c.maximum, c.pos};
        e.last_character = 0;
        w().SendMessage(dialog, wm::hscroll, c.request, static_cast<std::int32_t>((bar << 16) | (c.thumb & 0xFFFF)));
        EXPECT_EQ(fake.pos, c.expected) << "request " << c.request << " from " << c.pos;
        EXPECT_EQ(e.last_character, 255);
    }
    // The main window moves them the same way.
    fake = {0, 100, 50};
    w().SendMessage(ui(in).main_window, wm::vscroll, sb::pagedown, static_cast<std::int32_t>(bar << 16));
    EXPECT_EQ(fake.pos, 60);
    // Without a control nothing moves, and the pseudo character still comes.
    e.last_character = 0;
    w().SendMessage(dialog, wm::vscroll, sb::pagedown, 0);
    EXPECT_EQ(fake.pos, 60);
    EXPECT_EQ(e.last_character, 255);
}

TEST(ControlIdCounter, GoesBackTo1000After32767)
{
    test::TestRun r{{}};
    controls(r.in).next_id = 32766;
    EXPECT_EQ(TakeControlId(r.in), 32766);
    EXPECT_EQ(TakeControlId(r.in), 32767);
    EXPECT_EQ(TakeControlId(r.in), 1000);
    EXPECT_EQ(TakeControlId(r.in), 1001);
}

} // namespace
} // namespace zorv
