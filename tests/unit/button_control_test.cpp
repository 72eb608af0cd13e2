// The class "BUTTON": what clicks, the space bar and the BM_ messages do to each kind, and
// what the parent is told.

#include "control_harness.h"

#include "platform/host/scripted_input.h"

namespace zorv::test {
namespace {

using ButtonTest = ControlHarness;

TEST_F(ButtonTest, ClicksToggleTheAutomaticKindsAndTellTheParent)
{
    struct Case {
        std::uint32_t style;
        std::vector<std::int32_t> checks; // BM_GETCHECK after each of three clicks
    };
    const Case cases[] = {
        {bs::pushbutton, {0, 0, 0}},
        {bs::defpushbutton, {0, 0, 0}},
        {bs::checkbox, {0, 0, 0}},
        {bs::autocheckbox, {1, 0, 1}},
        {bs::threestate, {0, 0, 0}},
        {bs::auto3state, {1, 2, 0}},
        {bs::radiobutton, {0, 0, 0}},
        {bs::autoradiobutton, {1, 1, 1}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        const std::uint16_t b = make("button", "&Knopf", c.style | ws::tabstop, 20, 20, 100, 24, 1000);
        taken();
        for (std::int32_t want : c.checks) {
            click(at(b, 10, 12));
            EXPECT_EQ(send(b, bm::getcheck), want);
            EXPECT_EQ(taken(), (std::vector<Received>{{wm::command, 1000, from(b, bn::clicked)}}));
        }
        EXPECT_EQ(wm_.GetFocus(), b) << "a click gives the button the focus";
        EXPECT_EQ(wm_.GetCapture(), 0);
        wm_.DestroyWindow(b);
    }
}

TEST_F(ButtonTest, AnAutomaticRadioButtonUnchecksTheOthersOfItsGroupOnly)
{
    const std::uint16_t frame = make("BUTTON", "Farbe", bs::groupbox | ws::group, 10, 10, 200, 100, 1000);
    const std::uint16_t red = make("BUTTON", "Rot", bs::autoradiobutton | ws::tabstop, 20, 30, 80, 20, 1001);
    const std::uint16_t manual = make("BUTTON", "Gelb", bs::radiobutton, 20, 50, 80, 20, 1002);
    const std::uint16_t green = make("BUTTON", "Gr\xFCn", bs::autoradiobutton | ws::tabstop, 20, 70, 80, 20, 1003);
    const std::uint16_t other = make("BUTTON", "Gro\xDF", bs::autoradiobutton | ws::group, 220, 30, 80, 20, 1004);
    send(manual, bm::setcheck, 1);
    send(other, bm::setcheck, 1);
    click(at(red, 5, 10)); // through the group box, which lets the mouse pass
    EXPECT_EQ(send(red, bm::getcheck), 1);
    click(at(green, 5, 10));
    EXPECT_EQ(send(green, bm::getcheck), 1);
    EXPECT_EQ(send(red, bm::getcheck), 0);
    EXPECT_EQ(send(manual, bm::getcheck), 1) << "only automatic radio buttons are unchecked";
    EXPECT_EQ(send(other, bm::getcheck), 1) << "the next WS_GROUP starts another group";
    // The checked radio button is the one of its group that Tab stops at.
    EXPECT_FALSE(wm_.GetWindowLong(red, -16) & ws::tabstop);
    EXPECT_TRUE(wm_.GetWindowLong(green, -16) & ws::tabstop);
    EXPECT_EQ(send(frame, bm::getcheck), 0);
}

TEST_F(ButtonTest, StateMessagesAndDialogCodes)
{
    const std::uint16_t box = make("BUTTON", "Drei", bs::auto3state, 20, 20, 100, 20, 1);
    const std::uint16_t two = make("BUTTON", "Zwei", bs::autocheckbox, 20, 50, 100, 20, 2);
    const std::uint16_t push = make("BUTTON", "OK", bs::pushbutton, 20, 80, 80, 24, 3);
    send(box, bm::setcheck, 2);
    send(two, bm::setcheck, 2);
    EXPECT_EQ(send(box, bm::getcheck), 2);
    EXPECT_EQ(send(two, bm::getcheck), 1) << "two states only";
    send(box, bm::setstate, 1);
    EXPECT_EQ(send(box, bm::getstate), 2 | 0x0004);
    wm_.SetFocus(box);
    send(box, bm::setstate, 0);
    EXPECT_EQ(send(box, bm::getstate), 2 | 0x0008);
    EXPECT_EQ(send(push, bm::getcheck), 0);

    EXPECT_EQ(send(push, wm::getdlgcode), dlgc::button | dlgc::undefpushbutton);
    send(push, bm::setstyle, bs::defpushbutton, 1);
    EXPECT_EQ(send(push, wm::getdlgcode), dlgc::button | dlgc::defpushbutton);
    EXPECT_EQ(wm_.GetWindowLong(push, -16) & 0xFFFF, bs::defpushbutton);
    EXPECT_TRUE(wm_.GetWindowLong(push, -16) & ws::visible) << "the window styles stay";
    const std::uint16_t radio = make("BUTTON", "R", bs::autoradiobutton, 20, 110, 80, 20, 4);
    const std::uint16_t group = make("BUTTON", "G", bs::groupbox, 120, 110, 80, 40, 5);
    EXPECT_EQ(send(radio, wm::getdlgcode), dlgc::button | dlgc::radiobutton);
    EXPECT_EQ(send(two, wm::getdlgcode), dlgc::button);
    EXPECT_EQ(send(group, wm::getdlgcode), dlgc::static_);
}

TEST_F(ButtonTest, TheMouseShowsThePressAndOnlyAReleaseOverTheButtonClicks)
{
    const std::uint16_t b = make("BUTTON", "OK", bs::pushbutton, 50, 50, 80, 24, 7);
    taken();
    wm_.input_mouse_move(at(b, 10, 10));
    wm_.input_mouse_button(at(b, 10, 10), 0, true);
    drain();
    EXPECT_EQ(send(b, bm::getstate) & 0x0004, 0x0004);
    EXPECT_EQ(wm_.GetCapture(), b);
    // Out of the button it shows up again, back over it pushed.
    wm_.input_mouse_move(at(b, 200, 10));
    drain();
    EXPECT_EQ(send(b, bm::getstate) & 0x0004, 0);
    wm_.input_mouse_move(at(b, 5, 5));
    drain();
    EXPECT_EQ(send(b, bm::getstate) & 0x0004, 0x0004);
    wm_.input_mouse_move(at(b, 200, 10));
    wm_.input_mouse_button(at(b, 200, 10), 0, false);
    drain();
    EXPECT_EQ(wm_.GetCapture(), 0);
    EXPECT_TRUE(taken().empty()) << "let go outside: no click";

    // A double click on a push button is two clicks; on a radio button the second one is
    // BN_DOUBLECLICKED.
    const std::uint16_t radio = make("BUTTON", "R", bs::autoradiobutton, 50, 100, 80, 20, 8);
    taken();
    for (std::uint16_t w : {b, radio}) {
        const Point p = at(w, 5, 5);
        wm_.input_mouse_move(p);
        wm_.input_mouse_button(p, 0, true);
        wm_.input_mouse_button(p, 0, false);
        wm_.input_mouse_button(p, 0, true, true);
        wm_.input_mouse_button(p, 0, false);
        drain();
    }
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::command, 7, from(b, bn::clicked)},
                           {wm::command, 7, from(b, bn::clicked)}, {wm::command, 8, from(radio, bn::clicked)},
                           {wm::command, 8, from(radio, bn::doubleclicked)}}));
}

TEST_F(ButtonTest, TheSpaceBarClicksTheFocusedButtonAndDisabledButtonsIgnoreTheMouse)
{
    const std::uint16_t box = make("BUTTON", "&Ja", bs::autocheckbox, 20, 20, 100, 20, 3);
    wm_.SetFocus(box);
    taken();
    wm_.input_key(vk::space, true);
    drain();
    EXPECT_EQ(send(box, bm::getstate), 0x0004 | 0x0008);
    wm_.input_key(vk::space, false);
    drain();
    EXPECT_EQ(send(box, bm::getcheck), 1);
    EXPECT_EQ(taken(), (std::vector<Received>{{wm::command, 3, from(box, bn::clicked)}}));
    // Losing the focus while the space bar is held is no click.
    wm_.input_key(vk::space, true);
    drain();
    wm_.SetFocus(owner);
    key(vk::space);
    EXPECT_EQ(send(box, bm::getcheck), 1);
    EXPECT_EQ(send(box, bm::getstate), 1);

    wm_.EnableWindow(box, false);
    click(at(box, 5, 5));
    EXPECT_EQ(send(box, bm::getcheck), 1);
    EXPECT_TRUE(taken().empty());
}

TEST_F(ButtonTest, AClickOnAGroupBoxReachesTheParent)
{
    const std::uint16_t frame = make("BUTTON", "Gruppe", bs::groupbox | ws::group, 10, 10, 200, 100, 9);
    taken();
    click(at(frame, 100, 50));
    const auto got = taken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, wm::lbuttondown);
    EXPECT_NE(wm_.GetFocus(), frame);
}

// What answers WM_NCHITTEST with HTTRANSPARENT takes no click: the controls inside a group
// box or a static frame (as its children too), and whatever lies below such a window among
// its siblings, get it.
TEST_F(ButtonTest, ClicksPassThroughWindowsThatAnswerTransparent)
{
    WindowClass glass;
    glass.name = "Glas";
    glass.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
        return m == wm::nchittest ? ht::transparent : wm_.DefWindowProc(w, m, wp, lp);
    };
    wm_.RegisterClass(glass);
    struct Case {
        const char* over;
        const char* over_class;
        std::uint32_t over_style;
        bool box_inside; // the check box a child of the window over it
    };
    const Case cases[] = {
        {"a group box, the box its child", "BUTTON", bs::groupbox, true},
        {"a group box, the box its sibling", "BUTTON", bs::groupbox, false},
        {"a static frame, the box its child", "STATIC", ss::blackframe, true},
        {"a window of its own class", "Glas", 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.over);
        // The first child made lies on top.
        const std::uint16_t over = make(c.over_class, "Rahmen", c.over_style, 10, 10, 200, 100, 9);
        EXPECT_EQ(static_cast<std::int16_t>(send(over, wm::nchittest, 0, at(over, 50, 50).x | (at(over, 50, 50).y << 16))),
            ht::transparent);
        const std::uint16_t box = c.box_inside
            ? wm_.CreateWindow("BUTTON", "Innen", ws::child | ws::visible | bs::autocheckbox, 20, 30, 100, 20, over, 10)
            : make("BUTTON", "Innen", bs::autocheckbox, 30, 40, 100, 20, 10);
        drain();
        EXPECT_EQ(wm_.WindowFromPoint(at(box, 5, 5)), box);
        click(at(box, 5, 5));
        EXPECT_EQ(send(box, bm::getcheck), 1);
        EXPECT_EQ(wm_.GetFocus(), box);
        // Beside the box the click goes on to the owner below.
        taken();
        click(at(over, 150, 80));
        const auto got = taken();
        ASSERT_EQ(got.size(), 1u);
        EXPECT_EQ(got[0].message, wm::lbuttondown);
        wm_.DestroyWindow(box);
        wm_.DestroyWindow(over);
    }
}

// The events of a run's events file reach a button as a person's clicks and keys would.
TEST_F(ButtonTest, ScriptedClicksAndKeysClickButtons)
{
    const std::uint16_t box = make("BUTTON", "&Ja", bs::autocheckbox | ws::tabstop, 30, 40, 100, 20, 1001);
    taken();
    ScriptEvent mouse;
    mouse.kind = ScriptEvent::Kind::mouse_button;
    mouse.position = {35, 50}; // client coordinates of the main window
    ScriptedInput::deliver(mouse, wm_, owner);
    drain();
    ScriptEvent by_id;
    by_id.kind = ScriptEvent::Kind::click;
    by_id.id = 1001;
    ScriptedInput::deliver(by_id, wm_, owner);
    drain();
    ScriptEvent space;
    space.kind = ScriptEvent::Kind::key;
    space.code = vk::space;
    ScriptedInput::deliver(space, wm_, owner);
    drain();
    EXPECT_EQ(send(box, bm::getcheck), 1);
    EXPECT_EQ(taken(), std::vector<Received>(3, {wm::command, 1001, from(box, bn::clicked)}));
}

} // namespace
} // namespace zorv::test
