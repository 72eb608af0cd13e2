// A dialog with a control of every class, flat and in the sculpted look of the
// three-dimensional controls: the frame, the background, and the controls on it. Compared
// with reference PNGs in golden/ (a missing one is written as a candidate, to be looked at
// before it is committed).

#include "platform/user/dialogs/dialog_manager.h"

#include "support/golden_picture.h"

#include <gtest/gtest.h>

#include <string>

namespace zorv {
namespace {

// The bool parameter is the look: false leaves the dialog flat, true switches sculpt_dialogs on
// before the dialog is created. Each value runs with a fixture and a WindowManager of its own, so
// nothing drawn or focused in one look can reach the picture of the other.
class DialogLook : public ::testing::TestWithParam<bool> {
protected:
    WindowManager user{300, 230};
};

// The lambda gives each value a readable suffix, as in
// Looks/DialogLook.EveryControlOnADialog/sculpted, in place of a bare index.
INSTANTIATE_TEST_SUITE_P(Looks, DialogLook, testing::Values(false, true),
    [](const auto& info) { return info.param ? "sculpted" : "flat"; });

TEST_P(DialogLook, EveryControlOnADialog)
{
    using ws::tabstop;
    DialogTemplate t;
    t.style = ws::popup | ws::caption | ws::sysmenu | ds::modalframe | ds::setfont;
    t.x = 2, t.y = 2, t.cx = 160, t.cy = 112;
    t.caption = "Bestellung";
    t.font_face = "Helv";
    t.font_points = 8;
    t.items = {
        {"STATIC", "&Name:", 0, ss::left, 6, 8, 28, 8},
        {"EDIT", "Meier", 101, ws::border | tabstop | ws::group | es::autohscroll, 36, 6, 74, 12},
        {"BUTTON", "Zahlung", 0, bs::groupbox, 6, 22, 66, 40},
        {"BUTTON", "&Bar", 201, bs::autoradiobutton | tabstop | ws::group, 12, 34, 50, 10},
        {"BUTTON", "&Karte", 202, bs::autoradiobutton, 12, 46, 50, 10},
        {"BUTTON", "&Quittung", 301, bs::autocheckbox | tabstop | ws::group, 76, 24, 36, 10},
        {"LISTBOX", "", 401, ws::border | ws::vscroll | tabstop | lbs::notify | lbs::hasstrings, 76, 38, 36, 34},
        {"COMBOBOX", "", 501, ws::border | ws::vscroll | tabstop | cbs::dropdownlist | cbs::hasstrings, 6, 68, 66, 50},
        {"SCROLLBAR", "", 601, tabstop | sbs::horz, 6, 86, 66, 10},
        {"BUTTON", "&Hilfe", 9, bs::pushbutton | tabstop | ws::disabled, 116, 94, 40, 14},
        {"BUTTON", "OK", idc::ok, bs::defpushbutton | tabstop | ws::group, 116, 6, 40, 14},
        {"BUTTON", "Abbrechen", idc::cancel, bs::pushbutton | tabstop, 116, 24, 40, 14},
    };
    // Has to come before the creation, since new dialogs take the look from this switch.
    user.sculpt_dialogs = GetParam();
    const std::uint16_t d = CreateDialogIndirect(user, 0, t, [](std::uint16_t, std::uint16_t m, std::uint16_t, std::int32_t) {
        return m == wm::initdialog;
    });
    ASSERT_NE(d, 0);
    // A template carries styles and a text but no entries, so both lists are filled through
    // messages. Indices count from 0: setcursel 1 picks Birne, and 0 further down picks Rechnung.
    for (const char* e : {"Apfel", "Birne", "Kirsche", "Pflaume"})
        user.send_text(GetDlgItem(user, d, 401), lb::addstring, 0, e);
    SendDlgItemMessage(user, d, 401, lb::setcursel, 1, 0);
    for (const char* e : {"Rechnung", "Lastschrift"})
        user.send_text(GetDlgItem(user, d, 501), cb::addstring, 0, e);
    SendDlgItemMessage(user, d, 501, cb::setcursel, 0, 0);
    // The range comes first so that position 30 lies inside 0 to 100. Only the second call asks
    // for a redraw.
    user.SetScrollRange(GetDlgItem(user, d, 601), sb::ctl, 0, 100, false);
    user.SetScrollPos(GetDlgItem(user, d, 601), sb::ctl, 30, true);
    CheckRadioButton(user, d, 201, 202, 202);
    CheckDlgButton(user, d, 301, 1);
    user.ShowWindow(d, sw::shownormal);
    // Painting happens as queued messages are dispatched, so the queue is emptied before the
    // screen is compared.
    Message m;
    while (user.PeekMessage(m, true))
        user.DispatchMessage(m);
    expect_picture(user.screen(), GetParam() ? "dialog_sculpted.png" : "dialog_flat.png");
}

} // namespace
} // namespace zorv
