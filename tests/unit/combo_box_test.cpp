// The "COMBOBOX" control: its CB_ messages with the classic answers, the field of the
// drop-down kinds, and the dropped list opened and closed with the mouse and the keyboard,
// with the notifications in the order the parent gets them.

#include "list_controls_support.h"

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
    const std::uint16_t c = combo();
    click(c, 10, 5);
    const std::uint16_t list = dropped_list();
    ASSERT_TRUE(list);
    EXPECT_EQ(wm_.GetCapture(), c);
    wm_.DestroyWindow(panel);
    EXPECT_FALSE(wm_.IsWindow(c));
    EXPECT_FALSE(wm_.IsWindow(list));
    EXPECT_EQ(wm_.GetCapture(), 0);
}

TEST_F(ComboBoxTest, TheSimpleAndDropDownKindsHaveAnEditPart)
{
    const std::uint16_t simple = make("COMBOBOX", ws::border | cbs::simple | cbs::hasstrings, 20, 20, 120, 100, 5);
    for (const char* t : {"eins", "zwei"})
        wm_.send_text(simple, cb::addstring, 0, t);
    // The simple kind shows its list as a child under the field; a click there chooses.
    const std::vector<std::uint16_t> kids = wm_.children(simple);
    ASSERT_EQ(kids.size(), 1u);
    const std::uint16_t list = kids[0];
    EXPECT_TRUE(wm_.IsWindowVisible(list));
    const int h = send(list, lb::getitemheight);
    click(list, 5, h + 2);
    EXPECT_EQ(send(simple, cb::getcursel), 1);
    EXPECT_EQ(wm_.GetWindowText(simple), "zwei");
    click(list, 5, 2, true);
    EXPECT_EQ(wm_.GetWindowText(simple), "eins");
    EXPECT_EQ(notices.back(), (Notice{5, cbn::dblclk}));
    // Typing goes into the edit part, which may hold any text.
    wm_.SetFocus(simple);
    drain();
    notices.clear();
    type('s');
    EXPECT_EQ(wm_.GetWindowText(simple), "einss");
    EXPECT_EQ(notices, (std::vector<Notice>{{5, cbn::editupdate}, {5, cbn::editchange}}));
    EXPECT_EQ(send(simple, cb::limittext, 5), 1);
    type('x');
    EXPECT_EQ(wm_.GetWindowText(simple), "einss");
    type('\b');
    EXPECT_EQ(wm_.GetWindowText(simple), "eins");
    EXPECT_TRUE(wm_.SetWindowText(simple, "frei"));
    EXPECT_EQ(wm_.GetWindowText(simple), "frei");

    // The drop-down kind opens only from its button.
    const std::uint16_t drop = make("COMBOBOX", ws::border | cbs::dropdown | cbs::hasstrings, 20, 150, 120, 80, 6);
    wm_.send_text(drop, cb::addstring, 0, "eins");
    click(drop, 5, 5);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 0);
    Rect r;
    wm_.GetClientRect(drop, r);
    click(drop, r.right - 4, 5);
    EXPECT_EQ(send(drop, cb::getdroppedstate), 1);
}

} // namespace
} // namespace zorv::test
