// The dialog manager over small stand-in controls that answer WM_GETDLGCODE, BM_ and EM_SETSEL
// as the standard ones do: dialog units, creation from a template, WM_INITDIALOG and the
// focus, Tab and the arrow keys, the default button, Enter and Escape, mnemonics, DefDlgProc's
// DM_ messages and the modal loop.

#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/window_manager_internal.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

namespace zorv {
namespace {

// The two style bits that steer the keyboard: the first marks a stop for Tab, the second starts a
// new run of controls for the arrow keys.
constexpr std::uint32_t tab = ws::tabstop;
constexpr std::uint32_t group = ws::group;

class Dialogs : public ::testing::Test {
protected:
    Dialogs()
    {
        WindowClass button;
        button.name = "TBUTTON";
        button.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            return button_proc(w, m, wp, lp);
        };
        user.RegisterClass(button);
        WindowClass edit;
        edit.name = "TEDIT";
        edit.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            // Characters and arrows are claimed in either case, the remaining keys only by a
            // multi-line edit. That difference is why Enter presses the default button from the
            // form's edit but arrives as text in a multi-line one.
            if (m == wm::getdlgcode)
                return dlgc::wantchars | dlgc::hassetsel | dlgc::wantarrows
                    | ((user.find(w)->style & es::multiline) ? dlgc::wantallkeys : 0);
            if (m == em::setsel)
                selections[w] = lp;
            if (m == wm::char_)
                typed[w] += static_cast<char>(wp);
            return user.DefWindowProc(w, m, wp, lp);
        };
        user.RegisterClass(edit);
        WindowClass label;
        label.name = "TSTATIC";
        label.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            return m == wm::getdlgcode ? dlgc::static_ : user.DefWindowProc(w, m, wp, lp);
        };
        user.RegisterClass(label);
        // Plays the person at the keyboard: each wait runs the next step, and false reports that
        // no input will come any more. With steps left empty the very first wait returns false,
        // which the test of modal dialogs with nothing to wait for relies on.
        user.wait_for_input = [this] {
            if (step >= steps.size())
                return false;
            // The index moves on before the step runs, so a step that led to another wait would
            // get the following step and not itself again.
            steps[step++]();
            return true;
        };
    }

    // A check box, radio button or push button that Space clicks.
    std::int32_t button_proc(std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp)
    {
        Window* self = user.find(w);
        // Read afresh for each message, because bm::setstyle can turn a push button into the
        // default one and back.
        const std::uint32_t kind = self->style & bs::type_mask;
        switch (m) {
        case wm::getdlgcode:
            // These answers tell the dialog manager what kind of control it faces, so a class
            // named TBUTTON can stand in for the real one. A group box answers like a label, a
            // check box as a plain button without a push or radio flag.
            switch (kind) {
            case bs::pushbutton: return dlgc::button | dlgc::undefpushbutton;
            case bs::defpushbutton: return dlgc::button | dlgc::defpushbutton;
            case bs::autoradiobutton: return dlgc::button | dlgc::radiobutton;
            case bs::groupbox: return dlgc::static_;
            default: return dlgc::button;
            }
        // Only the type bits are exchanged. Tab stop, group, visible and disabled share the same
        // word and have to survive a change of the default frame.
        case bm::setstyle: self->style = (self->style & ~bs::type_mask) | wp; return 0;
        case bm::getcheck: return checks[w];
        case bm::setcheck: checks[w] = wp; return 0;
        // The release of Space is the click; pressing it down falls through to DefWindowProc.
        case wm::keyup:
            if (wp != vk::space)
                return 0;
            if (kind == bs::autocheckbox)
                checks[w] = !checks[w];
            // Clears the radio buttons of the whole parent, whatever their group, and then sets
            // its own check. A dialog built from this class can therefore hold just one group of
            // radio buttons.
            if (kind == bs::autoradiobutton) {
                for (std::uint16_t c : user.children(self->parent))
                    if ((user.find(c)->style & bs::type_mask) == bs::autoradiobutton)
                        checks[c] = 0;
                checks[w] = 1;
            }
            // The check is already updated when the parent hears of the click, so a procedure that
            // asks for the state gets the new one. The id travels in wp and the control's handle
            // in lp.
            user.SendMessage(self->parent, wm::command, self->id, w);
            return 0;
        default: return user.DefWindowProc(w, m, wp, lp);
        }
    }

    // Position and size are in dialog units. By default all controls lie on the same spot, which
    // does no harm here because the keyboard order follows the order of the items and not their
    // place.
    static DialogItemTemplate item(std::string cls, std::string text, std::uint16_t id, std::uint32_t style,
        int x = 4, int y = 4, int cx = 40, int cy = 12)
    {
        return {std::move(cls), std::move(text), id, style, x, y, cx, cy};
    }

    // A form: a label with a mnemonic, an edit, a group of three radio buttons, a check box,
    // a disabled and an invisible tab stop, OK (default) and Cancel.
    DialogTemplate form()
    {
        DialogTemplate t;
        t.name = "FORM";
        // Without ws::visible a modeless dialog made from this form stays hidden until a test
        // shows it or adds the bit.
        t.style = ws::popup | ws::caption | ds::modalframe;
        t.x = 10, t.y = 10, t.cx = 200, t.cy = 120;
        t.caption = "Form";
        // The order of the items is the tab order. Some tests also change items by index, where
        // items[8] is OK and items[9] is Cancel, so a control inserted before those two would
        // shift them.
        t.items = {
            item("TSTATIC", "&Name:", 10, 0),
            item("TEDIT", "", 11, tab | group),
            item("TBUTTON", "&Eins", 21, bs::autoradiobutton | tab | group),
            item("TBUTTON", "&Zwei", 22, bs::autoradiobutton),
            item("TBUTTON", "&Drei", 23, bs::autoradiobutton),
            item("TBUTTON", "&Kasten", 30, bs::autocheckbox | tab | group),
            item("TBUTTON", "Aus", 31, bs::pushbutton | tab | ws::disabled),
            item("TBUTTON", "Weg", 32, bs::pushbutton | tab),
            item("TBUTTON", "OK", idc::ok, bs::defpushbutton | tab | group),
            item("TBUTTON", "&Abbrechen", idc::cancel, bs::pushbutton | tab),
        };
        return t;
    }

    // A modeless dialog whose procedure records its commands (and returns `init` for
    // WM_INITDIALOG).
    std::uint16_t open(const DialogTemplate& t, bool init = true)
    {
        // The 77 is the creation parameter that WM_INITDIALOG has to hand on in lp.
        const std::uint16_t d = CreateDialogIndirect(user, 0, t, recorder(init), 77);
        // Item 32 is hidden after creation, since the template's controls are made visible. A
        // template without such an item gives handle 0 and nothing is hidden.
        if (const std::uint16_t weg = GetDlgItem(user, d, 32))
            user.ShowWindow(weg, sw::hide);
        return d;
    }
    DialogProc recorder(bool init = true)
    {
        // init is captured by value because the procedure is still called long after recorder()
        // has returned.
        return [this, init](std::uint16_t d, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            if (m == wm::initdialog) {
                init_wparam = wp;
                init_lparam = lp;
                return init;
            }
            if (m == wm::command)
                commands.push_back({wp, lp});
            (void)d;
            // False leaves the message to the default handling; recording a command does not count
            // as having dealt with it.
            return false;
        };
    }
    void key(std::uint16_t d, std::uint8_t vk, bool shift = false)
    {
        // Shift is set as key state around the call, because the key-down message names only the
        // key itself.
        if (shift)
            user.set_key_state(vk::shift, true);
        // The message is addressed to the focused window, or to the dialog itself when nothing has
        // the focus. True is expected even for a key the control keeps, since IsDialogMessage
        // passes such a key on itself.
        EXPECT_TRUE(IsDialogMessage(user, d, Message{user.GetFocus() ? user.GetFocus() : d, wm::keydown, vk, 1}));
        if (shift)
            user.set_key_state(vk::shift, false);
        // What the key gave (the character of a key the control takes) is delivered too.
        Message m;
        while (user.PeekMessage(m, true))
            if (!IsDialogMessage(user, d, m))
                user.DispatchMessage(m);
    }
    std::uint16_t dlgc_of(std::uint16_t control)
    {
        return static_cast<std::uint16_t>(user.SendMessage(control, wm::getdlgcode, 0, 0));
    }
    std::uint16_t focus_id() const
    {
        // 0 means no focus, but also a focused window whose id is 0. A test that must tell the two
        // apart asks GetFocus() directly.
        const Window* w = user.find(user.GetFocus());
        return w ? w->id : 0;
    }

    WindowManager user{640, 480};
    // This map and the next two are keyed by window handle, not by control id, so two dialogs made
    // from the same form do not mix their entries.
    std::map<std::uint16_t, int> checks;
    std::map<std::uint16_t, std::int32_t> selections;
    std::map<std::uint16_t, std::string> typed;
    // The wp and lp of each WM_COMMAND in order of arrival: the id first, then the control's
    // handle, or 0 when no control sent it.
    std::vector<std::pair<std::uint16_t, std::int32_t>> commands;
    std::uint16_t init_wparam = 0;
    std::int32_t init_lparam = 0;
    std::vector<std::function<void()>> steps;
    // Index of the next step to run. Once it equals steps.size(), all the scripted input has been
    // used.
    std::size_t step = 0;
};

TEST_F(Dialogs, DialogUnitsArePartsOfTheFontsBaseUnits)
{
    const DialogBaseUnits system = font_base_units(user, 0);
    EXPECT_GT(system.x, 3);
    EXPECT_EQ(system.y, user.gdi().ui_font().height());
    DialogTemplate t = form();
    const std::uint16_t d = open(t);
    // A horizontal unit is a quarter of the base width, a vertical one an eighth of the base
    // height, so {4, 8, 44, 20} comes to x, y, 11x and 2.5y. The added 4 rounds to the nearest
    // pixel: with y = 13, 20 * 13 = 260 and (260 + 4) / 8 = 33, where plain division would give
    // 32.
    const Rect r = MapDialogRect(user, d, {4, 8, 44, 20});
    EXPECT_EQ(r.left, system.x);
    EXPECT_EQ(r.top, system.y);
    EXPECT_EQ(r.right, 11 * system.x);
    EXPECT_EQ(r.bottom, (20 * system.y + 4) / 8);
    // The client area has the template's size in those units; the frame lies outside it.
    Rect client;
    user.GetClientRect(d, client);
    // The form's 200 by 120 units are 200 / 4 = 50 base widths and 120 / 8 = 15 base heights.
    EXPECT_EQ(client.width(), 50 * system.x);
    EXPECT_EQ(client.height(), 15 * system.y);
    Rect edit;
    user.GetWindowRect(GetDlgItem(user, d, 11), edit);
    EXPECT_EQ(edit.width(), 10 * system.x);

    // A face and size of its own: a font made for it, handed to every control.
    t.style |= ds::setfont;
    t.font_face = "Courier New";
    t.font_points = 20;
    const std::uint16_t c = open(t);
    const std::uint16_t font = dialog_font(user, c);
    ASSERT_NE(font, 0);
    EXPECT_NE(GetDialogBaseUnits(user, c).x, system.x);
    TextMetrics tm;
    // Text metrics describe the font selected into a device context, so a memory context is made
    // just for the measuring.
    const std::uint16_t dc = user.gdi().CreateCompatibleDC(0);
    user.gdi().SelectObject(dc, font);
    user.gdi().GetTextMetrics(dc, tm);
    user.gdi().DeleteDC(dc);
    EXPECT_EQ(tm.height, GetDialogBaseUnits(user, c).y);
    // 20 * 96 / 72 is 26.67, rounded to 27. Points measure the character height without the
    // internal leading, so that is taken off the cell height first.
    EXPECT_EQ(tm.height - tm.internal_leading, 27); // 20 points at 96 dots per inch
}

TEST_F(Dialogs, CreationMakesEveryControlAndTheInitialFocus)
{
    const DialogTemplate t = form();
    const std::uint16_t d = open(t);
    ASSERT_NE(d, 0);
    EXPECT_TRUE(is_dialog(user, d));
    std::string name;
    user.GetClassName(d, name);
    // The class name Windows itself gives to dialogs.
    EXPECT_EQ(name, "#32770");
    EXPECT_EQ(user.GetWindowText(d), "Form");
    EXPECT_EQ(user.children(d).size(), t.items.size());
    for (const DialogItemTemplate& i : t.items) {
        const Window* w = user.find(GetDlgItem(user, d, i.id));
        ASSERT_NE(w, nullptr) << i.id;
        // No item of the form asks for child or visible; creation adds both. Only 32 lacks
        // visible, because open() has hidden it.
        EXPECT_EQ(w->style & (ws::child | ws::visible), ws::child | (i.id == 32 ? 0 : ws::visible));
        EXPECT_EQ(user.GetWindowText(w->handle), i.text);
    }
    // WM_INITDIALOG names the first tab stop and carries the creation parameter; true puts
    // the focus there and selects the edit's text.
    EXPECT_EQ(init_wparam, GetDlgItem(user, d, 11));
    EXPECT_EQ(init_lparam, 77);
    EXPECT_EQ(focus_id(), 11);
    // The low word is the start of the selection and the high word its end, so 0xFFFF0000 reaches
    // from 0 to the end of the text.
    EXPECT_EQ(selections[GetDlgItem(user, d, 11)], static_cast<std::int32_t>(0xFFFF0000u));
    EXPECT_EQ(user.GetWindowLong(d, dwl::user), 0);
    EXPECT_EQ(user.find(d)->extra.size(), 30u);

    // False leaves the focus where it was.
    user.SetFocus(0);
    // The focus was cleared just before, so a focus set by this creation would show below.
    const std::uint16_t other = CreateDialogIndirect(user, 0, t, recorder(false));
    EXPECT_FALSE(user.IsWindowVisible(other)); // no WS_VISIBLE in the template
    EXPECT_EQ(user.GetFocus(), 0);

    // A control that cannot be made: no dialog.
    DialogTemplate bad = t;
    // The bad item stands last, after ten that can be made, so the failure meets a dialog that is
    // already partly built.
    bad.items.push_back(item("NOSUCHCLASS", "", 99, 0));
    EXPECT_EQ(CreateDialogIndirect(user, 0, bad, recorder()), 0);
}

TEST_F(Dialogs, TabAndShiftTabVisitTheUsableTabStopsInOrder)
{
    const std::uint16_t d = open(form());
    // The disabled (31) and the hidden (32) push buttons are passed over; the group of radio
    // buttons is one stop; the order wraps round.
    const std::vector<std::uint16_t> forward{21, 30, idc::ok, idc::cancel, 11, 21};
    // Creation left the focus on the edit (11), so the first Tab leads to 21. The list ends with
    // 21 again to show that the order wraps after the edit.
    for (std::uint16_t id : forward) {
        key(d, vk::tab);
        EXPECT_EQ(focus_id(), id);
    }
    // Forwards ended on 21, so one step back gives the edit and the next wraps past the start to
    // Cancel.
    key(d, vk::tab, true);
    EXPECT_EQ(focus_id(), 11);
    key(d, vk::tab, true);
    EXPECT_EQ(focus_id(), idc::cancel);
    // Tabbing into the edit selects its text.
    selections.clear();
    // The record was cleared because creation had already left this very value for the edit, which
    // would hide a missing em::setsel.
    key(d, vk::tab);
    EXPECT_EQ(selections[GetDlgItem(user, d, 11)], static_cast<std::int32_t>(0xFFFF0000u));
    // Backwards from nowhere: the last tab stop.
    EXPECT_EQ(GetNextDlgTabItem(user, d, 0, true), GetDlgItem(user, d, idc::cancel));
}

TEST_F(Dialogs, AControlMadeLaterComesLastInTheTabOrderWhateverItsHandle)
{
    const std::uint16_t d = open(form());
    // The label's handle, the lowest of the controls, is freed and handed out again to a new
    // push button once the handles have gone round the table.
    const std::uint16_t label = GetDlgItem(user, d, 10);
    user.DestroyWindow(label);
    const std::uint16_t last = window_internal::window_handle_base + window_internal::max_windows - 1;
    // Each pass takes a handle and frees it at once, which pushes the numbering on by one. It
    // stops when the label's handle is next, or when the last handle of the table has been used
    // and the numbering starts over. The bound keeps the loop finite if neither happens.
    for (std::size_t n = 0; n <= window_internal::max_windows; ++n) {
        const std::uint16_t h = user.CreateWindow("TSTATIC", "", 0, 0, 0, 10, 10, 0, 0);
        ASSERT_NE(h, 0);
        user.DestroyWindow(h);
        if (h + 1 == label || h == last)
            break;
    }
    const std::uint16_t later = user.CreateWindow("TBUTTON", "Neu", ws::child | ws::visible | tab | group | bs::pushbutton,
        0, 0, 20, 10, d, 40);
    // The rest of the test means something only if the new button really got the old low handle,
    // so this is asserted and not just expected.
    ASSERT_EQ(later, label);
    // The first child is now the edit: the reused low handle has not brought the new button to the
    // front.
    EXPECT_EQ(user.GetWindow(d, gw::child), GetDlgItem(user, d, 11));
    const std::vector<std::uint16_t> forward{21, 30, idc::ok, idc::cancel, 40, 11};
    for (std::uint16_t id : forward) {
        key(d, vk::tab);
        EXPECT_EQ(focus_id(), id);
    }
    key(d, vk::tab, true);
    EXPECT_EQ(focus_id(), 40);
    EXPECT_EQ(GetNextDlgTabItem(user, d, 0, true), later);
}

TEST_F(Dialogs, ArrowsMoveWithinTheGroupAndChooseRadioButtons)
{
    const std::uint16_t d = open(form());
    set_dialog_focus(user, d, GetDlgItem(user, d, 21));
    // Each case starts where the one before ended: down from 21 to 22, right to 23, down wraps to
    // 21, up wraps back to 23, left to 22. Down and right are the same step, as are up and left.
    struct Case {
        std::uint8_t vk;
        std::uint16_t focus;
    } cases[] = {{vk::down, 22}, {vk::right, 23}, {vk::down, 21}, {vk::up, 23}, {vk::left, 22}};
    for (const Case& c : cases) {
        key(d, c.vk);
        EXPECT_EQ(focus_id(), c.focus);
        // All three are asked each time, so a button left checked behind the focus is noticed as
        // well.
        for (std::uint16_t id : {21, 22, 23})
            EXPECT_EQ(IsDlgButtonChecked(user, d, id), id == c.focus ? 1 : 0) << id;
    }
    // A disabled member is skipped; a group of one keeps the focus.
    user.EnableWindow(GetDlgItem(user, d, 23), false);
    // The focus stands on 22; with 23 disabled the step goes past it and wraps to 21.
    key(d, vk::down);
    EXPECT_EQ(focus_id(), 21);
    set_dialog_focus(user, d, GetDlgItem(user, d, 30));
    // The group that 30 starts also holds 31 and 32, but one is disabled and the other hidden,
    // which leaves 30 alone. Its check has to stay 0, since an arrow key chooses radio buttons and
    // must not click a check box.
    key(d, vk::down);
    EXPECT_EQ(focus_id(), 30);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 30), 0);
    // The edit takes its arrows itself.
    set_dialog_focus(user, d, GetDlgItem(user, d, 11));
    key(d, vk::down);
    EXPECT_EQ(focus_id(), 11);
}

TEST_F(Dialogs, TheFocusedPushButtonIsDefaultWhileItHasTheFocus)
{
    const std::uint16_t d = open(form());
    // Reads the style bits of the button itself, so it shows whether the change of frame reached
    // the control and not merely what the dialog reports.
    auto kind = [&](std::uint16_t id) { return user.find(GetDlgItem(user, d, id))->style & bs::type_mask; };
    // The answer carries the flag dc_hasdefid in the high word and the id in the low word.
    EXPECT_EQ(user.SendMessage(d, dm::getdefid, 0, 0), (dm::dc_hasdefid << 16) | idc::ok);
    EXPECT_EQ(kind(idc::ok), bs::defpushbutton);
    set_dialog_focus(user, d, GetDlgItem(user, d, idc::cancel));
    EXPECT_EQ(kind(idc::ok), bs::pushbutton);
    EXPECT_EQ(kind(idc::cancel), bs::defpushbutton);
    // Enter presses the focused push button.
    key(d, vk::return_);
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].first, idc::cancel);
    EXPECT_EQ(commands[0].second, GetDlgItem(user, d, idc::cancel)); // BN_CLICKED in the high word
    // Away from the push buttons the dialog's default id is default again.
    set_dialog_focus(user, d, GetDlgItem(user, d, 30));
    EXPECT_EQ(kind(idc::ok), bs::defpushbutton);
    EXPECT_EQ(kind(idc::cancel), bs::pushbutton);
    // No dm::setdefid was sent to bring OK back: the focus on Cancel lent it the frame without
    // lastingly replacing the default id.
    EXPECT_EQ(user.SendMessage(d, dm::getdefid, 0, 0), (dm::dc_hasdefid << 16) | idc::ok);
    // DM_SETDEFID moves the frame.
    EXPECT_EQ(user.SendMessage(d, dm::setdefid, idc::cancel, 0), 1);
    EXPECT_EQ(kind(idc::ok), bs::pushbutton);
    EXPECT_EQ(kind(idc::cancel), bs::defpushbutton);
    EXPECT_EQ(user.SendMessage(d, dm::getdefid, 0, 0), (dm::dc_hasdefid << 16) | idc::cancel);
}

TEST_F(Dialogs, EnterAndEscapeSendTheButtonsCommands)
{
    const std::uint16_t d = open(form());
    const std::uint16_t ok = GetDlgItem(user, d, idc::ok);
    const std::uint16_t cancel = GetDlgItem(user, d, idc::cancel);
    key(d, vk::return_); // from the edit: the default button
    key(d, vk::escape);
    user.EnableWindow(ok, false);
    key(d, vk::return_); // a disabled default does nothing
    user.SendMessage(d, wm::close, 0, 0); // closing is Cancel
    user.EnableWindow(cancel, false);
    key(d, vk::escape);
    using C = std::pair<std::uint16_t, std::int32_t>;
    // Five attempts leave three commands: Enter on the disabled OK and Escape with Cancel disabled
    // add nothing, while the close request counts as a second Cancel.
    EXPECT_EQ(commands, (std::vector<C>{{idc::ok, ok}, {idc::cancel, cancel}, {idc::cancel, cancel}}));

    // Without buttons Enter is IDOK and Escape IDCANCEL with no control; a multi-line edit
    // keeps Enter.
    DialogTemplate bare;
    bare.style = ws::popup;
    bare.cx = 100, bare.cy = 50;
    bare.items = {item("TEDIT", "", 5, tab | es::multiline)};
    commands.clear();
    const std::uint16_t b = open(bare);
    // The edit claims all keys, so Enter causes no command; key() then delivers the character it
    // turned into, and that lands in typed.
    key(b, vk::return_);
    EXPECT_TRUE(commands.empty());
    EXPECT_EQ(typed[GetDlgItem(user, b, 5)], "\r");
    user.SetFocus(b);
    // With no focus at all, key() addresses the dialog itself, and the multi-line edit gets no
    // chance to claim Enter.
    user.SetFocus(0);
    key(b, vk::return_);
    key(b, vk::escape);
    EXPECT_EQ(commands, (std::vector<C>{{idc::ok, 0}, {idc::cancel, 0}}));
}

TEST_F(Dialogs, MnemonicsClickButtonsAndFocusTheControlAfterALabel)
{
    const std::uint16_t d = open(form());
    set_dialog_focus(user, d, GetDlgItem(user, d, 30));
    // The lp holds a repeat count of 1 and bit 29, which is set while Alt is held down.
    auto alt = [&](char letter) {
        EXPECT_TRUE(IsDialogMessage(user, d, Message{user.GetFocus(), wm::syskeydown, static_cast<std::uint16_t>(letter), 1 | (1 << 29)}));
    };
    auto plain = [&](char letter) {
        EXPECT_TRUE(IsDialogMessage(user, d, Message{user.GetFocus(), wm::char_, static_cast<std::uint16_t>(letter), 1}));
    };
    // The check box with the focus does not ask for characters, so a letter without Alt works as a
    // mnemonic too. Lower case matches the capital after the ampersand.
    plain('z'); // the radio button "&Zwei": focused and chosen
    EXPECT_EQ(focus_id(), 22);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 22), 1);
    alt('K'); // the check box: clicked
    EXPECT_EQ(focus_id(), 30);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 30), 1);
    alt('A'); // the push button: its command, the focus stays
    EXPECT_EQ(focus_id(), 30);
    ASSERT_FALSE(commands.empty());
    // The radio button and the check box have sent commands of their own by now, so only the last
    // entry tells about this letter.
    EXPECT_EQ(commands.back().first, idc::cancel);
    alt('N'); // the label: the edit after it
    EXPECT_EQ(focus_id(), 11);
    // In the edit a plain letter is text, not a mnemonic.
    plain('z');
    EXPECT_EQ(focus_id(), 11);
    EXPECT_EQ(typed[GetDlgItem(user, d, 11)], "z");
}

TEST_F(Dialogs, FocusIsRememberedWhenTheDialogIsDeactivated)
{
    const std::uint16_t d = open(form());
    // The form is created hidden; showing it makes it the active window, from which the second
    // dialog can then take over.
    user.ShowWindow(d, sw::shownormal);
    set_dialog_focus(user, d, GetDlgItem(user, d, 30));
    DialogTemplate t = form();
    // Created visible, this one becomes active by itself and so deactivates the first.
    t.style |= ws::visible;
    const std::uint16_t other = open(t);
    EXPECT_EQ(user.GetActiveWindow(), other);
    user.SetActiveWindow(d);
    EXPECT_EQ(focus_id(), 30);
    EXPECT_EQ(user.GetFocus(), GetDlgItem(user, d, 30));
    // WM_NEXTDLGCTL moves on, back, or to a given control.
    user.SendMessage(d, wm::nextdlgctl, 0, 0);
    EXPECT_EQ(focus_id(), idc::ok);
    user.SendMessage(d, wm::nextdlgctl, 1, 0);
    EXPECT_EQ(focus_id(), 30);
    user.SendMessage(d, wm::nextdlgctl, GetDlgItem(user, d, 21), 1);
    EXPECT_EQ(focus_id(), 21);
}

TEST_F(Dialogs, ModalDialogRunsItsOwnLoopUntilEndDialog)
{
    WindowClass c;
    c.name = "OWNER";
    c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return user.DefWindowProc(w, m, wp, lp);
    };
    user.RegisterClass(c);
    const std::uint16_t owner = user.CreateWindow("OWNER", "Owner", ws::visible, 0, 0, 300, 200, 0, 0);
    std::uint16_t dialog = 0;
    bool owner_disabled = false;
    // The person types into the edit, tabs on and presses Enter on the check box's dialog.
    steps = {
        [&] {
            // Runs inside the modal loop, before DialogBoxIndirect has returned. Only here can the
            // dialog's handle and the disabled owner be seen, so both are kept for the checks
            // after the call.
            dialog = user.GetActiveWindow();
            owner_disabled = !user.IsWindowEnabled(owner);
            user.input_char('x');
        },
        [&] { user.input_key(vk::return_, true); },
    };
    const int result = DialogBoxIndirect(user, owner, form(),
        [&](std::uint16_t d, std::uint16_t m, std::uint16_t wp, std::int32_t) {
            if (m == wm::command && (wp == idc::ok || wp == idc::cancel)) {
                // 42 and 43 are not button ids, so the result shows that the value given to
                // EndDialog comes back unchanged.
                EndDialog(user, d, wp == idc::ok ? 42 : 43);
                return true;
            }
            return m == wm::initdialog;
        });
    EXPECT_EQ(result, 42);
    EXPECT_TRUE(owner_disabled);
    EXPECT_TRUE(user.IsWindowEnabled(owner));
    EXPECT_FALSE(user.IsWindow(dialog));
    EXPECT_EQ(user.GetActiveWindow(), owner);
}

TEST_F(Dialogs, ModalDialogWithNothingToWaitForPressesTheDefaultButton)
{
    // steps stays empty, so the first wait reports that no input will come and the loop presses a
    // button itself. The changes work on items[8] (OK) and items[9] (Cancel), where one style bit
    // separates a default from a plain push button. A disabled default gives way to Cancel, and
    // with no default at all the answer is OK.
    struct Case {
        const char* what;
        std::function<void(DialogTemplate&)> change;
        int result;
    } cases[] = {
        {"the default button", [](DialogTemplate&) {}, idc::ok},
        {"another default", [](DialogTemplate& t) { t.items[9].style |= bs::defpushbutton; t.items[8].style &= ~bs::defpushbutton; }, idc::cancel},
        {"a disabled default", [](DialogTemplate& t) { t.items[8].style |= ws::disabled; }, idc::cancel},
        {"no default", [](DialogTemplate& t) { t.items[8].style &= ~bs::defpushbutton; }, idc::ok},
    };
    for (const Case& c : cases) {
        DialogTemplate t = form();
        c.change(t);
        // Shows that the button's command really went through the procedure and the result was not
        // just made up by the loop.
        int seen = 0;
        const int result = DialogBoxIndirect(user, 0, t, [&](std::uint16_t d, std::uint16_t m, std::uint16_t wp, std::int32_t) {
            if (m == wm::command) {
                seen = wp;
                EndDialog(user, d, wp);
            }
            return m == wm::initdialog;
        });
        EXPECT_EQ(result, c.result) << c.what;
        EXPECT_EQ(seen, c.result) << c.what;
    }
    // A procedure that ignores the button still gets its dialog ended.
    EXPECT_EQ(DialogBoxIndirect(user, 0, form(), recorder()), idc::ok);
    // One that ends it in WM_INITDIALOG never shows it.
    bool shown = false;
    EXPECT_EQ(DialogBoxIndirect(user, 0, form(), [&](std::uint16_t d, std::uint16_t m, std::uint16_t wp, std::int32_t) {
        if (m == wm::initdialog)
            EndDialog(user, d, 5);
        // wp is 0 when a window is being hidden, so hiding it while it is taken down does not
        // count as showing it.
        shown = shown || (m == wm::showwindow && wp);
        return m == wm::initdialog;
    }), 5);
    EXPECT_FALSE(shown);
    // A template that cannot be made gives -1.
    DialogTemplate bad = form();
    bad.items.push_back(item("NOSUCHCLASS", "", 99, 0));
    // -1 keeps a failed creation apart from the results a procedure may give to EndDialog.
    EXPECT_EQ(DialogBoxIndirect(user, 0, bad, recorder()), -1);
}

TEST_F(Dialogs, HelpersReachControlsById)
{
    const std::uint16_t d = open(form());
    EXPECT_TRUE(SetDlgItemText(user, d, 11, "Hallo"));
    EXPECT_EQ(GetDlgItemText(user, d, 11), "Hallo");
    EXPECT_FALSE(SetDlgItemText(user, d, 999, "x"));
    // The numbers are 16 bits wide: unsigned text goes up to 65535, signed up to 32767, so "32768"
    // fails only because it is read as signed. Blanks around the number are accepted, other
    // characters after it are not. Failure gives 0, so only ok tells it from a real zero.
    struct Case {
        const char* text;
        bool is_signed;
        bool ok;
        int value;
    } cases[] = {
        {"42", false, true, 42}, {" -17 ", true, true, -17}, {"-17", false, false, 0},
        {"65535", false, true, 65535}, {"65536", false, false, 0}, {"32768", true, false, 0},
        {"12a", false, false, 0}, {"", false, false, 0},
    };
    for (const Case& c : cases) {
        SetDlgItemText(user, d, 11, c.text);
        // Starts as the opposite of what is expected, so a call that never sets it fails the check
        // below.
        bool ok = !c.ok;
        EXPECT_EQ(GetDlgItemInt(user, d, 11, ok, c.is_signed), c.value) << c.text;
        EXPECT_EQ(ok, c.ok) << c.text;
    }
    SetDlgItemInt(user, d, 11, -5, true);
    EXPECT_EQ(GetDlgItemText(user, d, 11), "-5");
    // Unsigned, the 16 bits of -5 read as 65536 - 5 = 65531.
    SetDlgItemInt(user, d, 11, -5, false);
    EXPECT_EQ(GetDlgItemText(user, d, 11), "65531");
    CheckRadioButton(user, d, 21, 23, 23);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 23), 1);
    CheckRadioButton(user, d, 21, 23, 21);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 21), 1);
    EXPECT_EQ(IsDlgButtonChecked(user, d, 23), 0);
    CheckDlgButton(user, d, 30, 1);
    EXPECT_EQ(SendDlgItemMessage(user, d, 30, bm::getcheck, 0, 0), 1);
}

TEST_F(Dialogs, TemplatesAreFoundWithoutRegardToCase)
{
    DialogTemplate t = form();
    t.name = "FILEOPEN";
    // The call takes no WindowManager, so the stored templates are not tied to this fixture's one.
    AddDialogTemplate(t);
    ASSERT_NE(FindDialogTemplate("FileOpen"), nullptr);
    EXPECT_EQ(FindDialogTemplate("fileopen")->caption, "Form");
    t.caption = "Neu";
    // Adding the same name again replaces the earlier template; the search must not find the old
    // caption first.
    AddDialogTemplate(t);
    EXPECT_EQ(FindDialogTemplate("FILEOPEN")->caption, "Neu");
    EXPECT_EQ(FindDialogTemplate("NOSUCH"), nullptr);
}

TEST_F(Dialogs, BackgroundIsWhiteFlatAndGreySculpted)
{
    const std::uint16_t d = open(form());
    const std::uint16_t dc = user.GetDC(d);
    // The high word of lp names the kind of control and the low word its handle. The handle is the
    // same for all kinds, so the kind alone decides which brush comes back.
    auto brush = [&](std::uint16_t kind) {
        return static_cast<std::uint16_t>(user.SendMessage(d, wm::ctlcolor, dc, (kind << 16) | GetDlgItem(user, d, 30)));
    };
    EXPECT_EQ(brush(ctlcolor::dlg), user.gdi().GetStockObject(stock::white_brush));
    // Works on a dialog that already exists and reaches its controls too, without the switch for
    // new dialogs being on.
    sculpt_dialog(user, d);
    EXPECT_TRUE(user.find(GetDlgItem(user, d, 11))->sculpted);
    EXPECT_EQ(brush(ctlcolor::dlg), user.gdi().GetStockObject(stock::ltgray_brush));
    EXPECT_EQ(brush(ctlcolor::btn), user.gdi().GetStockObject(stock::ltgray_brush));
    // The edit keeps its white field on the grey dialog.
    EXPECT_EQ(brush(ctlcolor::edit), user.gdi().GetStockObject(stock::white_brush));
    // New dialogs take the look once it is switched on for all.
    user.sculpt_dialogs = true;
    const std::uint16_t s = open(form());
    EXPECT_TRUE(user.find(s)->sculpted);
    EXPECT_TRUE(user.find(GetDlgItem(user, s, idc::ok))->sculpted);
    // ... and so do controls made on such a dialog later.
    const std::uint16_t later = user.CreateWindow("TBUTTON", "Neu", ws::child | ws::visible, 0, 0, 20, 10, s, 40);
    EXPECT_TRUE(user.find(later)->sculpted);
    user.gdi().DeleteDC(dc);
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

// The standard controls in a modal dialog, driven by the keyboard as a person would.
TEST_F(Dialogs, AFormOfStandardControlsIsFilledByTheKeyboard)
{
    DialogTemplate t;
    t.style = ws::popup | ws::caption | ds::modalframe;
    t.cx = 160, t.cy = 90;
    t.caption = "Kunde";
    t.items = {
        item("STATIC", "&Name:", 0, ss::left, 4, 4, 30, 8),
        item("EDIT", "alt", 11, ws::border | tab | ws::group, 36, 4, 60, 12),
        item("BUTTON", "&Bar", 21, bs::autoradiobutton | tab | ws::group, 4, 20, 50, 10),
        item("BUTTON", "&Karte", 22, bs::autoradiobutton, 4, 32, 50, 10),
        item("BUTTON", "&Quittung", 30, bs::autocheckbox | tab | ws::group, 4, 46, 60, 10),
        item("BUTTON", "OK", idc::ok, bs::defpushbutton | tab | ws::group, 100, 4, 40, 14),
        item("BUTTON", "Abbrechen", idc::cancel, bs::pushbutton | tab, 100, 22, 40, 14),
    };
    // Goes through the window manager's input, so the modal loop itself has to fetch and sort the
    // keys. Both halves are sent, as a real key press has a release as well.
    auto press = [this](std::uint8_t key) {
        user.input_key(key, true);
        user.input_key(key, false);
    };
    steps = {
        [&] { for (char c : std::string("Kim")) user.input_char(static_cast<std::uint8_t>(c)); },
        [&] { press(vk::tab); },
        [&] { press(vk::down); },
        [&] {
            // Alt is held around the letter, which makes Q a mnemonic even if the focused control
            // would take plain characters.
            user.input_key(vk::menu, true);
            press('Q');
            user.input_key(vk::menu, false);
        },
        [&] { press(vk::return_); },
    };
    std::string name;
    // -1 is neither checked nor unchecked, so a state that was never read fails the comparison.
    int card = -1, receipt = -1;
    const int result = DialogBoxIndirect(user, 0, t, [&](std::uint16_t d, std::uint16_t m, std::uint16_t wp, std::int32_t) {
        if (m == wm::command && wp == idc::ok) {
            // Everything is read before EndDialog, because the controls are gone once
            // DialogBoxIndirect has returned.
            name = GetDlgItemText(user, d, 11);
            card = IsDlgButtonChecked(user, d, 22);
            receipt = IsDlgButtonChecked(user, d, 30);
            EndDialog(user, d, idc::ok);
        }
        return m == wm::initdialog;
    });
    EXPECT_EQ(result, idc::ok);
    // All five steps were used: the dialog did not end early on one of the first keys.
    EXPECT_EQ(step, steps.size());
    EXPECT_EQ(name, "Kim"); // the old text was selected when the field got the focus
    // Tab led from the edit to &Bar, and the arrow moved on to &Karte and chose it.
    EXPECT_EQ(card, 1);
    EXPECT_EQ(receipt, 1);
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

// Any sequence of the dialog keys, with controls enabled and disabled between them, keeps the
// focus on a usable control of the dialog and one push button with the default frame.
TEST_F(Dialogs, TheFocusAndTheDefaultFrameSurviveAnySequenceOfKeys)
{
    DialogTemplate t;
    t.style = ws::popup | ws::caption | ws::visible;
    t.cx = 160, t.cy = 100;
    t.items = {
        item("STATIC", "&Name:", 0, ss::left, 4, 4, 30, 8),
        item("EDIT", "", 11, ws::border | tab | ws::group, 36, 4, 60, 12),
        item("BUTTON", "&Bar", 21, bs::autoradiobutton | tab | ws::group, 4, 20, 50, 10),
        item("BUTTON", "&Karte", 22, bs::autoradiobutton, 4, 32, 50, 10),
        item("BUTTON", "&Quittung", 30, bs::autocheckbox | tab | ws::group, 4, 46, 60, 10),
        item("LISTBOX", "", 40, ws::border | tab | lbs::notify | lbs::hasstrings, 70, 20, 40, 30),
        item("BUTTON", "&Drucken", 50, bs::pushbutton | tab | ws::group, 70, 60, 40, 14),
        item("BUTTON", "OK", idc::ok, bs::defpushbutton | tab | ws::group, 116, 4, 40, 14),
        item("BUTTON", "&Abbrechen", idc::cancel, bs::pushbutton | tab, 116, 22, 40, 14),
    };
    const std::uint16_t d = open(t);
    // Tab stands twice because the position matters: index 1 is sent with Shift. The capitals are
    // mnemonics of the template, except X, which belongs to no control.
    const std::uint8_t keys[] = {vk::tab, vk::tab, vk::left, vk::up, vk::right, vk::down, vk::return_, vk::escape, 'A', 'D', 'K', 'Q', 'N', 'X'};
    // A fixed seed gives the same 3000 steps in each run, so the step number in a failure can be
    // reached again.
    std::uint32_t seed = 12345;
    auto next = [&seed](std::uint32_t n) {
        // The upper bits are used because the low bits of such a generator repeat after short
        // periods. The unsigned product wraps on overflow, which the method needs.
        seed = seed * 1103515245u + 12345u;
        return (seed >> 16) % n;
    };
    const std::vector<std::uint16_t> controls = user.children(d);
    for (int i = 0; i < 3000; ++i) {
        // The keys are single bytes, so sizeof is their count, 14. Picks 0 to 13 are keys and 14
        // and 15 switch a control, about one step in eight.
        const std::uint32_t pick = next(sizeof keys + 2);
        if (pick >= sizeof keys) {
            // A control other than the focused one is enabled or disabled.
            const std::uint16_t c = controls[next(static_cast<std::uint32_t>(controls.size()))];
            // Disabling the focused control would itself break the rule checked below, without a
            // key having done anything wrong.
            if (c != user.GetFocus())
                user.EnableWindow(c, !user.IsWindowEnabled(c));
            continue;
        }
        const std::uint8_t vk = keys[pick];
        const bool shift = pick == 1;
        if (vk >= 'A' && vk <= 'Z') {
            const bool alt = next(2);
            // Adding 32 turns a capital into its small letter, 'A' (65) into 'a' (97), as typing
            // without Alt would. With Alt the key code stays a capital.
            const Message m{user.GetFocus(), alt ? wm::syskeydown : wm::char_,
                static_cast<std::uint16_t>(alt ? vk : vk + 32), alt ? 1 | (1 << 29) : 1};
            if (!IsDialogMessage(user, d, m))
                user.DispatchMessage(m);
        } else {
            key(d, vk, shift);
        }
        const Window* focus = user.find(user.GetFocus());
        ASSERT_NE(focus, nullptr) << "step " << i;
        ASSERT_EQ(focus->parent, d) << "step " << i;
        // Masking both bits and comparing with visible alone demands that the control is shown and
        // not disabled.
        ASSERT_EQ(focus->style & (ws::visible | ws::disabled), ws::visible) << "step " << i;
        int framed = 0;
        // Each control is asked for its dialog code, as the dialog manager does. The count has to
        // be exactly 1 even while OK is disabled or another push button has the focus.
        for (std::uint16_t c : controls)
            framed += (dlgc_of(c) & dlgc::defpushbutton) != 0;
        ASSERT_EQ(framed, 1) << "step " << i;
    }
}

} // namespace
} // namespace zorv
