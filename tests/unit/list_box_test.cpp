// The "LISTBOX" control: its LB_ messages with the classic answers, the selection kinds,
// what the mouse and the keyboard do and tell the parent, scrolling, and LB_DIR with the
// dialog directory helpers on a drive of a temporary folder.

#include "list_controls_support.h"

#include "platform/dos/directory_listing.h"
#include "platform/dos/host_drive.h"
#include "platform/user/dialogs/dialog_directories.h"

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace zorv::test {
namespace {

// These tests make "LISTBOX" controls, fill them by message, and check the answers, the entries
// read back and the notices the parent collected. Mouse and key input goes through the window
// manager, so selection, scrolling and notices are checked as results of real input. Within a test
// the steps build on each other: selection, caret, anchor and scroll position carry over from one
// check to the next. The directory tests mount a temporary folder as C: and one of its subfolders
// as D:, and connect the window manager's directory calls to them.
constexpr std::uint32_t plain = ws::border | lbs::hasstrings;
constexpr std::int32_t unmapped = 0x7FF00010; // a far pointer into no block

class ListBoxTest : public ListControls {
protected:
    // Each list made here has the id 7, which the expected notices and the DlgDir calls name.
    // Another control in the same test needs an id of its own, such as 8 for the quiet list.
    std::uint16_t list(std::uint32_t style, int height = 100)
    {
        return make("LISTBOX", plain | style, 10, 10, 120, height, 7);
    }
};

TEST_F(ListBoxTest, SortedListsInsertWithoutRegardToCaseAfterEqualTexts)
{
    const std::uint16_t lb = list(lbs::sort);
    // Each index is where the text lands among the entries added so far, so the order of the cases
    // matters. "alpha" gets 1 because it goes after its equal "Alpha" at 0, and "_x" gets 5
    // because its code lies after Z but before the accented letters.
    struct Case {
        const char* text;
        int index;
    } cases[] = {{"beta", 0}, {"Alpha", 0}, {"gamma", 2}, {"alpha", 1}, {"\xE4rger", 4}, {"\xC4ra", 4},
        {"Zebra", 4}, {"_x", 5}, {"", 0}};
    for (const Case& c : cases)
        EXPECT_EQ(add(lb, c.text), c.index) << c.text;
    // Letters with accents fold to their capitals and sort after Z, as their codes do.
    EXPECT_EQ(items(lb), (std::vector<std::string>{"", "Alpha", "alpha", "beta", "gamma", "Zebra",
                             "_x", "\xC4ra", "\xE4rger"}));
    // LB_INSERTSTRING puts a text where it is told, sorted or not.
    EXPECT_EQ(add(lb, "zz", lb::insertstring), 0);
    EXPECT_EQ(item(lb, 0), "zz");
}

TEST_F(ListBoxTest, InsertAndDeleteGiveIndexesAndCountsAndMoveTheSelectionAlong)
{
    const std::uint16_t lb = list(0);
    for (const char* t : {"a", "b", "c"})
        add(lb, t);
    // The selection follows its entry, not its index: "c" is selected at 2, the insertion at 0
    // moves it to 3, and deleting entry 0 brings it back to 2.
    EXPECT_EQ(send(lb, lb::setcursel, 2), 2);
    EXPECT_EQ(wm_.send_text(lb, lb::insertstring, 0, "x"), 0);
    // An index of -1 appends. With four entries present the new one gets index 4, and the 6 tried
    // next lies beyond the end of the five.
    EXPECT_EQ(wm_.send_text(lb, lb::insertstring, static_cast<std::uint16_t>(-1), "end"), 4);
    EXPECT_EQ(wm_.send_text(lb, lb::insertstring, 6, "far"), lb::err);
    EXPECT_EQ(send(lb, lb::getcursel), 3); // "c" moved down with its entry
    EXPECT_EQ(items(lb), (std::vector<std::string>{"x", "a", "b", "c", "end"}));
    // LB_DELETESTRING answers how many entries remain, not an index: five less one is 4.
    EXPECT_EQ(send(lb, lb::deletestring, 0), 4);
    EXPECT_EQ(send(lb, lb::getcursel), 2);
    EXPECT_EQ(send(lb, lb::deletestring, 2), 3); // the selected entry goes, and the selection
    EXPECT_EQ(send(lb, lb::getcursel), lb::err);
    EXPECT_EQ(send(lb, lb::deletestring, 3), lb::err);
    EXPECT_EQ(send(lb, lb::deletestring, -1), lb::err);
    EXPECT_EQ(send(lb, lb::getcount), 3);
    EXPECT_EQ(send(lb, lb::setitemdata, 1, 0x12345678), lb::okay);
    EXPECT_EQ(send(lb, lb::getitemdata, 1), 0x12345678);
    EXPECT_EQ(send(lb, lb::resetcontent), 0);
    EXPECT_EQ(send(lb, lb::getcount), 0);
    EXPECT_EQ(send(lb, lb::getcursel), lb::err);
}

TEST_F(ListBoxTest, FindAndSelectSearchAfterTheStartAndGoRound)
{
    const std::uint16_t lb = list(0);
    for (const char* t : {"Apfel", "Birne", "apfelsine", "Banane", "Apfel"})
        add(lb, t);
    // The search begins with the entry after the start and comes to the start itself last: "apf"
    // from 2 passes "Banane" and finds 4, and from 4 it wraps to 0. LB_FINDSTRING compares
    // beginnings, LB_FINDSTRINGEXACT whole texts, both without regard to case. The order of the
    // cases matters, because the last successful LB_SELECTSTRING leaves entry 3 selected for the
    // checks after the loop.
    struct Case {
        std::uint16_t message;
        int start;
        const char* text;
        int found;
    } cases[] = {
        {lb::findstring, -1, "apf", 0},
        {lb::findstring, 0, "APF", 2},
        {lb::findstring, 2, "apf", 4},
        {lb::findstring, 4, "apf", 0}, // round to the beginning
        {lb::findstring, 99, "b", 1},  // a start out of range searches from the beginning
        {lb::findstring, 1, "birne", 1}, // ... and ends with the start itself
        {lb::findstring, -1, "kiwi", lb::err},
        {lb::findstring, -1, "", 0},
        {lb::findstringexact, -1, "apfel", 0},
        {lb::findstringexact, 0, "APFEL", 4},
        {lb::findstringexact, -1, "apf", lb::err},
        {lb::selectstring, 0, "b", 1},
        {lb::selectstring, 1, "b", 3},
        {lb::selectstring, -1, "x", lb::err},
    };
    for (const Case& c : cases) {
        // The message's word parameter has 16 bits, so a start of -1 travels as 0xFFFF and the
        // list has to read it as signed.
        EXPECT_EQ(wm_.send_text(lb, c.message, static_cast<std::uint16_t>(c.start), c.text), c.found)
            << c.message << " " << c.start << " " << c.text;
        // Only a successful search can be compared with the selection. After a failed one the
        // selection is still the earlier entry, not LB_ERR.
        if (c.message == lb::selectstring && c.found >= 0)
            EXPECT_EQ(send(lb, lb::getcursel), c.found);
    }
    // A failed LB_SELECTSTRING leaves the selection.
    EXPECT_EQ(send(lb, lb::getcursel), 3);
    // Finding never selects.
    wm_.send_text(lb, lb::findstring, static_cast<std::uint16_t>(-1), "apf");
    EXPECT_EQ(send(lb, lb::getcursel), 3);
}

TEST_F(ListBoxTest, BadIndexesAndUnmappedPointersFailWithoutTouchingMemory)
{
    const std::uint16_t lb = list(0);
    // With one entry index 0 is valid, so LB_GETTEXT and LB_GETITEMRECT fail below because of the
    // pointer and not because of the index.
    add(lb, "eins");
    EXPECT_EQ(send(lb, lb::addstring, 0, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::addstring, 0, 0), lb::err);
    EXPECT_EQ(send(lb, lb::gettext, 0, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::findstring, -1, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::dir, 0, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::getitemrect, 0, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::gettextlen, 1), lb::err);
    EXPECT_EQ(send(lb, lb::gettext, -1), lb::err);
    EXPECT_EQ(send(lb, lb::getsel, 5), lb::err);
    EXPECT_EQ(send(lb, lb::setcursel, 1), lb::err);
    EXPECT_EQ(send(lb, lb::setcursel, -1), lb::err); // clears, and says LB_ERR as classic
    EXPECT_EQ(send(lb, lb::getcursel), lb::err);
    // Calls of the multiple-selection lists are refused by a single-selection list.
    EXPECT_EQ(send(lb, lb::setsel, 1, 0), lb::err);
    EXPECT_EQ(send(lb, lb::getselcount), lb::err);
    EXPECT_EQ(send(lb, lb::selitemrange, 1, 0), lb::err);
    // The refused LB_ADDSTRING and LB_DIR calls must not leave an entry behind, so "eins" is still
    // alone. The long text added next therefore gets index 1.
    EXPECT_EQ(send(lb, lb::getcount), 1);

    // LB_GETTEXT trusts the caller's room, but never writes past the caller's block.
    add(lb, "ein langer Text");
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 6);
    const std::uint32_t p = m.GlobalLock(block);
    // The expected length comes from the size the block really has, not from the 6 bytes asked
    // for. The text has 15 characters, so the check holds only for blocks of up to 16 bytes; in a
    // larger one the whole text would fit and the answer would stay 15.
    const std::uint32_t size = static_cast<std::uint32_t>(m.bytes_from(p).size());
    const std::int32_t n = send(lb, lb::gettext, 1, static_cast<std::int32_t>(p));
    // The answer counts the characters copied without the closing zero. A block of 6 bytes would
    // give 5 and the text "ein l".
    EXPECT_EQ(n, static_cast<std::int32_t>(size) - 1);
    EXPECT_EQ(m.text_at(p), std::string("ein langer Text").substr(0, size - 1));
    m.GlobalUnlock(block);
    m.GlobalFree(block);
}

TEST_F(ListBoxTest, MultipleSelectionListsKeepAMarkOnEachEntry)
{
    const std::uint16_t lb = list(lbs::multiplesel);
    for (const char* t : {"a", "b", "c", "d", "e"})
        add(lb, t);
    EXPECT_EQ(send(lb, lb::setcursel, 1), lb::err);
    EXPECT_EQ(send(lb, lb::selectstring, -1, 0), lb::err);
    EXPECT_EQ(send(lb, lb::setsel, 1, 3), lb::okay);
    // The range has its first index in the low word and its last in the high word, so this marks 1
    // to 4. Entry 3 was marked already and stays so; taking the mark from 2 leaves 1, 3 and 4.
    EXPECT_EQ(send(lb, lb::selitemrange, 1, (4 << 16) | 1), lb::okay);
    EXPECT_EQ(send(lb, lb::setsel, 0, 2), lb::okay);
    EXPECT_EQ(send(lb, lb::getselcount), 3);
    EXPECT_EQ(send(lb, lb::getsel, 2), 0);
    EXPECT_EQ(send(lb, lb::getsel, 4), 1);
    // LB_GETSELITEMS fills at most the count asked for, and never past the block.
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 16);
    const std::uint32_t p = m.GlobalLock(block);
    EXPECT_EQ(send(lb, lb::getselitems, 2, static_cast<std::int32_t>(p)), 2);
    EXPECT_EQ(send(lb, lb::getselitems, 100, static_cast<std::int32_t>(p)), 3);
    const std::uint8_t* b = m.resolve(p, 6);
    // The indexes are written as 16-bit values, low byte first and in ascending order, so three of
    // them fill the 6 bytes resolved above.
    EXPECT_EQ(b[0] | b[1] << 8, 1);
    EXPECT_EQ(b[2] | b[3] << 8, 3);
    EXPECT_EQ(b[4] | b[5] << 8, 4);
    m.GlobalUnlock(block);
    m.GlobalFree(block);
    EXPECT_EQ(send(lb, lb::getselitems, 2, unmapped), lb::err);
    EXPECT_EQ(send(lb, lb::setsel, 0, 0xFFFF), lb::okay); // -1: every entry
    EXPECT_EQ(send(lb, lb::getselcount), 0);

    // The mouse toggles, the keyboard moves the caret and Space toggles.
    const int h = send(lb, lb::getitemheight);
    // The first entry is clicked on and off again and the second only on, so one mark remains. The
    // last click also leaves the caret on entry 0, from where two steps down reach entry 2.
    click(lb, 5, h / 2);
    click(lb, 5, h + h / 2);
    click(lb, 5, h / 2);
    EXPECT_EQ(send(lb, lb::getselcount), 1);
    EXPECT_EQ(send(lb, lb::getsel, 1), 1);
    key(vk::down);
    key(vk::down);
    key(vk::space);
    EXPECT_EQ(send(lb, lb::getsel, 2), 1);
    EXPECT_EQ(send(lb, lb::getsel, 1), 1); // passed over, kept
    EXPECT_EQ(send(lb, lb::getcaretindex), 2);
    EXPECT_EQ(send(lb, lb::getcursel), 2); // a multiple-selection list answers its caret
}

TEST_F(ListBoxTest, ExtendedSelectionGrowsFromTheAnchorWithShift)
{
    const std::uint16_t lb = list(lbs::extendedsel | lbs::notify);
    for (const char* t : {"a", "b", "c", "d", "e"})
        add(lb, t);
    const int h = send(lb, lb::getitemheight);
    // This click marks entry 1 and sets the anchor there. The Shift click on entry 3 then selects
    // 1 to 3. A key set as held stays held, so it is released after each click or the later input
    // would be taken as modified too.
    click(lb, 5, h + 1);
    wm_.set_key_state(vk::shift, true);
    click(lb, 5, 3 * h + 1);
    wm_.set_key_state(vk::shift, false);
    EXPECT_EQ(send(lb, lb::getselcount), 3);
    wm_.set_key_state(vk::control, true);
    click(lb, 5, 2 * h + 1); // Ctrl toggles one entry
    wm_.set_key_state(vk::control, false);
    EXPECT_EQ(send(lb, lb::getselcount), 2);
    EXPECT_EQ(send(lb, lb::getsel, 2), 0);
    // The Ctrl click left the caret on entry 2, so one step down lands on 3 and drops the marks on
    // the other entries.
    key(vk::down); // a plain key selects the caret's entry alone
    EXPECT_EQ(send(lb, lb::getselcount), 1);
    EXPECT_EQ(send(lb, lb::getsel, 3), 1);
    // A drag with the button held selects from where it began.
    Point from{5, h / 2}, to{5, 2 * h + 1};
    // Mouse input is given in screen coordinates, while the points are worked out from the list's
    // rows, so both are converted first.
    wm_.ClientToScreen(lb, from);
    wm_.ClientToScreen(lb, to);
    // Each event is drained before the next is sent, so the list has handled the press before it
    // sees the move. The drag goes from entry 0 to entry 2, which makes three, and the release has
    // to give up the capture.
    wm_.input_mouse_button(from, 0, true);
    drain();
    wm_.input_mouse_move(to);
    drain();
    wm_.input_mouse_button(to, 0, false);
    drain();
    EXPECT_EQ(send(lb, lb::getselcount), 3);
    EXPECT_EQ(wm_.GetCapture(), 0);
}

TEST_F(ListBoxTest, TheParentHearsOfClicksKeysAndFocusWithTheRightCodes)
{
    // Without LBS_NOTIFY the parent still hears of the focus but not of the selection: the click
    // on this list selects entry 0, yet only its LBN_SETFOCUS is expected.
    const std::uint16_t quiet = make("LISTBOX", plain, 200, 10, 100, 80, 8);
    const std::uint16_t lb = list(lbs::notify);
    for (std::uint16_t w : {lb, quiet})
        for (const char* t : {"eins", "zwei", "drei"})
            add(w, t);
    const int h = send(lb, lb::getitemheight);
    notices.clear();
    click(lb, 5, h + 2);
    EXPECT_EQ(send(lb, lb::getcursel), 1);
    click(lb, 5, h + 2); // the same entry again: no change to tell
    click(lb, 5, 2 * h + 2, true);
    key(vk::up);
    key(vk::up);
    key(vk::up); // already at the top
    click(quiet, 5, 2);
    EXPECT_EQ(send(quiet, lb::getcursel), 0);
    // In order: the first click brings the focus and a change to entry 1, the second click
    // nothing, and the double click a change to 2 and then LBN_DBLCLK. Two keys up move to 1 and
    // 0, the third has nowhere to go, and the click on the other list moves the focus.
    EXPECT_EQ(notices, (std::vector<Notice>{{7, lbn::setfocus}, {7, lbn::selchange}, {7, lbn::selchange},
                           {7, lbn::dblclk}, {7, lbn::selchange}, {7, lbn::selchange}, {7, lbn::killfocus},
                           {8, lbn::setfocus}}));
    // LB_SETCURSEL is the program's own doing: nothing is told.
    notices.clear();
    send(lb, lb::setcursel, 2);
    EXPECT_TRUE(notices.empty());
    EXPECT_EQ(send(lb, wm::getdlgcode), dlgc::wantarrows | dlgc::wantchars);
}

TEST_F(ListBoxTest, KeysMoveTheSelectionAndALetterJumpsToTheNextEntryWithIt)
{
    const std::uint16_t lb = list(0, 4 * 16 + 2);
    for (const char* t : {"apfel", "banane", "birne", "cola", "dattel", "erbse", "feige", "gurke"})
        add(lb, t);
    wm_.SetFocus(lb);
    drain();
    // A key of 0 means that the letter is typed instead, and a selected of -1 leaves the step
    // unchecked, as how far it goes depends on the rows shown. With nothing selected the first
    // step down goes to entry 0. "b" goes from "banane" to "birne", and "B" wraps round to
    // "banane"; "x" matches nothing and changes nothing.
    struct Step {
        std::uint8_t key;
        char letter;
        int selected;
    } steps[] = {{vk::down, 0, 0}, {vk::down, 0, 1}, {0, 'b', 2}, {0, 'B', 1}, {0, 'x', 1},
        {0x23, 0, 7}, {0x24, 0, 0}, {0x22, 0, -1}, {0x21, 0, 0}, {0, 'g', 7}, {vk::down, 0, 7}};
    for (const Step& s : steps) {
        if (s.key)
            key(s.key);
        else
            type(s.letter);
        if (s.selected >= 0)
            EXPECT_EQ(send(lb, lb::getcursel), s.selected) << int(s.key) << s.letter;
    }
    // The selection is kept in view.
    Rect c;
    wm_.GetClientRect(lb, c);
    const int shown = c.height() / send(lb, lb::getitemheight);
    // The last entry is selected, so it stands in the bottom row. With 4 rows shown the top entry
    // is 8 - 4 = 4.
    EXPECT_EQ(send(lb, lb::gettopindex), 8 - shown);
}

TEST_F(ListBoxTest, ScrollBarsFollowTheContentsAndScrollRequests)
{
    const std::uint16_t lb = list(ws::vscroll | ws::hscroll | lbs::notify | lbs::nointegralheight, 5 * 16 + 2);
    const int h = send(lb, lb::getitemheight);
    Rect c;
    wm_.GetClientRect(lb, c);
    // The rows are counted while both bars are hidden. The vertical bar that appears later takes
    // width and no height, so the count stays right.
    const int rows = c.height() / h;
    int lo = 0, hi = 0;
    // An empty list needs no bars and hides them.
    EXPECT_FALSE(wm_.find(lb)->style & ws::vscroll);
    for (int i = 0; i < 20; ++i)
        add(lb, "Eintrag " + std::to_string(i));
    wm_.GetScrollRange(lb, sb::vert, lo, hi);
    EXPECT_EQ(lo, 0);
    // The range ends at the last top entry that still fills the list, not at the last entry. With
    // 5 rows that is 20 - 5 = 15.
    EXPECT_EQ(hi, 20 - rows);
    EXPECT_TRUE(wm_.find(lb)->style & ws::vscroll);
    // The steps run on from each other, and a page is one row less than the list shows, so one
    // entry stays in view. With 5 rows the top goes 1, 5, 4, 7, 15, 15, 11, 0, 0 and 15. Requests
    // beyond either end are held at the end, such as the thumb position 99.
    struct Step {
        std::uint16_t request;
        int thumb;
        int top;
    } steps[] = {{sb::linedown, 0, 1}, {sb::pagedown, 0, rows}, {sb::lineup, 0, rows - 1},
        {sb::thumbtrack, 7, 7}, {sb::bottom, 0, 20 - rows}, {sb::linedown, 0, 20 - rows},
        {sb::pageup, 0, 20 - rows - (rows - 1)}, {sb::top, 0, 0}, {sb::lineup, 0, 0},
        {sb::thumbposition, 99, 20 - rows}};
    for (const Step& s : steps) {
        send(lb, wm::vscroll, s.request, s.thumb);
        EXPECT_EQ(send(lb, lb::gettopindex), s.top) << s.request;
        EXPECT_EQ(wm_.GetScrollPos(lb, sb::vert), s.top) << s.request;
    }
    EXPECT_EQ(send(lb, lb::settopindex, 3), lb::okay);
    EXPECT_EQ(wm_.GetScrollPos(lb, sb::vert), 3);
    // A click lands on the entry shown there.
    click(lb, 5, h + 1);
    EXPECT_EQ(send(lb, lb::getcursel), 4);

    // The horizontal bar shows when the extent is wider than the list.
    EXPECT_FALSE(wm_.find(lb)->style & ws::hscroll);
    send(lb, lb::sethorizontalextent, 500);
    EXPECT_EQ(send(lb, lb::gethorizontalextent), 500);
    // The client area is read again because the vertical bar has narrowed it since the first
    // reading.
    wm_.GetClientRect(lb, c);
    wm_.GetScrollRange(lb, sb::horz, lo, hi);
    EXPECT_EQ(hi, 500 - c.width());
    EXPECT_TRUE(wm_.find(lb)->style & ws::hscroll);
    send(lb, wm::hscroll, sb::thumbposition, 40);
    EXPECT_EQ(wm_.GetScrollPos(lb, sb::horz), 40);
    send(lb, wm::hscroll, sb::bottom);
    EXPECT_EQ(wm_.GetScrollPos(lb, sb::horz), hi);
    // Deleting down to fewer entries than rows takes the vertical bar away.
    while (send(lb, lb::getcount) > 2)
        send(lb, lb::deletestring, 0);
    // The list was scrolled to entry 3. Once all that is left fits, the top has to go back to 0,
    // or the remaining entries would be out of view.
    EXPECT_EQ(send(lb, lb::gettopindex), 0);
    EXPECT_FALSE(wm_.find(lb)->style & ws::vscroll);
}

TEST_F(ListBoxTest, ListsAreMadeAsHighAsTheirWholeRowsUnlessTheStyleSaysNot)
{
    const std::uint16_t fitted = list(0, 75);
    const std::uint16_t free = list(lbs::nointegralheight, 75);
    const int h = send(fitted, lb::getitemheight);
    Rect c;
    wm_.GetClientRect(fitted, c);
    // The border takes 2 of the 75 pixels. With entries 16 high, 73 / 16 gives 4 whole rows and a
    // client height of 64.
    EXPECT_EQ(c.height(), (73 / h) * h);
    wm_.GetClientRect(free, c);
    EXPECT_EQ(c.height(), 73);
}

TEST_F(ListBoxTest, EntriesAreAsHighAsTheFontGiven)
{
    LogFont f;
    f.face = "Arial";
    f.height = 24;
    const std::uint16_t font = wm_.gdi().CreateFont(f);
    if (!font)
        GTEST_SKIP() << "no outline font";
    const std::uint16_t lb = list(lbs::nointegralheight);
    const std::uint16_t combo = make("COMBOBOX", cbs::dropdownlist, 150, 10, 100, 100, 8);
    // Both heights are taken before the font is set, as they are what the growth is measured
    // against.
    const int system_height = send(lb, lb::getitemheight);
    Rect field;
    wm_.GetWindowRect(combo, field);
    send(lb, wm::setfont, font, 1);
    send(combo, wm::setfont, font, 1);
    EXPECT_EQ(send(lb, lb::getitemheight), 24);
    EXPECT_EQ(send(lb, wm::getfont), font);
    Rect bigger;
    wm_.GetWindowRect(combo, bigger);
    // Only the text part of the combo box's field grows with the font, so the field gains just as
    // much as an entry does: from 16 to 24 that is 8.
    EXPECT_EQ(bigger.height() - field.height(), 24 - system_height);
}

TEST_F(ListBoxTest, AFullListRefusesMoreWithErrSpace)
{
    const std::uint16_t lb = list(lbs::notify);
    int last = 0;
    // 32767 is the largest signed 16-bit number, so a full list still has a count that cannot be
    // mistaken for a negative error answer. Its last index is one less, 32766.
    for (int i = 0; i < 32767; ++i)
        last = add(lb, "x");
    EXPECT_EQ(last, 32766);
    notices.clear();
    EXPECT_EQ(add(lb, "y"), lb::errspace);
    EXPECT_EQ(wm_.send_text(lb, lb::insertstring, 0, "y"), lb::errspace);
    EXPECT_EQ(send(lb, lb::getcount), 32767);
    EXPECT_EQ(notices, (std::vector<Notice>{{7, lbn::errspace}, {7, lbn::errspace}}));
}

TEST_F(ListBoxTest, MultiColumnListsScrollByColumns)
{
    const std::uint16_t lb = list(ws::hscroll | lbs::multicolumn | lbs::sort, 3 * 16 + 2);
    const int h = send(lb, lb::getitemheight);
    send(lb, lb::setcolumnwidth, 40);
    for (int i = 0; i < 30; ++i)
        add(lb, std::string(1, static_cast<char>('a' + i % 26)) + std::to_string(i));
    // The rows that fit once the horizontal bar shows below them.
    Rect c;
    wm_.GetClientRect(lb, c);
    const int rows = c.height() / h;
    const int columns = c.width() / 40;
    int lo = 0, hi = 0;
    wm_.GetScrollRange(lb, sb::horz, lo, hi);
    // The range counts columns, with the number needed rounded up. With 2 rows and 2 whole columns
    // in view, 30 entries need 15 columns and the range ends at 15 - 2 = 13.
    EXPECT_EQ(hi, (30 + rows - 1) / rows - columns);
    // The second column's first row is entry `rows`.
    click(lb, 41, 1);
    EXPECT_EQ(send(lb, lb::getcursel), rows);
    send(lb, wm::hscroll, sb::linedown);
    EXPECT_EQ(send(lb, lb::gettopindex), rows);
    key(vk::right); // one column on
    EXPECT_EQ(send(lb, lb::getcursel), 2 * rows);
    // Scrolled to the last column, then columns so narrow that all but one fit: the list
    // shows from the second column.
    send(lb, wm::hscroll, sb::bottom);
    const int all = (30 + rows - 1) / rows;
    // The list must stand beyond the second column here. Otherwise the last check would hold even
    // if the new column width did not pull the scroll position back.
    ASSERT_GT(send(lb, lb::gettopindex), rows);
    send(lb, lb::setcolumnwidth, c.width() / (all - 1));
    EXPECT_EQ(send(lb, lb::gettopindex), rows);
}

// ---- directories -------------------------------------------------------------------------

class ListBoxDirectories : public ListBoxTest {
protected:
    // The process id in the folder's name keeps test runs at the same time apart. "Sub" is made
    // before the files because a stream creates no directories. Drive D: is the folder "d" inside
    // C:, which is why "[d]" appears in the listings of C:. ALT.DAT is made read-only so that one
    // case can ask for such files alone.
    ListBoxDirectories()
    {
        namespace fs = std::filesystem;
        base = fs::temp_directory_path() / ("zorv_lbdir_" + std::to_string(::getpid()));
        fs::create_directories(base / "Sub");
        for (const char* f : {"Brief.txt", "alt.dat", "Sub/innen.txt"})
            std::ofstream(base / f) << "x";
        dos.mount(dos::drive_c, std::make_unique<dos::HostDrive>(base.string(), oem));
        std::filesystem::create_directories(base / "d");
        dos.mount(3, std::make_unique<dos::HostDrive>((base / "d").string(), oem));
        dos.set_attributes("C:\\ALT.DAT", dos::attribute::read_only, dos::NameMode::short_names);
        // These calls capture the fixture and use its dos member, which is destroyed before the
        // window manager of the base class. They must not be called once the fixture's own
        // destructor has finished.
        wm_.directories.list = [this](std::string_view p, std::uint16_t a) { return dos::list_for_lists(dos, p, a); };
        wm_.directories.change_directory = [this](std::string_view p) { return dos::change_to_directory(dos, p); };
        wm_.directories.current_directory = [this] { return dos::current_drive_and_directory(dos); };
    }
    ~ListBoxDirectories() override { std::filesystem::remove_all(base); }

    std::filesystem::path base;
    // This has to stay declared before dos, which is constructed from it.
    OemCodePage oem;
    dos::DosFileSystem dos{oem};
};

TEST_F(ListBoxDirectories, LbDirListsFilesDirectoriesAndDrivesAsTheAttributesAsk)
{
    const std::uint16_t lb = list(lbs::sort);
    // As the cases show, 0x0010 adds directories, 0x4000 adds drives, and 0x8000 leaves out the
    // files not asked for, so 0x8001 gives the read-only file alone. Names in brackets come after
    // the files because "[" sorts after Z. The root directory has no "[..]", while SUB has one.
    struct Case {
        std::uint16_t attributes;
        const char* pattern;
        std::vector<std::string> entries;
    } cases[] = {
        {0x0000, "*.*", {"alt.dat", "brief.txt"}},
        {0x0000, "*.TXT", {"brief.txt"}},
        {0x0010, "*.*", {"alt.dat", "brief.txt", "[d]", "[sub]"}},
        {0x8010, "*.*", {"[d]", "[sub]"}},
        {0x8001, "*.*", {"alt.dat"}},
        {0xC000, "*.*", {"[-c-]", "[-d-]"}},
        {0x0010, "SUB\\*.*", {"innen.txt", "[..]"}},
        {0x0000, "C:\\SUB\\", {"innen.txt"}},
        {0x0000, "*.XYZ", {}},
    };
    for (const Case& c : cases) {
        // LB_DIR adds to what the list holds, so each case needs an empty list.
        send(lb, lb::resetcontent);
        wm_.send_text(lb, lb::dir, c.attributes, c.pattern);
        EXPECT_EQ(items(lb), c.entries) << c.attributes << " " << c.pattern;
    }
    send(lb, lb::resetcontent);
    EXPECT_EQ(wm_.send_text(lb, lb::dir, 0, "Q:\\*.*"), lb::err);
    EXPECT_EQ(wm_.send_text(lb, lb::dir, 0, "C:\\NIRGENDS\\*.*"), lb::err);
    EXPECT_EQ(send(lb, lb::getcount), 0);
    // The index of the last entry added.
    EXPECT_EQ(wm_.send_text(lb, lb::dir, 0x0010, "*.*"), 3);
}

// The names the entries of a directory list stand for, which the file dialogs navigate with.
TEST(DirectoryEntryName, DrivesDirectoriesAndFiles)
{
    struct Case {
        const char* entry;
        const char* name;
        bool directory;
    };
    // Only a single letter between the dashes means a drive. Other names in brackets are
    // directories and get a closing backslash, so that a pattern can follow directly. A lone "["
    // has no closing bracket and counts as a file.
    const Case cases[] = {
        {"[-c-]", "C:", true},
        {"[..]", "..\\", true},
        {"[sub]", "sub\\", true},
        {"[-ab-]", "-ab-\\", true}, // a directory named so, not a drive
        {"brief.txt", "brief.txt", false},
        {"[", "[", false},
    };
    for (const Case& c : cases) {
        std::string name;
        EXPECT_EQ(DirectoryEntryName(c.entry, name), c.directory) << c.entry;
        EXPECT_EQ(name, c.name) << c.entry;
    }
}

TEST_F(ListBoxDirectories, DlgDirListChangesDirectoryAndDlgDirSelectGivesNamesToNavigate)
{
    const std::uint16_t lb = list(lbs::sort);
    const std::uint16_t label = make("LISTBOX", 0, 200, 10, 100, 20, 9); // any window takes a text
    std::string path = "SUB\\*.*";
    // DlgDirList takes the path apart: it changes to SUB, leaves only the pattern in the string,
    // fills list 7 and writes the new directory in small letters into control 9.
    ASSERT_TRUE(DlgDirList(wm_, panel, path, 7, 9, 0x0010));
    EXPECT_EQ(path, "*.*");
    EXPECT_EQ(dos::current_drive_and_directory(dos), "C:\\SUB");
    EXPECT_EQ(items(lb), (std::vector<std::string>{"innen.txt", "[..]"}));
    EXPECT_EQ(wm_.GetWindowText(label), "c:\\sub");

    // The string starts with a text of its own to show that a call with nothing selected empties
    // it and does not just leave it alone.
    std::string chosen = "unchanged";
    EXPECT_FALSE(DlgDirSelect(wm_, panel, chosen, 7)); // nothing selected
    EXPECT_EQ(chosen, "");
    send(lb, lb::setcursel, 1);
    EXPECT_TRUE(DlgDirSelect(wm_, panel, chosen, 7));
    EXPECT_EQ(chosen, "..\\");
    send(lb, lb::setcursel, 0);
    // False also stands for a file, whose name is still given. Only the string tells a chosen file
    // from no selection.
    EXPECT_FALSE(DlgDirSelect(wm_, panel, chosen, 7));
    EXPECT_EQ(chosen, "innen.txt");

    // A directory named without wildcards is listed whole; a drive too.
    path = "..";
    // The id 0 means that no control shows the directory. From SUB the ".." leads back to the
    // root, and 0xC010 lists drives and directories without files.
    ASSERT_TRUE(DlgDirList(wm_, panel, path, 7, 0, 0xC010));
    EXPECT_EQ(path, "*.*");
    EXPECT_EQ(dos::current_drive_and_directory(dos), "C:\\");
    EXPECT_EQ(items(lb), (std::vector<std::string>{"[-c-]", "[-d-]", "[d]", "[sub]"}));
    send(lb, lb::setcursel, 1);
    EXPECT_TRUE(DlgDirSelect(wm_, panel, chosen, 7));
    EXPECT_EQ(chosen, "D:");
    // A directory that does not exist changes nothing.
    path = "C:\\NIRGENDS\\*.*";
    EXPECT_FALSE(DlgDirList(wm_, panel, path, 7, 0, 0));
    EXPECT_EQ(path, "C:\\NIRGENDS\\*.*");
    EXPECT_EQ(dos::current_drive_and_directory(dos), "C:\\");
    // The list still holds the four entries of the listing before, so the failed call did not
    // clear it first.
    EXPECT_EQ(send(lb, lb::getcount), 4);
    path = "D:";
    ASSERT_TRUE(DlgDirList(wm_, panel, path, 7, 0, 0));
    EXPECT_EQ(dos.current_drive(), 3);

    // The same for a drop-down list of directories and drives.
    const std::uint16_t combo = make("COMBOBOX", cbs::dropdownlist | cbs::sort | cbs::hasstrings, 200, 40, 100, 80, 11);
    path = "C:\\SUB\\*.*";
    // The current drive is D: at this point, so the path has to change both the drive and the
    // directory.
    ASSERT_TRUE(DlgDirListComboBox(wm_, panel, path, 11, 9, 0xC010));
    EXPECT_EQ(wm_.GetWindowText(label), "c:\\sub");
    EXPECT_EQ(items(combo, true), (std::vector<std::string>{"[-c-]", "[-d-]", "[..]"}));
    EXPECT_FALSE(DlgDirSelectComboBox(wm_, panel, chosen, 11));
    send(combo, cb::setcursel, 2);
    EXPECT_TRUE(DlgDirSelectComboBox(wm_, panel, chosen, 11));
    EXPECT_EQ(chosen, "..\\");
    // CB_DIR too adds to what is there: the file joins the three entries and goes before them, as
    // "I" sorts before "[".
    EXPECT_EQ(wm_.send_text(combo, cb::dir, 0, "*.*"), 0); // the file, sorted first
    EXPECT_EQ(item(combo, 0, true), "innen.txt");
}

} // namespace
} // namespace zorv::test
