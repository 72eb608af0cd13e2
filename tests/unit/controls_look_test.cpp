// How buttons, static controls and scroll bars look in their states (normal, focused, pushed,
// checked, third state, disabled), flat and three-dimensional, and a window's own bars.
// Pictures are compared with reference PNGs in golden/ (a missing one is written as a
// candidate, to be looked at before it is committed).

#include "control_harness.h"
#include "support/golden_picture.h"

#include <string>

namespace zorv::test {
namespace {

// Lays out one form with the control kinds side by side and compares the drawn screen with a
// stored picture. The tests choose the focus themselves after form() has returned.
class ControlsLook : public ControlHarness {
protected:
    // One of each kind and state; `focus` takes the focus at the end.
    void form(bool sculpted, std::uint16_t& focus_button, std::uint16_t& focus_box, std::uint16_t& focus_bar)
    {
        // The brush belongs to the window class, so the owner has to be painted again to show the
        // grey ground.
        if (sculpted) {
            wm_.SetClassWord(owner, -10, wm_.gdi().GetStockObject(stock::ltgray_brush));
            wm_.InvalidateRect(owner, nullptr, true);
        }
        std::vector<std::uint16_t> made;
        // Ids follow the order of creation: the first control gets 100, the second 101. A new
        // control in the middle shifts the ids behind it.
        auto add = [&](const char* cls, const char* text, std::uint32_t style, int x, int y, int w, int h) {
            const std::uint16_t c = make(cls, text, style, x, y, w, h, static_cast<std::uint16_t>(100 + made.size()));
            made.push_back(c);
            return c;
        };
        focus_button = add("BUTTON", "&OK", bs::defpushbutton | ws::tabstop, 8, 8, 70, 24);
        add("BUTTON", "&Abbruch", bs::pushbutton, 86, 8, 70, 24);
        // The literal is split after \xFC because a hex escape takes in every hex digit that
        // follows, and the c of "ckt" is one.
        const std::uint16_t pushed = add("BUTTON", "Gedr\xFC" "ckt", bs::pushbutton, 164, 8, 70, 24);
        const std::uint16_t grey = add("BUTTON", "&Hilfe", bs::pushbutton, 242, 8, 70, 24);

        add("BUTTON", "&Gruppe", bs::groupbox | ws::group, 8, 40, 150, 140);
        add("BUTTON", "&Leer", bs::autocheckbox, 16, 58, 100, 18);
        const std::uint16_t checked = add("BUTTON", "Gek&reuzt", bs::autocheckbox, 16, 78, 130, 18);
        const std::uint16_t third = add("BUTTON", "&Dritter Zustand", bs::auto3state, 16, 98, 130, 18);
        focus_box = add("BUTTON", "&Fokus", bs::autocheckbox, 16, 118, 130, 18);
        const std::uint16_t left = add("BUTTON", "Links&text", bs::autocheckbox | bs::lefttext, 16, 138, 130, 18);
        const std::uint16_t box_held = add("BUTTON", "", bs::autocheckbox, 124, 58, 20, 18);
        const std::uint16_t off = add("BUTTON", "&Aus", bs::autocheckbox, 16, 158, 130, 18);

        // The group style starts a new group here, so the radio buttons below are kept apart from
        // the check boxes above.
        add("BUTTON", "&Farbe", bs::groupbox | ws::group, 166, 40, 146, 100);
        const std::uint16_t red = add("BUTTON", "&Rot", bs::autoradiobutton, 174, 58, 120, 18);
        add("BUTTON", "Gr\xFCn", bs::autoradiobutton, 174, 78, 120, 18);
        const std::uint16_t held = add("BUTTON", "Gedr\xFC" "ckt", bs::autoradiobutton, 174, 98, 120, 18);
        const std::uint16_t off_radio = add("BUTTON", "Blau", bs::autoradiobutton, 174, 118, 120, 18);

        add("STATIC", "Ein langer Text, der umbrochen wird.", ss::left, 8, 186, 100, 48);
        add("STATIC", "Mitte", ss::center, 112, 190, 60, 16);
        add("STATIC", "Rechts", ss::right, 112, 208, 60, 16);
        const std::uint16_t grey_text = add("STATIC", "&Grau", ss::left, 176, 190, 50, 16);
        // An icon control takes its text as the name of the icon and not as a caption, and needs
        // no size given.
        add("STATIC", "ZORVAN", ss::icon, 230, 150, 0, 0);
        add("STATIC", "", ss::blackframe, 270, 150, 30, 30);
        add("STATIC", "", ss::grayrect, 176, 210, 40, 12);

        const std::uint16_t across = add("SCROLLBAR", "", sbs::horz | ws::border, 8, 238, 200, 17);
        focus_bar = add("SCROLLBAR", "", sbs::vert | ws::tabstop, 320, 8, 17, 150);
        // The one bar that is left out of the range loop below, so it shows how a bar looks
        // without a range set by the program.
        const std::uint16_t empty = add("SCROLLBAR", "", sbs::vert, 344, 8, 17, 150);
        const std::uint16_t grey_bar = add("SCROLLBAR", "", sbs::horz, 220, 238, 120, 17);
        for (std::uint16_t bar : {across, focus_bar, grey_bar})
            wm_.SetScrollRange(bar, sb::ctl, 0, 100, false);
        wm_.SetScrollPos(across, sb::ctl, 30, false);
        // The end of the range, so the thumb is drawn against the lower arrow; the other two bars
        // show positions in between.
        wm_.SetScrollPos(focus_bar, sb::ctl, 100, false);
        wm_.SetScrollPos(grey_bar, sb::ctl, 50, false);
        (void)empty;

        // The look is a property of each window and is set after make() has already painted the
        // control once, so the whole form is painted again at the end.
        for (std::uint16_t c : made)
            if (Window* w = wm_.find(c))
                w->sculpted = sculpted;
        // Sets the pushed look by message. A real press would start mouse tracking and end with
        // the release, too early for the picture.
        send(pushed, bm::setstate, 1);
        send(held, bm::setstate, 1);
        send(box_held, bm::setstate, 1);
        send(checked, bm::setcheck, 1);
        // Value 2 is the third state, which only the three-state box among these controls has.
        send(third, bm::setcheck, 2);
        send(left, bm::setcheck, 1);
        send(red, bm::setcheck, 1);
        send(off, bm::setcheck, 1);
        // Disabled after the check marks are set, so the form shows a disabled box with a mark
        // (off) and a disabled radio button without one (off_radio).
        for (std::uint16_t c : {grey, off, off_radio, grey_text, grey_bar})
            wm_.EnableWindow(c, false);
        // The owner first and then each child, so that neither the old ground nor a control in its
        // earlier look stays on the screen.
        wm_.InvalidateRect(owner, nullptr, true);
        for (std::uint16_t c : made)
            wm_.InvalidateRect(c, nullptr, true);
        drain();
    }
    Rect owner_rect()
    {
        Rect r;
        wm_.GetWindowRect(owner, r);
        return r;
    }
};

TEST_F(ControlsLook, FlatWithTheFocusOnAPushButton)
{
    std::uint16_t button = 0, box = 0, bar = 0;
    form(false, button, box, bar);
    // Moving the focus changes how the button is drawn, so the queue is drained once more before
    // the picture is taken.
    wm_.SetFocus(button);
    drain();
    expect_picture(wm_.screen(), owner_rect(), "controls_flat.png");
}

TEST_F(ControlsLook, SculptedWithTheFocusOnACheckBox)
{
    std::uint16_t button = 0, box = 0, bar = 0;
    form(true, button, box, bar);
    wm_.SetFocus(box);
    drain();
    expect_picture(wm_.screen(), owner_rect(), "controls_sculpted.png");
}

TEST_F(ControlsLook, AFocusedScrollBarAndAWindowsOwnBarsWithTheirCorner)
{
    std::uint16_t button = 0, box = 0, bar = 0;
    form(false, button, box, bar);
    wm_.SetFocus(bar);
    // A child of the owner's own class, because that window has no drawing of its own and leaves
    // just the border, the two bars and the corner between them. Its id 300 is clear of those
    // form() gives out.
    const std::uint16_t list = make("Owner", "", ws::border | ws::vscroll | ws::hscroll, 220, 160, 120, 70, 300);
    wm_.SetScrollPos(list, sb::vert, 20, true);
    drain();
    Rect r;
    wm_.GetWindowRect(bar, r);
    Rect l;
    wm_.GetWindowRect(list, l);
    // The smallest rectangle around both windows; the parts of the form that lie between them are
    // compared too.
    expect_picture(wm_.screen(), r.unite(l), "scroll_bars.png");
}

TEST_F(ControlsLook, ATopLevelWindowsOwnBarsInItsSizingFrame)
{
    // Starts at x 420, to the right of the owner, which ends at 410, so the two windows do not
    // overlap in the picture.
    const std::uint16_t w = wm_.CreateWindow("Owner", "Bl\xE4ttern",
        ws::caption | ws::sysmenu | ws::thickframe | ws::vscroll | ws::hscroll | ws::visible, 420, 40, 180, 140, 0, 0);
    wm_.SetScrollRange(w, sb::horz, 0, 4, false);
    // Position 4 is the end of the range 0 to 4.
    wm_.SetScrollPos(w, sb::horz, 4, true);
    drain();
    // The down arrow held: it shows pushed until let go.
    Rect r;
    wm_.GetWindowRect(w, r);
    Bitmap held;
    // While the button is down the manager waits for input in its own loop and calls this. The
    // first call copies the screen with the arrow pushed and then queues the release that ends the
    // loop; later calls only report whether input is waiting. It refers to local variables, so it
    // is valid only while this test body runs.
    wm_.wait_for_input = [&] {
        if (held.width() == 0) {
            held = wm_.screen();
            wm_.input_mouse_button({r.right - 12, r.bottom - 4 - 16 - 8}, 0, false);
        }
        return !wm_.queue_empty();
    };
    wm_.input_mouse_move({r.right - 12, r.bottom - 4 - 16 - 8});
    // Press and release use the same point, for this window (588, 152), so the pointer is still on
    // the arrow when it is let go.
    wm_.input_mouse_button({r.right - 12, r.bottom - 4 - 16 - 8}, 0, true);
    drain();
    // An empty bitmap means the wait was never entered and there is no picture to compare.
    ASSERT_GT(held.width(), 0);
    expect_picture(held, r, "window_bars.png");
}

} // namespace
} // namespace zorv::test
