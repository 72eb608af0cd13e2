/*
 * Holds only compile-time constants, one namespace for each family of messages, styles or codes,
 * so that names like setsel and errspace can repeat without clashing. Messages and notification
 * codes are 16 bits wide, window styles 32, and list results signed because failures are negative.
 * Programs built for 16-bit Windows carry these numbers in their own code, so none can be
 * renumbered. The trailing underscore in static_ only keeps clear of the C++ keyword.
 */
#pragma once
// The messages, styles and notification codes of the standard controls and of dialogs, with
// the numbers of the 16-bit window system. Messages of a control class start at 0x0400 (the
// first number a class may give its own meaning), so the same number means different things
// to a button, an edit field and a list box.

#include <cstdint>

namespace zorv::wm {
// Numbers below user mean the same to all window classes, so they can be handled without knowing
// the class.
inline constexpr std::uint16_t setredraw = 0x000B;
inline constexpr std::uint16_t gettextlength = 0x000E;
inline constexpr std::uint16_t ctlcolor = 0x0019;
// With a nonzero low word in lParam, wParam is the handle of the control to focus; with zero,
// wParam chooses next (0) or previous.
inline constexpr std::uint16_t nextdlgctl = 0x0028;
inline constexpr std::uint16_t setfont = 0x0030;
inline constexpr std::uint16_t getfont = 0x0031;
inline constexpr std::uint16_t getdlgcode = 0x0087;
inline constexpr std::uint16_t initdialog = 0x0110;
inline constexpr std::uint16_t cut = 0x0300;
inline constexpr std::uint16_t copy = 0x0301;
inline constexpr std::uint16_t paste = 0x0302;
inline constexpr std::uint16_t clear = 0x0303;
// An edit field takes this and em::undo as the same request under two numbers.
inline constexpr std::uint16_t undo = 0x0304;
inline constexpr std::uint16_t user = 0x0400;
} // namespace zorv::wm

// WM_CTLCOLOR: the kind of control in the high word of lParam.
namespace zorv::ctlcolor {
// The low word of lParam is the control's handle, so a list box with handle 0x1234 arrives as
// 0x00021234.
inline constexpr std::uint16_t msgbox = 0, edit = 1, listbox = 2, btn = 3, dlg = 4, scrollbar = 5, static_ = 6;
} // namespace zorv::ctlcolor

// WM_GETDLGCODE answers.
namespace zorv::dlgc {
// Bits to be combined: an edit field that wants arrows and characters and can select its text
// answers 0x0001 + 0x0080 + 0x0008 = 0x0089.
inline constexpr std::uint16_t wantarrows = 0x0001;
inline constexpr std::uint16_t wanttab = 0x0002;
inline constexpr std::uint16_t wantallkeys = 0x0004;
// The same bit as wantallkeys under a second name; a test cannot tell the two apart.
inline constexpr std::uint16_t wantmessage = 0x0004;
// Tells the dialog that the control understands em::setsel, so its text can be selected when Tab
// reaches it.
inline constexpr std::uint16_t hassetsel = 0x0008;
// This and the next bit tell a push button that is the default now from one that could become it.
inline constexpr std::uint16_t defpushbutton = 0x0010;
inline constexpr std::uint16_t undefpushbutton = 0x0020;
inline constexpr std::uint16_t radiobutton = 0x0040;
inline constexpr std::uint16_t wantchars = 0x0080;
inline constexpr std::uint16_t static_ = 0x0100;
inline constexpr std::uint16_t button = 0x2000;
} // namespace zorv::dlgc

// Control and dialog window styles (the low 16 bits belong to the class).
namespace zorv::ws {
// A group runs from one control with this bit to the next one that has it, and arrow keys move
// inside it. On top-level windows the same two bits mean the minimize and maximize boxes, so test
// them on child controls only.
inline constexpr std::uint32_t group = 0x00020000;
inline constexpr std::uint32_t tabstop = 0x00010000;
} // namespace zorv::ws

namespace zorv::bs {
// The kinds are numbers, not flags: autocheckbox (3) is not defpushbutton plus checkbox. Mask with
// type_mask first, then compare.
inline constexpr std::uint32_t pushbutton = 0x0;
inline constexpr std::uint32_t defpushbutton = 0x1;
inline constexpr std::uint32_t checkbox = 0x2;
// The auto kinds change their own check mark on a click; the plain ones leave that to the parent.
inline constexpr std::uint32_t autocheckbox = 0x3;
inline constexpr std::uint32_t radiobutton = 0x4;
inline constexpr std::uint32_t threestate = 0x5;
inline constexpr std::uint32_t auto3state = 0x6;
inline constexpr std::uint32_t groupbox = 0x7;
inline constexpr std::uint32_t userbutton = 0x8;
inline constexpr std::uint32_t autoradiobutton = 0x9;
inline constexpr std::uint32_t ownerdraw = 0xB;
// Lies outside type_mask and can join any kind: 0x23 & 0xF is 3, an autocheckbox with its text on
// the left.
inline constexpr std::uint32_t lefttext = 0x20;
inline constexpr std::uint32_t type_mask = 0xF;
} // namespace zorv::bs

namespace zorv::bm {
inline constexpr std::uint16_t getcheck = 0x0400;
inline constexpr std::uint16_t setcheck = 0x0401;
// The answer packs the check state in the two lowest bits, then 4 for pressed and 8 for having the
// focus.
inline constexpr std::uint16_t getstate = 0x0402;
inline constexpr std::uint16_t setstate = 0x0403;
inline constexpr std::uint16_t setstyle = 0x0404;
} // namespace zorv::bm

namespace zorv::bn {
// Notification codes reach the parent in the high word of WM_COMMAND's lParam, with the control's
// handle in the low word and its id in wParam. A click is code 0, so only the handle tells it from
// a menu choice, whose lParam is 0.
inline constexpr std::uint16_t clicked = 0;
inline constexpr std::uint16_t paint = 1;
inline constexpr std::uint16_t hilite = 2;
inline constexpr std::uint16_t unhilite = 3;
inline constexpr std::uint16_t disable = 4;
inline constexpr std::uint16_t doubleclicked = 5;
} // namespace zorv::bn

namespace zorv::ss {
// Kinds again, not flags: icon (3) is not center plus right.
inline constexpr std::uint32_t left = 0x0;
inline constexpr std::uint32_t center = 0x1;
inline constexpr std::uint32_t right = 0x2;
inline constexpr std::uint32_t icon = 0x3;
inline constexpr std::uint32_t blackrect = 0x4;
inline constexpr std::uint32_t grayrect = 0x5;
inline constexpr std::uint32_t whiterect = 0x6;
inline constexpr std::uint32_t blackframe = 0x7;
inline constexpr std::uint32_t grayframe = 0x8;
inline constexpr std::uint32_t whiteframe = 0x9;
inline constexpr std::uint32_t simple = 0xB;
inline constexpr std::uint32_t leftnowordwrap = 0xC;
// A flag beside the kind: an ampersand is drawn as it stands instead of underlining the next
// character.
inline constexpr std::uint32_t noprefix = 0x80;
inline constexpr std::uint32_t type_mask = 0xF;
} // namespace zorv::ss

namespace zorv::stm {
inline constexpr std::uint16_t seticon = 0x0400;
inline constexpr std::uint16_t geticon = 0x0401;
} // namespace zorv::stm

namespace zorv::es {
// Left is the absence of the other two alignments, so it cannot be found with a bit test.
inline constexpr std::uint32_t left = 0x0000;
inline constexpr std::uint32_t center = 0x0001;
inline constexpr std::uint32_t right = 0x0002;
inline constexpr std::uint32_t multiline = 0x0004;
inline constexpr std::uint32_t uppercase = 0x0008;
inline constexpr std::uint32_t lowercase = 0x0010;
inline constexpr std::uint32_t password = 0x0020;
inline constexpr std::uint32_t autovscroll = 0x0040;
inline constexpr std::uint32_t autohscroll = 0x0080;
inline constexpr std::uint32_t nohidesel = 0x0100;
inline constexpr std::uint32_t oemconvert = 0x0400;
// Stops the user's typing, not the program's own changes to the text; em::setreadonly switches it
// later.
inline constexpr std::uint32_t readonly = 0x0800;
// Matters for a multiline field in a dialog, where Enter then starts a new line instead of
// pressing the default button.
inline constexpr std::uint32_t wantreturn = 0x1000;
} // namespace zorv::es

namespace zorv::em {
// Start in the low word, end in the high word, the end being one past the last character:
// characters 2 to 4 give 0x00050002.
inline constexpr std::uint16_t getsel = 0x0400;
// In the 16-bit form lParam packs both ends as getsel does; start 0 with end 0xFFFF selects
// everything.
inline constexpr std::uint16_t setsel = 0x0401;
inline constexpr std::uint16_t getrect = 0x0402;
inline constexpr std::uint16_t setrect = 0x0403;
inline constexpr std::uint16_t setrectnp = 0x0404;
inline constexpr std::uint16_t linescroll = 0x0406;
inline constexpr std::uint16_t getmodify = 0x0408;
inline constexpr std::uint16_t setmodify = 0x0409;
inline constexpr std::uint16_t getlinecount = 0x040A;
inline constexpr std::uint16_t lineindex = 0x040B;
inline constexpr std::uint16_t sethandle = 0x040C;
inline constexpr std::uint16_t gethandle = 0x040D;
// Takes a character index, not a line number, so callers usually go through lineindex first.
inline constexpr std::uint16_t linelength = 0x0411;
inline constexpr std::uint16_t replacesel = 0x0412;
// The first word of the caller's buffer holds its size on entry, and the copied line gets no
// terminating zero.
inline constexpr std::uint16_t getline = 0x0414;
// Limits what the user can enter, not text the program sets.
inline constexpr std::uint16_t limittext = 0x0415;
inline constexpr std::uint16_t canundo = 0x0416;
inline constexpr std::uint16_t undo = 0x0417;
inline constexpr std::uint16_t fmtlines = 0x0418;
inline constexpr std::uint16_t linefromchar = 0x0419;
inline constexpr std::uint16_t settabstops = 0x041B;
inline constexpr std::uint16_t setpasswordchar = 0x041C;
inline constexpr std::uint16_t emptyundobuffer = 0x041D;
inline constexpr std::uint16_t getfirstvisibleline = 0x041E;
inline constexpr std::uint16_t setreadonly = 0x041F;
inline constexpr std::uint16_t getpasswordchar = 0x0422;
} // namespace zorv::em

namespace zorv::en {
inline constexpr std::uint16_t setfocus = 0x0100;
inline constexpr std::uint16_t killfocus = 0x0200;
inline constexpr std::uint16_t change = 0x0300;
// Sent before changed text is drawn, while change follows after the drawing.
inline constexpr std::uint16_t update = 0x0400;
inline constexpr std::uint16_t errspace = 0x0500;
inline constexpr std::uint16_t maxtext = 0x0501;
inline constexpr std::uint16_t hscroll = 0x0601;
inline constexpr std::uint16_t vscroll = 0x0602;
} // namespace zorv::en

namespace zorv::lbs {
// Without this bit the parent gets no selchange or dblclk from the list.
inline constexpr std::uint32_t notify = 0x0001;
inline constexpr std::uint32_t sort = 0x0002;
inline constexpr std::uint32_t noredraw = 0x0004;
inline constexpr std::uint32_t multiplesel = 0x0008;
// Matters for owner-drawn lists: without it the list keeps the 32-bit value passed to addstring
// instead of a copy of the text.
inline constexpr std::uint32_t hasstrings = 0x0040;
inline constexpr std::uint32_t usetabstops = 0x0080;
inline constexpr std::uint32_t nointegralheight = 0x0100;
inline constexpr std::uint32_t multicolumn = 0x0200;
inline constexpr std::uint32_t wantkeyboardinput = 0x0400;
inline constexpr std::uint32_t extendedsel = 0x0800;
inline constexpr std::uint32_t disablenoscroll = 0x1000;
} // namespace zorv::lbs

namespace zorv::lb {
// List-box and combo-box numbers do not line up: 0x0401 adds a string here but is cb::limittext to
// a combo box.
inline constexpr std::uint16_t addstring = 0x0401;
// Puts the item exactly where asked, even in a sorted list; index -1 appends.
inline constexpr std::uint16_t insertstring = 0x0402;
inline constexpr std::uint16_t deletestring = 0x0403;
inline constexpr std::uint16_t resetcontent = 0x0405;
inline constexpr std::uint16_t setsel = 0x0406;
// For single-selection lists, where setsel serves the multiple ones. Index -1 clears the selection
// and answers err although nothing failed.
inline constexpr std::uint16_t setcursel = 0x0407;
inline constexpr std::uint16_t getsel = 0x0408;
inline constexpr std::uint16_t getcursel = 0x0409;
// The buffer needs room for gettextlen characters plus the terminating zero.
inline constexpr std::uint16_t gettext = 0x040A;
inline constexpr std::uint16_t gettextlen = 0x040B;
inline constexpr std::uint16_t getcount = 0x040C;
inline constexpr std::uint16_t selectstring = 0x040D;
inline constexpr std::uint16_t dir = 0x040E;
inline constexpr std::uint16_t gettopindex = 0x040F;
// Matches the beginning of an item and ignores case. The search starts after the given index and
// wraps round; -1 starts at the top.
inline constexpr std::uint16_t findstring = 0x0410;
inline constexpr std::uint16_t getselcount = 0x0411;
inline constexpr std::uint16_t getselitems = 0x0412;
inline constexpr std::uint16_t settabstops = 0x0413;
inline constexpr std::uint16_t gethorizontalextent = 0x0414;
inline constexpr std::uint16_t sethorizontalextent = 0x0415;
inline constexpr std::uint16_t setcolumnwidth = 0x0416;
inline constexpr std::uint16_t settopindex = 0x0418;
inline constexpr std::uint16_t getitemrect = 0x0419;
inline constexpr std::uint16_t getitemdata = 0x041A;
inline constexpr std::uint16_t setitemdata = 0x041B;
inline constexpr std::uint16_t selitemrange = 0x041C;
inline constexpr std::uint16_t setcaretindex = 0x041F;
inline constexpr std::uint16_t getcaretindex = 0x0420;
inline constexpr std::uint16_t setitemheight = 0x0421;
inline constexpr std::uint16_t getitemheight = 0x0422;
inline constexpr std::uint16_t findstringexact = 0x0423;
// Zero is also the index of the first item, so check for a negative result rather than for zero.
inline constexpr std::int32_t okay = 0;
inline constexpr std::int32_t err = -1;
inline constexpr std::int32_t errspace = -2;
} // namespace zorv::lb

namespace zorv::lbn {
// This is lb::errspace, -2, seen as 16 bits.
inline constexpr std::uint16_t errspace = 0xFFFE;
inline constexpr std::uint16_t selchange = 1;
inline constexpr std::uint16_t dblclk = 2;
inline constexpr std::uint16_t selcancel = 3;
inline constexpr std::uint16_t setfocus = 4;
inline constexpr std::uint16_t killfocus = 5;
} // namespace zorv::lbn

namespace zorv::cbs {
inline constexpr std::uint32_t simple = 0x0001;
inline constexpr std::uint32_t dropdown = 0x0002;
inline constexpr std::uint32_t dropdownlist = 0x0003;
inline constexpr std::uint32_t autohscroll = 0x0040;
inline constexpr std::uint32_t oemconvert = 0x0080;
inline constexpr std::uint32_t sort = 0x0100;
inline constexpr std::uint32_t hasstrings = 0x0200;
inline constexpr std::uint32_t nointegralheight = 0x0400;
inline constexpr std::uint32_t disablenoscroll = 0x0800;
// dropdownlist (3) has the bits of both other kinds, so mask and compare: 0x0103 & 3 is 3, a
// sorted dropdownlist.
inline constexpr std::uint32_t type_mask = 0x0003;
} // namespace zorv::cbs

namespace zorv::cb {
// Packed like em::getsel, start in the low word and end in the high word.
inline constexpr std::uint16_t geteditsel = 0x0400;
inline constexpr std::uint16_t limittext = 0x0401;
inline constexpr std::uint16_t seteditsel = 0x0402;
inline constexpr std::uint16_t addstring = 0x0403;
inline constexpr std::uint16_t deletestring = 0x0404;
inline constexpr std::uint16_t dir = 0x0405;
inline constexpr std::uint16_t getcount = 0x0406;
inline constexpr std::uint16_t getcursel = 0x0407;
inline constexpr std::uint16_t getlbtext = 0x0408;
inline constexpr std::uint16_t getlbtextlen = 0x0409;
inline constexpr std::uint16_t insertstring = 0x040A;
inline constexpr std::uint16_t resetcontent = 0x040B;
inline constexpr std::uint16_t findstring = 0x040C;
inline constexpr std::uint16_t selectstring = 0x040D;
inline constexpr std::uint16_t setcursel = 0x040E;
inline constexpr std::uint16_t showdropdown = 0x040F;
inline constexpr std::uint16_t getitemdata = 0x0410;
inline constexpr std::uint16_t setitemdata = 0x0411;
inline constexpr std::uint16_t getdroppedcontrolrect = 0x0412;
inline constexpr std::uint16_t getdroppedstate = 0x0417;
inline constexpr std::uint16_t findstringexact = 0x0418;
inline constexpr std::int32_t okay = 0;
inline constexpr std::int32_t err = -1;
inline constexpr std::int32_t errspace = -2;
} // namespace zorv::cb

namespace zorv::cbn {
// Here the code is -1 as 16 bits, unlike cb::errspace, which is -2.
inline constexpr std::uint16_t errspace = 0xFFFF;
inline constexpr std::uint16_t selchange = 1;
inline constexpr std::uint16_t dblclk = 2;
// One lower than lbn::setfocus, since 3 is selcancel for a list box; the two sets of codes cannot
// share a handler.
inline constexpr std::uint16_t setfocus = 3;
inline constexpr std::uint16_t killfocus = 4;
inline constexpr std::uint16_t editchange = 5;
inline constexpr std::uint16_t editupdate = 6;
inline constexpr std::uint16_t dropdown = 7;
inline constexpr std::uint16_t closeup = 8;
// Says whether the choice was accepted or, with the next code, abandoned; either arrives before
// closeup.
inline constexpr std::uint16_t selendok = 9;
inline constexpr std::uint16_t selendcancel = 10;
} // namespace zorv::cbn

namespace zorv::sbs {
inline constexpr std::uint32_t horz = 0x0000;
inline constexpr std::uint32_t vert = 0x0001;
} // namespace zorv::sbs

// Scroll bars: which one (GetScrollPos and its kin), the requests of WM_HSCROLL/WM_VSCROLL
// (wParam; lParam is the position in the low word and the scroll-bar control in the high
// word), and the messages a scroll-bar control answers.
namespace zorv::sb {
// These four choose a bar and the codes from lineup on are requests; both sets start at 0, so a
// value means nothing without knowing its set.
inline constexpr int horz = 0;
inline constexpr int vert = 1;
inline constexpr int ctl = 2;
inline constexpr int both = 3;
// Horizontal bars use the same codes, with up and top read as left.
inline constexpr std::uint16_t lineup = 0;
inline constexpr std::uint16_t linedown = 1;
inline constexpr std::uint16_t pageup = 2;
inline constexpr std::uint16_t pagedown = 3;
inline constexpr std::uint16_t thumbposition = 4;
// Sent repeatedly while the thumb is dragged; thumbposition comes once it is let go.
inline constexpr std::uint16_t thumbtrack = 5;
inline constexpr std::uint16_t top = 6;
inline constexpr std::uint16_t bottom = 7;
inline constexpr std::uint16_t endscroll = 8;
} // namespace zorv::sb

namespace zorv::sbm {
inline constexpr std::uint16_t setpos = 0x0400;   // wParam position, lParam redraw
inline constexpr std::uint16_t getpos = 0x0401;
// A range of 10 to 200 travels as 200 * 65536 + 10 = 0x00C8000A.
inline constexpr std::uint16_t setrange = 0x0402; // wParam redraw, lParam minimum | maximum << 16
inline constexpr std::uint16_t getrange = 0x0403; // the range as setrange gives it
inline constexpr std::uint16_t enable_arrows = 0x0404;
} // namespace zorv::sbm

// Dialogs.
namespace zorv::ds {
inline constexpr std::uint32_t absalign = 0x01;
inline constexpr std::uint32_t sysmodal = 0x02;
inline constexpr std::uint32_t localedit = 0x20;
// With this bit the dialog template carries a point size and a face name after the caption; a
// reader that ignores it would take them for the first control.
inline constexpr std::uint32_t setfont = 0x40;
inline constexpr std::uint32_t modalframe = 0x80;
inline constexpr std::uint32_t noidlemsg = 0x100;
} // namespace zorv::ds

namespace zorv::dm {
inline constexpr std::uint16_t getdefid = 0x0400;
inline constexpr std::uint16_t setdefid = 0x0401;
// Marks an answer that really holds an id: 0x534B0001 means button 1 is the default, while 0 means
// there is none.
inline constexpr std::uint16_t dc_hasdefid = 0x534B; // the high word of DM_GETDEFID's answer
} // namespace zorv::dm

// Button ids of dialogs.
namespace zorv::idc {
// Enter without a default button sends ok and Escape sends cancel, even when the dialog has no
// button with that id.
inline constexpr std::uint16_t ok = 1;
inline constexpr std::uint16_t cancel = 2;
} // namespace zorv::idc
