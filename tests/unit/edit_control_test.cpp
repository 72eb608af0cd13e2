// The class "EDIT" through its window messages, as a 16-bit program sends them: texts and
// buffers behind far pointers (and pointers that map to nothing), the notifications to the
// parent, keys and the mouse, the clipboard, the password field and the read-only field,
// the limit, and the lines and scrolling of multi-line fields.

#include "platform/kernel/global_memory.h"
#include "platform/user/clipboard.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace zorv {
namespace {

constexpr std::uint8_t vk_home = 0x24, vk_end = 0x23, vk_delete = 0x2E;
constexpr std::int32_t unmapped = 0x7FF00010; // a selector no block has

class EditControl : public ::testing::Test {
protected:
    EditControl()
    {
        WindowClass c;
        c.name = "Form";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            if (m == wm::command)
                codes.push_back(static_cast<std::uint16_t>(static_cast<std::uint32_t>(lp) >> 16));
            if (m == wm::ctlcolor && field_brush && (static_cast<std::uint32_t>(lp) >> 16) == ctlcolor::edit) {
                wm_.gdi().SetTextColor(wp, 0x0000FF);
                return field_brush;
            }
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        wm_.RegisterClass(c);
        form = wm_.CreateWindow("Form", "Form", ws::caption | ws::visible, 0, 0, 400, 300, 0, 0);
    }
    std::uint16_t edit(std::uint32_t style, std::string_view text = {}, int width = 200, int height = 24)
    {
        const std::uint16_t e = wm_.CreateWindow("EDIT", text, ws::child | ws::visible | ws::border | style,
            10, 10, width, height, form, 100);
        codes.clear();
        return e;
    }
    std::int32_t send(std::uint16_t e, std::uint16_t m, std::uint16_t wp = 0, std::int32_t lp = 0)
    {
        return wm_.SendMessage(e, m, wp, lp);
    }
    void type(std::uint16_t e, std::string_view text)
    {
        for (char c : text)
            send(e, wm::char_, static_cast<std::uint8_t>(c));
    }
    // A key with Shift and Ctrl as given.
    void key(std::uint16_t e, std::uint8_t vk, bool shift = false, bool ctrl = false)
    {
        wm_.set_key_state(vk::shift, shift);
        wm_.set_key_state(vk::control, ctrl);
        send(e, wm::keydown, vk);
        wm_.set_key_state(vk::shift, false);
        wm_.set_key_state(vk::control, false);
    }
    std::pair<int, int> selection(std::uint16_t e)
    {
        const auto r = static_cast<std::uint32_t>(send(e, em::getsel));
        return {static_cast<int>(r & 0xFFFF), static_cast<int>(r >> 16)};
    }
    void select(std::uint16_t e, int start, int end)
    {
        send(e, em::setsel, 0, static_cast<std::int32_t>((static_cast<std::uint32_t>(end & 0xFFFF) << 16) | (start & 0xFFFF)));
    }
    std::string line(std::uint16_t e, int index, std::size_t capacity = 255)
    {
        std::string out;
        wm_.send_for_text(e, em::getline, static_cast<std::uint16_t>(index), capacity, out);
        return out;
    }
    std::string clipboard_text()
    {
        Clipboard& c = wm_.clipboard();
        c.OpenClipboard(0);
        std::string t;
        if (std::uint16_t block = c.GetClipboardData(clipboard_format::text))
            t = wm_.memory().text_at(wm_.memory().GlobalLock(block));
        c.CloseClipboard();
        return t;
    }

    void paint()
    {
        Message m;
        while (wm_.PeekMessage(m, true))
            wm_.DispatchMessage(m);
    }
    Colour pixel(std::uint16_t e, int x, int y)
    {
        Point p{x, y};
        wm_.ClientToScreen(e, p);
        return wm_.screen().pixel(p.x, p.y) & 0xFFFFFF;
    }

    WindowManager wm_{640, 480};
    std::uint16_t form = 0;
    std::vector<std::uint16_t> codes;
    std::uint16_t field_brush = 0;
};

TEST_F(EditControl, TextsAndBuffersBehindFarPointers)
{
    const std::uint16_t e = edit(es::autohscroll, "Hallo");
    // The whole contents, not cut at 255.
    const std::string long_text(300, 'x');
    wm_.SetWindowText(e, long_text);
    EXPECT_EQ(wm_.GetWindowText(e), long_text);
    EXPECT_EQ(send(e, wm::gettextlength), 300);
    std::string got;
    EXPECT_EQ(wm_.send_for_text(e, wm::gettext, 10, 9, got), 9);
    EXPECT_EQ(got, "xxxxxxxxx");

    wm_.SetWindowText(e, "Hallo Welt");
    select(e, 6, -1);
    EXPECT_EQ(selection(e), (std::pair<int, int>{6, 10}));
    wm_.send_text(e, em::replacesel, 0, "Leute");
    EXPECT_EQ(wm_.GetWindowText(e), "Hallo Leute");
    EXPECT_EQ(selection(e), (std::pair<int, int>{11, 11}));
    select(e, -1, 0); // no selection, the caret stays
    EXPECT_EQ(selection(e), (std::pair<int, int>{11, 11}));
    select(e, 8, 2); // ends given backwards
    EXPECT_EQ(selection(e), (std::pair<int, int>{2, 8}));

    // EM_GETLINE: the first word is the room; no zero is written; the count comes back.
    EXPECT_EQ(line(e, 0), "Hallo Leute");
    EXPECT_EQ(line(e, 0, 5), "Hallo");

    // Pointers that map to no block fail without touching anything.
    EXPECT_EQ(send(e, em::getline, 0, unmapped), 0);
    EXPECT_EQ(send(e, em::replacesel, 0, unmapped), 0);
    EXPECT_EQ(send(e, wm::settext, 0, unmapped), 0);
    EXPECT_EQ(send(e, em::getrect, 0, unmapped), 0);
    EXPECT_EQ(wm_.GetWindowText(e), "Hallo Leute");

    // EM_GETLINE bounded by the block: a buffer claiming more room than its block has.
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 4);
    const std::uint32_t p = m.GlobalLock(block);
    m.resolve(p, 2)[0] = 200;
    EXPECT_EQ(send(e, em::getline, 0, static_cast<std::int32_t>(p)), 4);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(m.resolve(p, 4)), 4), "Hall");
    m.GlobalFree(block);
}

TEST_F(EditControl, NotificationsCarryTheirCodes)
{
    const std::uint16_t e = edit(es::autohscroll);
    wm_.SetFocus(e);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{en::setfocus}));
    EXPECT_TRUE(wm_.caret_rect().has_value());
    codes.clear();
    type(e, "a");
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{en::update, en::change}));
    codes.clear();
    key(e, vk::left); // moving changes nothing
    send(e, wm::char_, 1); // a control character is ignored
    EXPECT_TRUE(codes.empty());
    send(e, em::limittext, 1);
    type(e, "b");
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{en::maxtext}));
    EXPECT_EQ(wm_.GetWindowText(e), "a");
    codes.clear();
    wm_.SetFocus(form);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{en::killfocus}));
    EXPECT_FALSE(wm_.caret_rect().has_value());
}

TEST_F(EditControl, DialogCodesLeaveTheDialogsKeysToTheDialog)
{
    // wParam is the key the dialog asks about.
    const std::uint16_t single = edit(es::autohscroll);
    const std::uint16_t lines = edit(es::multiline | es::autovscroll, {}, 200, 60);
    const std::uint16_t returns = edit(es::multiline | es::autovscroll | es::wantreturn, {}, 200, 60);
    struct Case {
        std::uint16_t edit;
        std::uint8_t vk;
        bool ctrl;
        bool all_keys;
    };
    const std::vector<Case> cases = {
        {single, vk::down, false, false}, {single, vk::return_, false, false},
        {lines, vk::down, false, true}, {lines, vk::return_, false, false},
        {lines, vk::return_, true, true}, {lines, vk::tab, false, false}, {lines, vk::tab, true, true},
        {lines, vk::escape, false, false}, {returns, vk::return_, false, true}, {returns, 0, false, true},
    };
    for (const Case& c : cases) {
        wm_.set_key_state(vk::control, c.ctrl);
        const auto code = static_cast<std::uint16_t>(send(c.edit, wm::getdlgcode, c.vk));
        wm_.set_key_state(vk::control, false);
        EXPECT_EQ(code & ~dlgc::wantallkeys, dlgc::wantchars | dlgc::hassetsel | dlgc::wantarrows);
        EXPECT_EQ((code & dlgc::wantallkeys) != 0, c.all_keys)
            << "edit " << (c.edit == single ? "single" : c.edit == lines ? "lines" : "returns")
            << " key " << int(c.vk) << (c.ctrl ? " with Ctrl" : "");
    }
}

TEST_F(EditControl, InADialogTabSelectsAllAndEnterIsTheDialogsUnlessTheFieldWantsIt)
{
    DialogTemplate t;
    t.name = "FELDER";
    t.style = ws::popup | ws::caption | ds::modalframe;
    t.x = 10, t.y = 10, t.cx = 200, t.cy = 130;
    t.caption = "Felder";
    const std::uint32_t field = ws::border | ws::tabstop;
    t.items = {
        {"EDIT", "Anfang", 10, field | es::autohscroll, 8, 8, 180, 12},
        {"EDIT", "", 11, field | es::multiline | es::autovscroll, 8, 24, 180, 30},
        {"EDIT", "", 12, field | es::multiline | es::autovscroll | es::wantreturn, 8, 58, 180, 30},
        {"BUTTON", "OK", idc::ok, ws::tabstop | bs::defpushbutton, 8, 100, 50, 14},
    };
    int oks = 0;
    const std::uint16_t d = CreateDialogIndirect(wm_, 0, t,
        [&](std::uint16_t, std::uint16_t m, std::uint16_t wp, std::int32_t) {
            oks += m == wm::command && wp == idc::ok;
            return m == wm::initdialog;
        });
    ASSERT_TRUE(d);
    auto deliver = [&](Message m) {
        IsDialogMessage(wm_, d, m);
        Message next;
        while (wm_.PeekMessage(next, true))
            if (!IsDialogMessage(wm_, d, next))
                wm_.DispatchMessage(next);
    };
    auto key = [&](std::uint8_t vk, bool ctrl = false) {
        wm_.set_key_state(vk::control, ctrl);
        deliver({wm_.GetFocus(), wm::keydown, vk, 1});
        wm_.set_key_state(vk::control, false);
    };
    auto type = [&](std::string_view text) {
        for (char c : text)
            deliver({wm_.GetFocus(), wm::char_, static_cast<std::uint8_t>(c), 1});
    };
    const std::uint16_t first = GetDlgItem(wm_, d, 10), lines = GetDlgItem(wm_, d, 11), returns = GetDlgItem(wm_, d, 12);

    // The first field has the focus with its text selected: typing replaces it.
    ASSERT_EQ(wm_.GetFocus(), first);
    EXPECT_EQ(selection(first), (std::pair<int, int>{0, 6}));
    type("Neu");
    EXPECT_EQ(wm_.GetWindowText(first), "Neu");

    // Enter in a multi-line field without ES_WANTRETURN is the default button's; Ctrl+Enter
    // is a new line; Tab leaves the field, Ctrl+Tab is a tab character in it.
    key(vk::tab);
    ASSERT_EQ(wm_.GetFocus(), lines);
    type("a");
    key(vk::return_);
    EXPECT_EQ(oks, 1);
    key(vk::return_, true);
    key(vk::tab, true);
    type("b");
    EXPECT_EQ(wm_.GetWindowText(lines), "a\r\n\tb");

    // With ES_WANTRETURN Enter is a new line.
    key(vk::tab);
    ASSERT_EQ(wm_.GetFocus(), returns);
    type("x");
    key(vk::return_);
    type("y");
    EXPECT_EQ(wm_.GetWindowText(returns), "x\r\ny");
    EXPECT_EQ(oks, 1);

    // Tabbing back in selects the whole text again.
    key(vk::tab);
    key(vk::tab);
    ASSERT_EQ(wm_.GetFocus(), first);
    EXPECT_EQ(selection(first), (std::pair<int, int>{0, 3}));
    wm_.DestroyWindow(d);
}

TEST_F(EditControl, KeysMoveSelectAndEdit)
{
    const std::uint16_t e = edit(es::autohscroll, "eins zwei drei");
    wm_.SetFocus(e);
    key(e, vk_end);
    key(e, vk::left, true, true); // Shift+Ctrl+Left: the last word
    EXPECT_EQ(selection(e), (std::pair<int, int>{10, 14}));
    key(e, vk::left); // collapses to the start
    EXPECT_EQ(selection(e), (std::pair<int, int>{10, 10}));
    key(e, vk::right, false, true);
    EXPECT_EQ(selection(e), (std::pair<int, int>{14, 14}));
    key(e, vk_home, true);
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 14}));
    key(e, vk_home);
    key(e, vk::right, true);
    key(e, vk::right, true);
    type(e, "E");
    EXPECT_EQ(wm_.GetWindowText(e), "Ens zwei drei");
    key(e, vk_delete);
    send(e, wm::char_, 8);
    EXPECT_EQ(wm_.GetWindowText(e), "s zwei drei");
    EXPECT_EQ(send(e, em::getmodify), 1);
    send(e, em::setmodify, 0);
    EXPECT_EQ(send(e, em::getmodify), 0);

    // Undo of the last change (Delete and Backspace next to each other are one), and of the
    // undo; Alt+Backspace is undo too.
    EXPECT_EQ(send(e, em::canundo), 1);
    send(e, wm::char_, 26);
    EXPECT_EQ(wm_.GetWindowText(e), "Ens zwei drei");
    send(e, wm::syskeydown, vk::back, 1 << 29);
    EXPECT_EQ(wm_.GetWindowText(e), "s zwei drei");
    send(e, em::emptyundobuffer);
    EXPECT_EQ(send(e, em::canundo), 0);
    EXPECT_EQ(send(e, em::undo), 0);

    // The mouse: a click places the caret, a drag selects, a double click takes the word.
    send(e, wm::lbuttondown, 0, static_cast<std::int32_t>((5 << 16) | 2));
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 0}));
    EXPECT_EQ(wm_.GetCapture(), e);
    send(e, wm::mousemove, 1, static_cast<std::int32_t>((5 << 16) | 190));
    send(e, wm::lbuttonup, 0, static_cast<std::int32_t>((5 << 16) | 190));
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 11}));
    EXPECT_EQ(wm_.GetCapture(), 0);
    send(e, wm::lbuttondblclk, 0, static_cast<std::int32_t>((5 << 16) | 2));
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 1}));
}

TEST_F(EditControl, ClipboardRoundTripAndThePasswordField)
{
    const std::uint16_t a = edit(es::autohscroll, "Kopie hier");
    const std::uint16_t b = edit(es::autohscroll, "<>");
    select(a, 0, 5);
    send(a, wm::copy);
    EXPECT_EQ(clipboard_text(), "Kopie");
    select(b, 1, 1);
    send(b, wm::paste);
    EXPECT_EQ(wm_.GetWindowText(b), "<Kopie>");
    select(a, 5, -1);
    send(a, wm::char_, 24); // Ctrl+X
    EXPECT_EQ(wm_.GetWindowText(a), "Kopie");
    EXPECT_EQ(clipboard_text(), " hier");
    select(a, 0, -1);
    send(a, wm::clear);
    EXPECT_EQ(wm_.GetWindowText(a), "");

    // Pasting into a single-line field takes the first line only.
    const std::uint16_t lines = edit(es::multiline | es::autovscroll, "eins\r\nzwei", 200, 60);
    select(lines, 0, -1);
    send(lines, wm::copy);
    select(b, 0, -1);
    send(b, wm::paste);
    EXPECT_EQ(wm_.GetWindowText(b), "eins");

    // A password field shows stars and never lets its text out through the clipboard.
    const std::uint16_t secret = edit(es::autohscroll | es::password, "geheim");
    EXPECT_EQ(send(secret, em::getpasswordchar), '*');
    select(secret, 0, -1);
    send(secret, wm::copy);
    send(secret, wm::cut);
    key(secret, 0x2D, false, true); // Ctrl+Ins
    EXPECT_EQ(clipboard_text(), "eins\r\nzwei");
    EXPECT_EQ(wm_.GetWindowText(secret), "geheim");
    send(secret, em::setpasswordchar, '#');
    EXPECT_EQ(send(secret, em::getpasswordchar), '#');
    EXPECT_EQ(send(b, em::getpasswordchar), 0);

    // A read-only field can be copied from, not changed.
    const std::uint16_t fixed = edit(es::autohscroll | es::readonly, "fest");
    select(fixed, 0, -1);
    type(fixed, "x");
    send(fixed, wm::cut);
    send(fixed, wm::paste);
    send(fixed, wm::char_, 8);
    EXPECT_EQ(wm_.GetWindowText(fixed), "fest");
    send(fixed, wm::copy);
    EXPECT_EQ(clipboard_text(), "fest");
    send(fixed, em::setreadonly, 0);
    type(fixed, "neu");
    EXPECT_EQ(wm_.GetWindowText(fixed), "neu");
}

TEST_F(EditControl, StylesShapeWhatIsTyped)
{
    const std::uint16_t upper = edit(es::autohscroll | es::uppercase);
    type(upper, "Stra\xDF" "e \xE4");
    EXPECT_EQ(wm_.GetWindowText(upper), "STRA\xDF" "E \xC4");
    const std::uint16_t lower = edit(es::autohscroll | es::lowercase, "ABC");
    EXPECT_EQ(wm_.GetWindowText(lower), "abc");

    // Without horizontal scrolling a single-line field takes what fits.
    const std::uint16_t narrow = edit(0, {}, 40);
    type(narrow, std::string(40, 'm'));
    const std::size_t fitted = wm_.GetWindowText(narrow).size();
    EXPECT_GT(fitted, 0u);
    EXPECT_LT(fitted, 40u);
    EXPECT_EQ(codes.back(), en::maxtext);
    const std::uint16_t wide = edit(es::autohscroll, {}, 40);
    type(wide, std::string(40, 'm'));
    EXPECT_EQ(wm_.GetWindowText(wide).size(), 40u);

    // A field of no height (a password field made with height 0) still takes its text.
    const std::uint16_t flat = edit(es::autohscroll | es::password, {}, 200, 0);
    wm_.SetFocus(flat);
    type(flat, "abc");
    paint();
    EXPECT_EQ(wm_.GetWindowText(flat), "abc");

    // The limit: 30000 at first; 0 asks for the most.
    const std::uint16_t big = edit(es::autohscroll);
    wm_.SetWindowText(big, std::string(29999, 'a'));
    select(big, -1, -1);
    key(big, vk_end);
    type(big, "bc");
    EXPECT_EQ(wm_.GetWindowText(big).size(), 30000u);
    send(big, em::limittext, 0);
    type(big, "c");
    EXPECT_EQ(wm_.GetWindowText(big).size(), 30001u);

    // Characters go through the OEM character set and back: what it lacks becomes "?".
    const std::uint16_t oem = edit(es::autohscroll | es::oemconvert);
    type(oem, "\xE4\xA4");
    EXPECT_EQ(wm_.GetWindowText(oem), "\xE4\xA4");
    type(oem, "\x80");
    EXPECT_EQ(wm_.GetWindowText(oem), "\xE4\xA4?");
}

TEST_F(EditControl, AlignmentAndTheParentsColours)
{
    // The caret at the end of "ab": left, centred and right in a field of the same width.
    std::vector<int> caret_x;
    for (std::uint32_t align : {es::left, es::center, es::right}) {
        const std::uint16_t e = edit(align, "ab");
        wm_.SetFocus(e);
        select(e, 2, 2);
        ASSERT_TRUE(wm_.caret_rect().has_value());
        caret_x.push_back(wm_.caret_rect()->left);
    }
    EXPECT_LT(caret_x[0] + 50, caret_x[1]);
    EXPECT_LT(caret_x[1] + 50, caret_x[2]);
    EXPECT_GT(caret_x[2], 10 + 200 - 10);

    // WM_CTLCOLOR: the parent's brush fills the field, its text colour draws the text.
    const std::uint16_t plain = edit(es::autohscroll, "W");
    paint();
    EXPECT_EQ(pixel(plain, 150, 5), 0xFFFFFFu);
    field_brush = wm_.gdi().CreateSolidBrush(0x00FFFF);
    const std::uint16_t coloured = edit(es::autohscroll, "WWWW");
    paint();
    EXPECT_EQ(pixel(coloured, 150, 5), 0xFFFF00u); // the screen holds RGB
    bool red = false;
    for (int x = 0; x < 40; ++x)
        for (int y = 0; y < 20; ++y)
            red = red || pixel(coloured, x, y) == 0xFF0000u;
    EXPECT_TRUE(red);
}

TEST_F(EditControl, MultiLineFieldsCountWrapAndScrollTheirLines)
{
    const std::uint16_t e = edit(es::multiline | es::autovscroll | ws::vscroll, {}, 200, 60);
    wm_.SetWindowText(e, "eins\r\nzwei\r\n\r\nvier");
    EXPECT_EQ(send(e, em::getlinecount), 4);
    EXPECT_EQ(send(e, em::lineindex, 2), 12);
    EXPECT_EQ(send(e, em::lineindex, 3), 14);
    EXPECT_EQ(send(e, em::lineindex, 4), -1);
    EXPECT_EQ(send(e, em::linelength, 15), 4);
    EXPECT_EQ(send(e, em::linelength, 13), 0);
    EXPECT_EQ(send(e, em::linefromchar, 7), 1);
    EXPECT_EQ(line(e, 1), "zwei");
    EXPECT_EQ(line(e, 2), "");
    EXPECT_EQ(line(e, 9), "");

    // Enter starts a line; Tab is a character here.
    select(e, -1, -1);
    key(e, vk_end, false, true);
    send(e, wm::char_, '\r');
    type(e, "\tf");
    EXPECT_EQ(wm_.GetWindowText(e), "eins\r\nzwei\r\n\r\nvier\r\n\tf");
    key(e, vk::up);
    EXPECT_EQ(send(e, em::linefromchar, 0xFFFF), 3);
    key(e, 0x21); // Page Up: by the lines shown, at most to the first
    EXPECT_EQ(send(e, em::linefromchar, 0xFFFF), 0);
    key(e, vk_home);
    key(e, vk::down, true);
    EXPECT_EQ(selection(e), (std::pair<int, int>{0, 6}));
    // A click on the second line shown (the field shows from its first line).
    const int line_height = wm_.caret_rect() ? wm_.caret_rect()->height() : 16;
    wm_.SetFocus(e);
    ASSERT_TRUE(wm_.caret_rect().has_value());
    send(e, wm::lbuttondown, 0, static_cast<std::int32_t>(((1 + line_height + 2) << 16) | 150));
    send(e, wm::lbuttonup, 0, static_cast<std::int32_t>(((1 + line_height + 2) << 16) | 150));
    EXPECT_EQ(selection(e), (std::pair<int, int>{10, 10})); // the end of "zwei"

    // Long lines wrap at the width when there is no horizontal scrolling.
    wm_.SetWindowText(e, std::string("Ein langer Satz, der nicht in eine Zeile passt, weil sie zu schmal ist."));
    const int wrapped = send(e, em::getlinecount);
    EXPECT_GT(wrapped, 2);
    send(e, em::fmtlines, 1);
    EXPECT_NE(wm_.GetWindowText(e).find("\r\r\n"), std::string::npos);
    send(e, em::fmtlines, 0);
    // End on a wrapped line stays on it.
    select(e, 0, 0);
    key(e, vk_end);
    EXPECT_EQ(send(e, em::linefromchar, 0xFFFF), 0);
    EXPECT_EQ(selection(e).first, send(e, em::linelength, 0) - 1);

    // Scrolling by lines, through the scroll bar and by message.
    std::string many;
    for (int i = 0; i < 20; ++i)
        many += "Zeile " + std::to_string(i) + "\r\n";
    wm_.SetWindowText(e, many);
    codes.clear();
    send(e, wm::vscroll, sb::linedown);
    EXPECT_EQ(send(e, em::getfirstvisibleline), 1);
    EXPECT_EQ(wm_.GetScrollPos(e, sb::vert), 1);
    EXPECT_EQ(codes, (std::vector<std::uint16_t>{en::vscroll}));
    send(e, em::linescroll, 0, 5);
    EXPECT_EQ(send(e, em::getfirstvisibleline), 6);
    ASSERT_TRUE(wm_.caret_rect().has_value());
    EXPECT_LT(wm_.caret_rect()->bottom, 0); // the caret's line is out of view: so is the caret
    send(e, wm::vscroll, sb::thumbposition, 2);
    EXPECT_EQ(send(e, em::getfirstvisibleline), 2);
    // The caret moved to the end brings the last lines into view.
    key(e, vk_end, false, true);
    int low = 0, high = 0;
    wm_.GetScrollRange(e, sb::vert, low, high);
    EXPECT_EQ(send(e, em::getfirstvisibleline), high);
    EXPECT_GT(high, 10);

    // The format rectangle: read, set (four words behind a far pointer).
    GlobalMemory& m = wm_.memory();
    const std::uint16_t block = m.GlobalAlloc(0, 8);
    const std::uint32_t p = m.GlobalLock(block);
    EXPECT_EQ(send(e, em::getrect, 0, static_cast<std::int32_t>(p)), 1);
    const std::uint8_t* r = m.resolve(p, 8);
    EXPECT_EQ(r[0], 1);
    EXPECT_EQ(r[2], 1);
    m.resolve(p, 8)[4] = 50;
    EXPECT_EQ(send(e, em::setrectnp, 0, static_cast<std::int32_t>(p)), 1);
    wm_.SetWindowText(e, "eins zwei drei vier");
    EXPECT_GT(send(e, em::getlinecount), 2);
    m.GlobalFree(block);

    // Tab stops: an array of words behind a far pointer; single-line fields have none.
    EXPECT_EQ(send(e, em::settabstops, 2, unmapped), 0);
    EXPECT_EQ(send(e, em::settabstops, 0, 0), 1);
    EXPECT_EQ(send(edit(es::autohscroll), em::settabstops, 0, 0), 0);

    // Without vertical scrolling the field holds only the lines it shows.
    const std::uint16_t fixed = edit(es::multiline, {}, 200, 40);
    for (int i = 0; i < 10; ++i)
        send(fixed, wm::char_, '\r');
    EXPECT_LT(send(fixed, em::getlinecount), 10);
    EXPECT_EQ(codes.back(), en::maxtext);
}

// EM_GETHANDLE gives the text of a multi-line field in a block the program can lock and
// read, kept up to date; EM_SETHANDLE hands the field a block whose text it then shows.
TEST_F(EditControl, MultiLineFieldsKeepTheirTextInAMemoryBlock)
{
    GlobalMemory& m = wm_.memory();
    auto text_of = [&](std::uint16_t block) {
        const std::string t = m.text_at(m.GlobalLock(block));
        m.GlobalUnlock(block);
        return t;
    };
    const std::uint16_t single = edit(es::autohscroll, "eine Zeile");
    EXPECT_EQ(send(single, em::gethandle), 0);
    const std::uint16_t e = edit(es::multiline | es::autovscroll | ws::vscroll, "eins\r\nzwei", 200, 60);
    const auto block = static_cast<std::uint16_t>(send(e, em::gethandle));
    ASSERT_NE(block, 0);
    EXPECT_EQ(text_of(block), "eins\r\nzwei");
    EXPECT_EQ(send(e, em::gethandle), block) << "the same block while the text fits";
    select(e, -1, -1);
    key(e, vk_end, false, true);
    type(e, "\rdrei");
    EXPECT_EQ(text_of(block), "eins\r\nzwei\r\ndrei");
    // A text that outgrows the block moves to one with room.
    const std::string long_text(3000, 'x');
    wm_.SetWindowText(e, long_text);
    const auto bigger = static_cast<std::uint16_t>(send(e, em::gethandle));
    EXPECT_EQ(text_of(bigger), long_text);

    // A block of the program's own becomes the field's text and buffer.
    const std::uint16_t mine = m.GlobalAlloc(0x0002, 64);
    m.copy_text(m.GlobalLock(mine), 64, "neu\r\nText");
    m.GlobalUnlock(mine);
    send(e, em::sethandle, mine);
    EXPECT_EQ(wm_.GetWindowText(e), "neu\r\nText");
    EXPECT_EQ(send(e, em::getlinecount), 2);
    EXPECT_EQ(send(e, em::getmodify), 0);
    EXPECT_EQ(send(e, em::gethandle), mine);
    select(e, 0, 3);
    type(e, "alt");
    EXPECT_EQ(text_of(mine), "alt\r\nText");
    // What is no block changes nothing; the block the field has goes with it.
    send(e, em::sethandle, 0x7FF0);
    EXPECT_EQ(wm_.GetWindowText(e), "alt\r\nText");
    m.GlobalFree(bigger);
    wm_.DestroyWindow(e);
    EXPECT_EQ(m.GlobalSize(mine), 0u);
}

// The mouse over an edit field shows the I-beam, over other controls the arrow; a parent
// that sets the pointer itself keeps it.
TEST_F(EditControl, TheIBeamShowsOverEditFields)
{
    const std::uint16_t e = edit(es::autohscroll, "Text");
    const std::uint16_t button = wm_.CreateWindow("BUTTON", "OK", ws::child | ws::visible, 10, 60, 80, 24, form, 1);
    const std::uint16_t combo = wm_.CreateWindow("COMBOBOX", "", ws::child | ws::visible | cbs::dropdown | cbs::hasstrings,
        10, 100, 120, 80, form, 2);
    auto over = [&](std::uint16_t w) {
        Point p{5, 5};
        wm_.ClientToScreen(w, p);
        wm_.input_mouse_move(p);
        return wm_.current_cursor();
    };
    EXPECT_EQ(over(e), idc::ibeam);
    EXPECT_EQ(over(button), idc::arrow);
    EXPECT_EQ(over(combo), idc::ibeam) << "the field of a combo box is an edit field";
    EXPECT_EQ(over(e), idc::ibeam);
    // A pointer the window's class has over its client area.
    wm_.SetClassWord(form, -12, wm_.LoadCursor(32514));
    EXPECT_EQ(over(form), 32514);
    EXPECT_EQ(over(e), idc::ibeam);
    // The parent decides first.
    bool parent_sets = true;
    WindowClass c;
    c.name = "Chooser";
    c.proc = [&](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
        if (m == wm::setcursor && parent_sets) {
            wm_.SetCursor(32515);
            return 1;
        }
        return wm_.DefWindowProc(w, m, wp, lp);
    };
    wm_.RegisterClass(c);
    const std::uint16_t chooser = wm_.CreateWindow("Chooser", "", ws::child | ws::visible, 200, 10, 150, 100, form, 3);
    const std::uint16_t inner = wm_.CreateWindow("EDIT", "", ws::child | ws::visible, 10, 10, 100, 20, chooser, 4);
    EXPECT_EQ(over(inner), 32515);
    parent_sets = false;
    EXPECT_EQ(over(inner), idc::ibeam);
}

} // namespace
} // namespace zorv
