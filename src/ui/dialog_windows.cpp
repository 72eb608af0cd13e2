// Dialog windows of the script: the runtime's class "DIALOG" and the modeless dialogs of the
// template "LDIALOG", whose procedures record what their controls report in the event state,
// and the runtime's own handling of scroll-bar controls.

#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "platform/user/control_messages.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "platform/user/icons.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"

#include <algorithm>

namespace zorv {

namespace {

constexpr std::uint16_t cs_classdc = 0x0040;
constexpr int dialog_bytes = 30; // the dialog manager's extra bytes
constexpr int gcw_hicon = -14;

void set_mouse(EventState& e, std::int32_t lparam)
{
    e.mouse_x = static_cast<std::int16_t>(lparam & 0xFFFF);
    e.mouse_y = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
}

// What both kinds of dialog window record. False for a message they leave alone.
bool record_dialog_event(Interpreter& in, std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    UiState& u = ui(in);
    EventState& e = u.events;
    WindowManager& w = user_of(in);
    if (message == wm::destroy || message == wm::ncdestroy) {
        // A destroyed dialog is no current dialog: its handle may later name another window.
        if (e.current_dialog == window)
            e.current_dialog = 0;
        return false;
    }
    e.current_dialog = window;
    switch (message) {
    case wm::setfocus:
        e.focus_window = w.GetFocus();
        e.console_focus = true;
        return true;
    case wm::command: {
        const std::uint16_t control = static_cast<std::uint16_t>(lparam & 0xFFFF);
        const std::uint16_t code = static_cast<std::uint16_t>((lparam >> 16) & 0xFFFF);
        if (control != 0 && code == 0) {
            // A click of a button-like control.
            w.SetFocus(control);
            e.focus_window = w.GetFocus();
            RecordCharacter(in, 255);
        } else if (lparam == 0 && (wparam & 0xFF) == 1) {
            // Enter: the focus moves on to the next window.
            RecordCharacter(in, 13);
            if (const std::uint16_t focus = w.GetFocus())
                if (const std::uint16_t next = w.GetNextWindow(focus, false))
                    w.SetFocus(next);
        } else if (lparam == 0 && (wparam & 0xFF) == 2) {
            // Escape: the focus goes.
            w.SetFocus(0);
            RecordCharacter(in, 2);
        } else if (code == 1) {
            RecordCharacter(in, 1);
        }
        return true;
    }
    case wm::hscroll:
    case wm::vscroll:
        e.focus_window = w.GetFocus();
        HandleScrollBarControl(in, wparam, lparam);
        RecordCharacter(in, 255);
        return true;
    case wm::parentnotify:
        if (wparam == wm::lbuttondown) {
            std::string name;
            if (w.GetClassName(w.GetFocus(), name) && !name.empty() && (name[0] == 'S' || name[0] == 's'))
                set_mouse(e, lparam);
        } else if (wparam == wm::rbuttondown) {
            w.SetFocus(0);
            e.right_child_click = true;
            e.left_child_click = false;
            set_mouse(e, lparam);
        }
        return true;
    default:
        return false;
    }
}

std::int32_t dialog_window_proc(Interpreter& in, std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    if (record_dialog_event(in, window, message, wparam, lparam))
        return 0;
    return DefDlgProc(user_of(in), window, message, wparam, lparam);
}

DialogTemplate ldialog_template()
{
    DialogTemplate t;
    t.name = "LDIALOG";
    t.style = 0x00C80080; // WS_CAPTION | WS_SYSMENU | DS_MODALFRAME
    t.x = 14;
    t.y = 40;
    t.cx = 210;
    t.cy = 117;
    t.caption = "Untitled Dialog";
    DialogItemTemplate item;
    item.class_name = "STATIC";
    item.id = 101;
    item.style = ss::left;
    item.cx = 4;
    item.cy = 2;
    t.items.push_back(item);
    return t;
}

} // namespace

std::uint16_t TakeControlId(Interpreter& in)
{
    ControlsState& c = controls(in);
    const std::uint16_t id = static_cast<std::uint16_t>(c.next_id);
    c.next_id = c.next_id == 32767 ? 1000 : static_cast<std::int16_t>(c.next_id + 1);
    return id;
}

void RegisterScriptDialogClass(Interpreter& in)
{
    ControlsState& c = controls(in);
    if (c.dialog_class_registered)
        return;
    c.dialog_class_registered = true;
    WindowManager& w = user_of(in);
    WindowClass dialog;
    dialog.name = "DIALOG";
    dialog.style = cs_classdc;
    dialog.window_bytes = dialog_bytes;
    // The icon "ZORVAN" comes with the first window of the class (SetDialogClassIcon): loading
    // it decodes a picture, which a program that never makes one should not pay for.
    dialog.cursor = w.LoadCursor(32512);
    dialog.background = gdi_of(in).GetStockObject(stock::white_brush);
    Interpreter* interpreter = &in;
    dialog.proc = [interpreter](std::uint16_t h, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return dialog_window_proc(*interpreter, h, m, wp, lp);
    };
    w.RegisterClass(dialog);
    if (!FindDialogTemplate("LDIALOG"))
        AddDialogTemplate(ldialog_template());
}

void SetDialogClassIcon(Interpreter& in, std::uint16_t window)
{
    ControlsState& c = controls(in);
    if (c.dialog_icon_set)
        return;
    c.dialog_icon_set = true;
    WindowManager& w = user_of(in);
    w.SetClassWord(window, gcw_hicon, w.LoadIcon(program_instance, "ZORVAN"));
}

std::uint16_t CreateScriptDialog(Interpreter& in, std::uint16_t parent)
{
    RegisterScriptDialogClass(in);
    const DialogTemplate* t = FindDialogTemplate("LDIALOG");
    if (!t)
        return 0;
    Interpreter* interpreter = &in;
    // The dialog procedure records and leaves every message to the dialog manager.
    DialogProc proc = [interpreter](std::uint16_t dialog, std::uint16_t message, std::uint16_t wparam,
                          std::int32_t lparam) {
        record_dialog_event(*interpreter, dialog, message, wparam, lparam);
        return false;
    };
    return CreateDialogIndirect(user_of(in), parent, *t, proc);
}

void HandleScrollBarControl(Interpreter& in, std::uint16_t request, std::int32_t lparam)
{
    const std::uint16_t control = static_cast<std::uint16_t>((lparam >> 16) & 0xFFFF);
    WindowManager& w = user_of(in);
    if (control == 0 || !w.IsWindow(control))
        return;
    int minimum = 0, maximum = 0;
    w.GetScrollRange(control, sb::ctl, minimum, maximum);
    const int pos = w.GetScrollPos(control, sb::ctl);
    const int page = std::max(1, (maximum - minimum + 1) / 10);
    int next = pos;
    switch (request) {
    case sb::lineup: if (pos > minimum) next = pos - 1; break;
    case sb::linedown: if (pos < maximum) next = pos + 1; break;
    case sb::pageup: next = pos - page; break;
    case sb::pagedown: next = pos + page; break;
    case sb::thumbposition:
    case sb::thumbtrack: next = static_cast<std::int16_t>(lparam & 0xFFFF); break;
    case sb::top: next = minimum; break;
    case sb::bottom: next = maximum; break;
    default: return;
    }
    // Page requests may overshoot: the position stays within the range.
    if (minimum <= maximum)
        next = std::clamp(next, minimum, maximum);
    w.SetScrollPos(control, sb::ctl, next, true);
}

} // namespace zorv
