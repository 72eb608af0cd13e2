// The "COMBOBOX" control: its CB_ messages with the classic answers, the field of the
// drop-down kinds, and the dropped list opened and closed with the mouse and the keyboard,
// with the notifications in the order the parent gets them.

#include "list_controls_support.h"

#include "platform/user/dialogs/dialog_manager.h"

namespace zorv::test {
namespace {

constexpr std::uint32_t drop_list = ws::border | ws::vscroll | cbs::dropdownlist | cbs::sort | cbs::hasstrings;
constexpr std::int32_t unmapped = 0x7FF00010;

class ComboBoxTest : public ListControls {
protected:
    std::uint16_t combo(std::uint32_t style = drop_list)
    {
        const std::uint16_t c = make("COMBOBOX", style, 20, 20, 120, 120, 5);
        for (const char* t : {"Kirsche", "apfel", "Birne", "Dattel"})
            wm_.send_text(c, cb::addstring, 0, t);
        return c;
    }
    // The popup list of the drop-down kinds: a top-level "LISTBOX".
    std::uint16_t dropped_list() const
    {
        for (std::uint16_t w : wm_.children(0)) {
            std::string name;
            if (wm_.GetClassName(w, name) && name == "LISTBOX")
                return w;
        }
        return 0;
    }
    Rect window_rect(std::uint16_t w) const
    {
        Rect r;
        wm_.GetWindowRect(w, r);
        return r;
    }
};

TEST_F(ComboBoxTest, MessagesAnswerAsTheClassicComboBox)
{
    const std::uint16_t c = combo();
    EXPECT_EQ(items(c, true), (std::vector<std::string>{"apfel", "Birne", "Dattel", "Kirsche"}));
    EXPECT_EQ(send(c, cb::getcursel), cb::err);
    EXPECT_EQ(wm_.GetWindowText(c), "");
    EXPECT_EQ(send(c, cb::setcursel, 2), 2);
    EXPECT_EQ(wm_.GetWindowText(c), "Dattel");
    EXPECT_EQ(wm_.send_text(c, cb::selectstring, static_cast<std::uint16_t>(-1), "ki"), 3);
    EXPECT_EQ(wm_.GetWindowText(c), "Kirsche");
    EXPECT_EQ(wm_.send_text(c, cb::findstring, static_cast<std::uint16_t>(-1), "b"), 1);
    EXPECT_EQ(wm_.send_text(c, cb::findstringexact, static_cast<std::uint16_t>(-1), "birne"), 1);
    EXPECT_EQ(send(c, cb::getcursel), 3); // finding never selects
    // A drop-down list shows only its entries: setting another text fails.
    EXPECT_FALSE(wm_.SetWindowText(c, "Banane") && wm_.GetWindowText(c) == "Banane");
    EXPECT_EQ(wm_.send_text(c, wm::settext, 0, "birne"), 1);
    EXPECT_EQ(send(c, cb::getcursel), 1);
    EXPECT_EQ(send(c, cb::deletestring, 0), 3);
    EXPECT_EQ(send(c, cb::deletestring, 3), cb::err);
    EXPECT_EQ(send(c, cb::getcursel), 0);
    EXPECT_EQ(send(c, cb::getlbtextlen, 9), cb::err);
    EXPECT_EQ(send(c, cb::getlbtext, 0, unmapped), cb::err);
    EXPECT_EQ(send(c, cb::addstring, 0, unmapped), cb::err);
    EXPECT_EQ(wm_.send_text(c, cb::insertstring, 0, "Zitrone"), 0);
    EXPECT_EQ(send(c, cb::setitemdata, 0, 77), cb::okay);
    EXPECT_EQ(send(c, cb::getitemdata, 0), 77);
    EXPECT_EQ(send(c, cb::limittext, 10), cb::err); // no edit part
    EXPECT_EQ(send(c, cb::resetcontent), cb::okay);
    EXPECT_EQ(send(c, cb::getcount), 0);
    EXPECT_EQ(wm_.GetWindowText(c), "");
}

TEST_F(ComboBoxTest, TheWindowIsTheFieldAndTheHeightGivenHoldsTheDroppedListToo)
{
    const std::uint16_t c = combo();
    const Rect field = window_rect(c);
    EXPECT_LT(field.height(), 40);
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 8);
    const std::uint32_t p = m.GlobalLock(block);
    EXPECT_EQ(send(c, cb::getdroppedcontrolrect, 0, static_cast<std::int32_t>(p)), 1);
    const std::uint8_t* b = m.resolve(p, 8);
    EXPECT_EQ(static_cast<std::int16_t>(b[6] | b[7] << 8), field.top + 120);
    m.GlobalUnlock(block);
    m.GlobalFree(block);
    EXPECT_EQ(send(c, cb::getdroppedcontrolrect, 0, unmapped), cb::err);
    // Sizing the window later gives the dropped height anew; the field stays.
    wm_.MoveWindow(c, 20, 20, 150, 200);
    EXPECT_EQ(window_rect(c).height(), field.height());
    EXPECT_EQ(window_rect(c).width(), 150);
}

TEST_F(ComboBoxTest, AClickOnTheFieldDropsTheListAndAClickOnAnEntryChoosesIt)
{
    const std::uint16_t c = combo();
    send(c, cb::setcursel, 0);
    notices.clear();
    click(c, 10, 5);
    EXPECT_EQ(send(c, cb::getdroppedstate), 1);
    const std::uint16_t list = dropped_list();
    ASSERT_TRUE(list);
    EXPECT_TRUE(wm_.IsWindowVisible(list));
    // Below the field, as wide, and the dialog stays active with the focus on the field.
    EXPECT_EQ(window_rect(list).top, window_rect(c).bottom);
    EXPECT_EQ(window_rect(list).width(), window_rect(c).width());
    EXPECT_EQ(wm_.GetActiveWindow(), panel);
    EXPECT_EQ(wm_.GetFocus(), c);
    const int h = send(list, lb::getitemheight);
    Point entry{5, 2 * h + h / 2}; // "Dattel"
    wm_.ClientToScreen(list, entry);
    wm_.ScreenToClient(c, entry);
    click(c, entry.x, entry.y);
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_FALSE(wm_.IsWindowVisible(list));
    EXPECT_EQ(send(c, cb::getcursel), 2);
    EXPECT_EQ(wm_.GetWindowText(c), "Dattel");
    EXPECT_EQ(wm_.GetCapture(), 0);
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::setfocus}, {5, cbn::dropdown}, {5, cbn::selchange},
                           {5, cbn::selendok}, {5, cbn::closeup}}));

    // A click outside closes the list and keeps the choice that was.
    click(c, 10, 5);
    notices.clear();
    click(panel, 300, 200);
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_EQ(send(c, cb::getcursel), 2);
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::selendcancel}, {5, cbn::closeup}}));
}

TEST_F(ComboBoxTest, APressDraggedIntoAndBelowTheListMovesTheChoiceAndTheReleaseTakesIt)
{
    const std::uint16_t c = combo();
    for (const char* t : {"Feige", "Gurke", "Himbeere", "Ingwer", "Jostabeere"})
        wm_.send_text(c, cb::addstring, 0, t);
    Point field{10, 5};
    wm_.ClientToScreen(c, field);
    wm_.input_mouse_move(field);
    wm_.input_mouse_button(field, 0, true);
    drain();
    const std::uint16_t list = dropped_list();
    ASSERT_TRUE(list && send(c, cb::getdroppedstate));
    const Rect r = window_rect(list);
    const int rows = (r.height() - 2) / send(list, lb::getitemheight);
    // Below the list each move goes one entry on, and the list scrolls along.
    for (int i = 0; i < rows + 2; ++i) {
        wm_.input_mouse_move({r.left + 5, r.bottom + 3 + i});
        drain();
    }
    EXPECT_EQ(send(c, cb::getcursel), rows + 1);
    EXPECT_EQ(send(list, lb::gettopindex), 2);
    // Back up onto an entry, and let go there.
    const Point on{r.left + 5, r.top + 1 + send(list, lb::getitemheight) / 2};
    wm_.input_mouse_move(on);
    wm_.input_mouse_button(on, 0, false);
    drain();
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_EQ(send(c, cb::getcursel), 2);
}

TEST_F(ComboBoxTest, KeysChangeTheChoiceAndOpenAndCloseTheList)
{
    const std::uint16_t c = combo();
    wm_.SetFocus(c);
    drain();
    notices.clear();
    struct Step {
        std::uint8_t key;
        bool alt;
        char letter;
        int selected;
        int dropped;
    } steps[] = {
        {vk::down, false, 0, 0, 0},   // nothing chosen yet: the first entry
        {vk::down, false, 0, 1, 0},
        {0x23, false, 0, 3, 0},       // End
        {vk::down, false, 0, 3, 0},   // already at the end: no change to tell
        {0, false, 'b', 1, 0},
        {vk::f4, false, 0, 1, 1},
        {vk::down, false, 0, 2, 1},   // moves in the list
        {vk::escape, false, 0, 1, 0}, // and Escape takes the move back
        {vk::down, true, 0, 1, 1},    // Alt+Down drops the list
        {vk::up, false, 0, 0, 1},
        {vk::return_, false, 0, 0, 0},
    };
    for (const Step& s : steps) {
        if (s.key)
            key(s.key, s.alt);
        else
            type(s.letter);
        EXPECT_EQ(send(c, cb::getcursel), s.selected) << int(s.key) << s.letter;
        EXPECT_EQ(send(c, cb::getdroppedstate), s.dropped) << int(s.key) << s.letter;
    }
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::selchange}, {5, cbn::selchange}, {5, cbn::selchange},
                           {5, cbn::selchange}, {5, cbn::dropdown}, {5, cbn::selendcancel}, {5, cbn::closeup},
                           {5, cbn::dropdown}, {5, cbn::selchange}, {5, cbn::selendok}, {5, cbn::closeup}}));
    // While dropped the field wants every key, so Enter and Escape reach it in a dialog.
    EXPECT_EQ(send(c, wm::getdlgcode), dlgc::wantarrows | dlgc::wantchars);
    send(c, cb::showdropdown, 1);
    EXPECT_TRUE(send(c, wm::getdlgcode) & dlgc::wantallkeys);
    // Losing the focus closes the list.
    notices.clear();
    wm_.SetFocus(panel);
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::selendcancel}, {5, cbn::closeup}, {5, cbn::killfocus}}));
}

TEST_F(ComboBoxTest, DestroyingADroppedComboBoxTakesItsListAndTheCaptureAlong)
{
    for (std::uint32_t kind : {cbs::dropdownlist, cbs::dropdown}) {
        const std::uint16_t c = combo(ws::border | kind | cbs::hasstrings);
        wm_.SetFocus(c);
        send(c, cb::showdropdown, 1);
        const std::uint16_t list = dropped_list();
        ASSERT_TRUE(list);
        EXPECT_EQ(wm_.GetCapture(), c);
        wm_.DestroyWindow(c);
        drain();
        EXPECT_FALSE(wm_.IsWindow(c));
        EXPECT_FALSE(wm_.IsWindow(list));
        EXPECT_EQ(wm_.GetCapture(), 0);
        EXPECT_EQ(wm_.GetFocus(), 0);
    }
    const std::uint16_t c = combo(ws::border | cbs::dropdown | cbs::hasstrings);
    wm_.SetFocus(c);
    send(c, cb::showdropdown, 1);
    wm_.DestroyWindow(panel);
    EXPECT_FALSE(dropped_list());
}

TEST_F(ComboBoxTest, TheSimpleAndDropDownKindsHaveAnEditPart)
{
    const std::uint16_t simple = make("COMBOBOX", ws::border | cbs::simple | cbs::hasstrings, 20, 20, 120, 100, 5);
    for (const char* t : {"eins", "zwei"})
        wm_.send_text(simple, cb::addstring, 0, t);
    // The simple kind shows its list as a child under the field; a click there chooses.
    std::uint16_t list = 0, edit = 0;
    for (std::uint16_t kid : wm_.children(simple)) {
        std::string name;
        wm_.GetClassName(kid, name);
        (name == "LISTBOX" ? list : edit) = kid;
    }
    ASSERT_TRUE(list && edit);
    EXPECT_TRUE(wm_.IsWindowVisible(list));
    const int h = send(list, lb::getitemheight);
    click(list, 5, h + 2);
    EXPECT_EQ(send(simple, cb::getcursel), 1);
    EXPECT_EQ(wm_.GetWindowText(simple), "zwei");
    click(list, 5, 2, true);
    EXPECT_EQ(wm_.GetWindowText(simple), "eins");
    EXPECT_EQ(notices.back(), (Notice{5, cbn::dblclk}));
    // The focus goes into the edit part with its text selected; typing replaces it, and the
    // parent hears of it as the combo box's.
    wm_.SetFocus(panel);
    drain();
    notices.clear();
    wm_.SetFocus(simple);
    drain();
    EXPECT_EQ(wm_.GetFocus(), edit);
    EXPECT_EQ(send(simple, cb::geteditsel), 4 << 16);
    type('d');
    type('r');
    EXPECT_EQ(wm_.GetWindowText(simple), "dr");
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::setfocus}, {5, cbn::editupdate}, {5, cbn::editchange},
                           {5, cbn::editupdate}, {5, cbn::editchange}}));
    EXPECT_EQ(send(simple, cb::limittext, 3), 1);
    type('e');
    type('i');
    EXPECT_EQ(wm_.GetWindowText(simple), "dre");
    // Down in the edit part moves the list's choice and the edit follows.
    key(vk::down);
    EXPECT_EQ(send(simple, cb::getcursel), 1);
    EXPECT_EQ(wm_.GetWindowText(simple), "zwei");
    EXPECT_TRUE(wm_.SetWindowText(simple, "frei"));
    EXPECT_EQ(wm_.GetWindowText(simple), "frei");
    notices.clear();
    wm_.SetFocus(panel);
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::killfocus}}));

    // The drop-down kind opens only from its button, or with F4 in its edit part.
    const std::uint16_t drop = make("COMBOBOX", ws::border | cbs::dropdown | cbs::hasstrings, 20, 150, 120, 80, 6);
    wm_.send_text(drop, cb::addstring, 0, "eins");
    Rect r;
    wm_.GetClientRect(drop, r);
    click(drop, r.right - 4, 5);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 1);
    EXPECT_TRUE(send(wm_.GetFocus(), wm::getdlgcode) & dlgc::wantallkeys);
    key(vk::down);
    key(vk::return_);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 0);
    EXPECT_EQ(wm_.GetWindowText(drop), "eins");
    key(vk::f4);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 1);
    key(vk::escape);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 0);
    // Typing into the dropped list's edit part moves the list to the entry beginning so.
    wm_.send_text(drop, cb::addstring, 0, "zwei");
    wm_.send_text(drop, cb::addstring, 0, "zehn");
    wm_.SetWindowText(drop, "");
    key(vk::f4);
    type('z');
    type('w');
    EXPECT_EQ(send(drop, cb::getcursel), 1);
    EXPECT_EQ(wm_.GetWindowText(drop), "zw");
}

} // namespace
} // namespace zorv::test

namespace zorv::test {
namespace {

// A script's @SENDMESSAGE may send any control message with any parameters: every one must
// answer without reading or writing outside the blocks it was given.
TEST_F(ComboBoxTest, EveryControlMessageSurvivesHostileParameters)
{
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 1);
    const std::int32_t tiny = static_cast<std::int32_t>(m.GlobalLock(block));
    const std::uint16_t lists[] = {
        make("LISTBOX", ws::vscroll | ws::hscroll | lbs::sort | lbs::usetabstops, 0, 0, 80, 60, 1),
        make("LISTBOX", lbs::extendedsel | lbs::multicolumn, 0, 60, 80, 60, 2)};
    const std::uint16_t combos[] = {combo(), make("COMBOBOX", cbs::simple, 100, 0, 80, 80, 6)};
    for (std::uint16_t w : lists)
        for (const char* t : {"a\tb", "c"})
            add(w, t);
    for (std::uint16_t w : lists)
        for (std::uint16_t msg = 0x0400; msg <= 0x0425; ++msg)
            for (std::uint16_t wp : {0, 1, 0x7FFF, 0xFFFF})
                for (std::int32_t lp : {0, unmapped, tiny, -1})
                    wm_.SendMessage(w, msg, wp, lp);
    for (std::uint16_t w : combos)
        for (std::uint16_t msg = 0x0400; msg <= 0x0418; ++msg)
            for (std::uint16_t wp : {0, 1, 0x7FFF, 0xFFFF})
                for (std::int32_t lp : {0, unmapped, tiny, -1})
                    if (msg != cb::showdropdown || wp == 0)
                        wm_.SendMessage(w, msg, wp, lp);
    drain();
    m.GlobalUnlock(block);
    m.GlobalFree(block);
    for (std::uint16_t w : lists)
        EXPECT_TRUE(wm_.IsWindow(w));
}

} // namespace
} // namespace zorv::test

namespace zorv::test {
namespace {

// In a dialog, Enter and Escape belong to a dropped list: they choose or cancel there, and
// press the dialog's buttons only once the list is closed.
TEST_F(ComboBoxTest, InADialogEnterAndEscapeCloseTheDroppedListFirst)
{
    DialogTemplate t;
    t.name = "WAHL";
    t.style = ws::popup | ws::caption | ds::modalframe;
    t.cx = 160, t.cy = 100;
    t.caption = "Wahl";
    t.items = {{"COMBOBOX", "", 10, drop_list | ws::tabstop, 10, 10, 80, 60},
        {"BUTTON", "OK", idc::ok, bs::defpushbutton | ws::tabstop, 100, 10, 40, 14},
        {"BUTTON", "Abbruch", idc::cancel, bs::pushbutton | ws::tabstop, 100, 30, 40, 14}};
    std::vector<std::uint16_t> pressed;
    const std::uint16_t d = CreateDialogIndirect(wm_, panel, t,
        [&](std::uint16_t, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
            if (m == wm::command && (lp >> 16) == bn::clicked)
                pressed.push_back(wp);
            return m == wm::initdialog;
        });
    ASSERT_TRUE(d);
    const std::uint16_t c = GetDlgItem(wm_, d, 10);
    for (const char* e : {"eins", "zwei", "drei"})
        wm_.send_text(c, cb::addstring, 0, e);
    send(c, cb::setcursel, 0);
    wm_.SetFocus(c);
    auto press = [&](std::uint8_t vk) {
        wm_.input_key(vk, true);
        wm_.input_key(vk, false);
        Message m;
        for (int i = 0; i < 100 && wm_.PeekMessage(m, true); ++i)
            if (!IsDialogMessage(wm_, d, m))
                wm_.DispatchMessage(m);
    };
    press(vk::f4);
    press(vk::down);
    press(vk::return_);
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_EQ(wm_.GetWindowText(c), "eins"); // sorted: drei, eins, zwei
    press(vk::f4);
    press(vk::escape);
    EXPECT_EQ(send(c, cb::getdroppedstate), 0);
    EXPECT_TRUE(pressed.empty());
    EXPECT_EQ(wm_.GetFocus(), c);
    press(vk::return_);
    EXPECT_EQ(pressed, (std::vector<std::uint16_t>{idc::ok}));
}

} // namespace
} // namespace zorv::test
