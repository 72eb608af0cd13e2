// The window functions: dialog windows, messages to any window, activation, showing, focus,
// destruction and finding top-level windows by title.

#include "platform/platform.h"
#include "platform/user/control_messages.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/handle_arguments.h"
#include "ui/drawing.h"
#include "values/scanner.h"

#include <algorithm>
#include <cctype>
#include <initializer_list>
#include <string>

namespace zorv {

namespace {

namespace args = handle_args;

// Holds what DIALOG and DIALOGWINDOW share. The fields stand in the order in which
// placement_arguments reads them.
struct Placement {
    std::uint16_t parent = 0;
    Text caption;
    int x = 0, y = 0, width = 0, height = 0;
};

// Each scan consumes argument text and overwrites in.reg, so the calls must stay separate
// statements in this order, and the caption is copied out before the next number is read. The last
// argument ends at the closing parenthesis, the others at a comma.
Placement placement_arguments(Interpreter& in)
{
    Placement p;
    p.parent = args::window(in, ',');
    ScanArgument(in, ',', kind_text);
    p.caption = in.reg.text;
    p.x = args::number(in, ',');
    p.y = args::number(in, ',');
    p.width = args::number(in, ',');
    p.height = args::number(in, ')');
    return p;
}

// The dialog is created with only its parent, then gets its caption, place and size before it is
// shown, so it first appears where the script wants it. If creation gives 0, those steps are
// skipped and 0 is the result.
void fn_dialog(Interpreter& in)
{
    const Placement p = placement_arguments(in);
    WindowManager& w = user_of(in);
    const std::uint16_t dialog = CreateScriptDialog(in, p.parent);
    if (dialog) {
        w.SetWindowText(dialog, p.caption.view());
        // With nozorder the 0 given as insert-after window is ignored and the stacking order stays
        // as it is.
        w.SetWindowPos(dialog, 0, p.x, p.y, p.width, p.height, swp::nozorder);
        w.ShowWindow(dialog, sw::shownormal);
        if (controls(in).control_font)
            w.SendMessage(dialog, wm::setfont, HandOutScriptFont(in), 1);
    }
    args::integer_result(in, dialog);
}

// Unlike fn_dialog, this creates a window of the DIALOG class directly, with the style last stored
// in UiState. The class has to be registered before CreateWindow can find it.
void fn_dialogwindow(Interpreter& in)
{
    const Placement p = placement_arguments(in);
    RegisterScriptDialogClass(in);
    WindowManager& w = user_of(in);
    const std::uint16_t window = w.CreateWindow("DIALOG", p.caption.view(), ui(in).style, p.x, p.y,
        p.width, p.height, p.parent, 0);
    if (window) {
        SetDialogClassIcon(in, window);
        w.ShowWindow(window, sw::shownormal);
    }
    args::integer_result(in, window);
}

struct MessageArguments {
    std::uint16_t window = 0;
    std::uint16_t message = 0;
    std::uint16_t wparam = 0;
    std::int32_t lparam = 0;
};

// Window, message, wParam (its integer form) and lParam (its long form, so a far pointer
// keeps its selector).
MessageArguments message_arguments(Interpreter& in)
{
    MessageArguments a;
    a.window = args::window(in, ',');
    a.message = static_cast<std::uint16_t>(args::number(in, ','));
    a.wparam = static_cast<std::uint16_t>(args::number(in, ','));
    ScanArgument(in, ')', kind_any);
    a.lparam = in.reg.long_int;
    return a;
}

// A send returns only after the receiver has dealt with the message, so a pointer in lParam stays
// valid meanwhile and the takes_pointer test of fn_postmsg is not needed.
void fn_sendmessage(Interpreter& in)
{
    const MessageArguments a = message_arguments(in);
    args::integer_result(in, user_of(in).SendMessage(a.window, a.message, a.wparam, a.lparam));
}

// Messages whose lParam is a text or a buffer in the receiver's class. Posted, such a pointer
// would be read when the message arrives, when its block may be gone or hold something else.
bool takes_pointer(WindowManager& w, std::uint16_t window, std::uint16_t message)
{
    // These two carry a pointer for every class, so they are settled before the class is looked
    // up.
    if (message == wm::settext || message == wm::gettext)
        return true;
    // The other message numbers mean something only together with the receiver's class. When no
    // class name is found, the message counts as free of pointers and PostMessage decides about
    // the window.
    std::string name;
    if (!w.GetClassName(window, name))
        return false;
    // Class names are compared without regard to case, so ListBox matches LISTBOX. The unsigned
    // char parameter keeps bytes above 127 from reaching toupper as negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
    auto among = [message](std::initializer_list<std::uint16_t> list) {
        return std::find(list.begin(), list.end(), message) != list.end();
    };
    if (name == "LISTBOX")
        return among({lb::addstring, lb::insertstring, lb::gettext, lb::selectstring, lb::dir,
            lb::findstring, lb::getselitems, lb::settabstops, lb::getitemrect, lb::findstringexact});
    if (name == "COMBOBOX")
        return among({cb::addstring, cb::dir, cb::getlbtext, cb::insertstring, cb::findstring,
            cb::selectstring, cb::getdroppedcontrolrect, cb::findstringexact});
    if (name == "EDIT")
        return among({em::getrect, em::setrect, em::setrectnp, em::replacesel, em::getline, em::settabstops});
    return false;
}

void fn_postmsg(Interpreter& in)
{
    const MessageArguments a = message_arguments(in);
    WindowManager& w = user_of(in);
    // A message that carries a pointer is not posted at all: the && stops before PostMessage and
    // the script gets 0, as it does for a failed post.
    const bool posted = !takes_pointer(w, a.window, a.message)
        && w.PostMessage(a.window, a.message, a.wparam, a.lparam);
    args::integer_result(in, posted ? 1 : 0);
}

void fn_activewindow(Interpreter& in) { args::integer_result(in, user_of(in).GetActiveWindow()); }

// Passes on what SetActiveWindow returns, by Windows convention the window that was active before.
void fn_activate(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    args::integer_result(in, user_of(in).SetActiveWindow(window));
}

void fn_showwindow(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ',');
    // A command outside 0 to 9 hides the window instead of being refused, so 12 acts like 0. The
    // result is ShowWindow's own, which in Windows tells whether the window was visible before,
    // not whether the call worked.
    int command = args::number(in, ')');
    if (command < 0 || command > 9)
        command = sw::hide;
    args::integer_result(in, user_of(in).ShowWindow(window, command) ? 1 : 0);
}

void fn_setfocus(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    args::integer_result(in, user_of(in).SetFocus(window));
}

// The handle may be written signed or unsigned: 40000 and -25536 are the same 16 bits and both
// match. The test for focus 0 keeps an argument of 0 from matching when no window has the focus.
void fn_hasfocus(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    const std::int32_t value = in.reg.long_int;
    // Only a value that fits in 16 bits names a window: 65536 + h is not h.
    const bool fits = value >= -32768 && value <= 65535;
    const std::uint16_t focus = user_of(in).GetFocus();
    args::integer_result(in, fits && focus != 0 && static_cast<std::uint16_t>(value) == focus ? 1 : 0);
}

void fn_destroy(Interpreter& in)
{
    const std::uint16_t window = args::window(in, ')');
    args::integer_result(in, user_of(in).DestroyWindow(window) ? 1 : 0);
}

// Gives the first top-level window, in the order of children(0), whose title begins with the text,
// or 0 when none does. Case counts: "Rep" finds "Report 1" but not "REPORT". A title shorter than
// the prefix cannot match.
void fn_findwindow(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    // A copy of its own, as in.reg.text may change while messages are sent to the windows below.
    const std::string prefix = in.reg.text.str();
    WindowManager& w = user_of(in);
    std::uint16_t found = 0;
    for (std::uint16_t window : w.children(0)) {
        std::string title;
        w.send_for_text(window, wm::gettext, 256, 255, title);
        if (title.compare(0, prefix.size(), prefix) == 0) {
            found = window;
            break;
        }
    }
    args::integer_result(in, found);
}

} // namespace

// The index is the function's number in the handler table, so a handler is bound by its slot and
// not by the order of these lines.
void register_window_functions(HandlerTables& t)
{
    t.functions[246] = fn_dialog;
    t.functions[247] = fn_dialogwindow;
    t.functions[230] = fn_sendmessage;
    t.functions[75] = fn_postmsg;
    t.functions[232] = fn_activewindow;
    t.functions[233] = fn_activate;
    t.functions[234] = fn_showwindow;
    t.functions[235] = fn_setfocus;
    t.functions[236] = fn_hasfocus;
    t.functions[237] = fn_destroy;
    t.functions[231] = fn_findwindow;
}

} // namespace zorv
