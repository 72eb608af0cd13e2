// Dialogs as windows: the template registry, the class "#32770", creation from a template in
// dialog units, the default dialog procedure, and the modal loop.

#include "platform/user/dialogs/dialog_internal.h"

#include "platform/gdi/outline_font.h"
#include "platform/user/classic_colours.h"
#include "platform/user/window_manager_internal.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace zorv {

using window_internal::iequal;

namespace {

// Keeps named dialog templates and turns one into a window with its controls, then gives it
// default behaviour and, for a modal dialog, its own message loop. create_dialog measures the
// font, maps dialog units to pixels, creates the window and its controls, and only then attaches
// the program's procedure and sends WM_INITDIALOG. A DialogState shared by the window and the
// running code carries the font, default id, saved focus and result. DefDlgProc offers each
// message to the program's procedure before its own handling. EndDialog only marks the state; the
// loop in DialogBoxIndirect notices the mark and removes the window.
std::vector<DialogTemplate>& templates()
{
    static std::vector<DialogTemplate> all;
    return all;
}

// The state that CreateDialogIndirect hands to the dialog's window while it is created.
std::shared_ptr<DialogState>& pending_state()
{
    // Filled just before CreateWindow and taken by DefDlgProc on WM_NCCREATE, because the window
    // has no handle yet by which its state could be found.
    static std::shared_ptr<DialogState> pending;
    return pending;
}

// a * b / c rounded half away from zero, as the classic MulDiv.
int mul_div(int a, int b, int c)
{
    // The product is formed as a double, so a large a * b cannot overflow an int. A zero divisor
    // gives 0.
    return c == 0 ? 0 : static_cast<int>(std::lround(static_cast<double>(a) * b / c));
}

constexpr std::string_view alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

std::int32_t command_lparam(std::uint16_t control, std::uint16_t code)
{
    // The handle goes in the low word and the code in the high word: control 0x0123 with code 5
    // gives 0x00050123.
    return static_cast<std::int32_t>((static_cast<std::uint32_t>(code) << 16) | control);
}

std::uint16_t make_template_font(WindowManager& user, const DialogTemplate& t)
{
    // Returns 0 when the template asks for no usable font; font_base_units then measures the
    // window system's own font. A font made here belongs to the caller.
    if (!(t.style & ds::setfont) || t.font_face.empty() || t.font_points <= 0)
        return 0;
    LogFont request;
    // Points become pixels at 96 to the inch, negative to ask for character height rather than
    // cell height: 8 points give 10.67, so -11.
    request.height = -mul_div(t.font_points, 96, 72);
    // The dialogs of the classic look draw their font bold.
    request.weight = 700;
    request.face = t.font_face;
    return user.gdi().CreateFont(request);
}

void restore_focus(WindowManager& user, std::uint16_t dialog, DialogState& st)
{
    using namespace dialog_internal;
    // The remembered control is used only if it still lies in this dialog, is visible and is not
    // disabled, since all of that may have changed while the dialog was inactive.
    const Window* saved = user.find(st.saved_focus);
    if (saved && is_descendant(user, dialog, st.saved_focus)
        && (saved->style & (ws::visible | ws::disabled)) == ws::visible) {
        set_dialog_focus(user, dialog, st.saved_focus);
        return;
    }
    // A focus already inside the dialog stays where it is; the first tab stop is only the last
    // resort.
    if (is_descendant(user, dialog, user.GetFocus()))
        return;
    if (std::uint16_t first = GetNextDlgTabItem(user, dialog, 0, false))
        set_dialog_focus(user, dialog, first);
}

} // namespace

// ---------------------------------------------------------------------------------------
// Shared helpers

namespace dialog_internal {

DialogState* state_of(WindowManager& user, std::uint16_t dialog)
{
    Window* w = user.find(dialog);
    // The pointer is borrowed from the window, so code that may destroy the dialog must hold the
    // shared_ptr instead.
    return w ? w->dialog.get() : nullptr;
}

bool is_descendant(const WindowManager& user, std::uint16_t ancestor, std::uint16_t window)
{
    const Window* w = user.find(window);
    // The walk follows parents only while the window is a child, so an owned popup does not count
    // as lying in its owner. A window is not its own descendant.
    while (w && (w->style & ws::child)) {
        if (w->parent == ancestor)
            return true;
        w = user.find(w->parent);
    }
    return false;
}

// Finds the direct child of the dialog that holds the window, so that a focus deep inside a
// compound control still gives the tab search a starting point. Returns 0 when the window lies
// elsewhere, or is the dialog itself.
std::uint16_t dialog_child_of(const WindowManager& user, std::uint16_t dialog, std::uint16_t window)
{
    const Window* w = user.find(window);
    while (w && (w->style & ws::child)) {
        if (w->parent == dialog)
            return w->handle;
        w = user.find(w->parent);
    }
    return 0;
}

std::uint16_t dlg_code(WindowManager& user, std::uint16_t control, std::uint16_t vk)
{
    // The control's own answer wins; the class names below decide only when it answers 0. The key
    // goes along because an answer may depend on it.
    const std::uint16_t code = static_cast<std::uint16_t>(user.SendMessage(control, wm::getdlgcode, vk, 0));
    if (code)
        return code;
    // The standard classes as the classic ones answer, for a control that leaves it open.
    const Window* w = user.find(control);
    std::string name;
    if (!w || !user.GetClassName(control, name))
        return 0;
    if (iequal(name, "BUTTON")) {
        switch (w->style & bs::type_mask) {
        case bs::pushbutton: return dlgc::button | dlgc::undefpushbutton;
        case bs::defpushbutton: return dlgc::button | dlgc::defpushbutton;
        case bs::radiobutton:
        case bs::autoradiobutton: return dlgc::button | dlgc::radiobutton;
        // A group box is a BUTTON by class but takes no input, so it answers like a static.
        case bs::groupbox: return dlgc::static_;
        default: return dlgc::button;
        }
    }
    if (iequal(name, "STATIC"))
        return dlgc::static_;
    if (iequal(name, "EDIT"))
        return dlgc::wantchars | dlgc::hassetsel | dlgc::wantarrows
            | ((w->style & es::multiline) ? dlgc::wantallkeys : 0);
    if (iequal(name, "LISTBOX") || iequal(name, "COMBOBOX"))
        return dlgc::wantarrows | dlgc::wantchars;
    if (iequal(name, "SCROLLBAR"))
        return dlgc::wantarrows;
    return 0;
}

bool is_push_button(WindowManager& user, std::uint16_t control)
{
    // Control 0, meaning no focus, is turned away before any message is sent.
    return control && (dlg_code(user, control) & (dlgc::defpushbutton | dlgc::undefpushbutton));
}

void press_button(WindowManager& user, std::uint16_t dialog, std::uint16_t id)
{
    // When the dialog has no control with this id the command is still sent, with a handle of 0.
    user.SendMessage(dialog, wm::command, id, command_lparam(GetDlgItem(user, dialog, id), bn::clicked));
}

// Gives the default frame to one push button and takes it from the others. A focused push button
// gets it; with focused 0 it goes to the button with the default id. If OK is the default and
// Cancel has the focus, Cancel wears the frame, yet the default id stays OK and returns to view
// once the focus leaves the push buttons.
void update_default_frame(WindowManager& user, std::uint16_t dialog, std::uint16_t focused)
{
    // Asked by message, so the dialog's own procedure can answer. The high word tells a real id
    // from no default.
    const std::int32_t def = user.SendMessage(dialog, dm::getdefid, 0, 0);
    const std::uint16_t def_id = (def >> 16) == dm::dc_hasdefid ? static_cast<std::uint16_t>(def) : 0;
    for (std::uint16_t c : user.children(dialog)) {
        const Window* w = user.find(c);
        if (!w || !is_push_button(user, c))
            continue;
        const bool is_default = focused ? c == focused : (def_id && w->id == def_id);
        const std::uint32_t kind = w->style & bs::type_mask;
        const std::uint32_t wanted = is_default ? bs::defpushbutton : bs::pushbutton;
        // The style is sent only on a change, which spares the other buttons a needless repaint.
        if (kind != wanted)
            user.SendMessage(c, bm::setstyle, static_cast<std::uint16_t>(wanted), 1);
    }
}

} // namespace dialog_internal

using namespace dialog_internal;

// ---------------------------------------------------------------------------------------
// Templates

void AddDialogTemplate(DialogTemplate dialog_template)
{
    auto& all = templates();
    for (DialogTemplate& t : all)
        if (iequal(t.name, dialog_template.name)) {
            // A template with a known name replaces the old one in place, so the registry holds
            // one entry for each name.
            t = std::move(dialog_template);
            return;
        }
    all.push_back(std::move(dialog_template));
}

// The pointer leads into the registry's vector, so it must not be kept across AddDialogTemplate,
// which may move or overwrite the entries.
const DialogTemplate* FindDialogTemplate(std::string_view name)
{
    for (const DialogTemplate& t : templates())
        if (iequal(t.name, name))
            return &t;
    return nullptr;
}

// ---------------------------------------------------------------------------------------
// Units

DialogBaseUnits font_base_units(WindowManager& user, std::uint16_t font)
{
    Gdi& gdi = user.gdi();
    DialogBaseUnits units;
    if (!font || !gdi.is_object(font)) {
        const UiFont& ui = gdi.ui_font();
        // The horizontal unit is the average width of the 52 letters, and adding 26 rounds it to
        // nearest: a width of 390 gives 416 / 52 = 8, while 389 gives 7. The lower limit of 1
        // keeps dialogs from collapsing to nothing.
        units.x = std::max(1, (ui.width(alphabet) + 26) / 52);
        units.y = std::max(1, ui.height());
        return units;
    }
    // Measuring needs a device context with the font selected. The old font is put back before the
    // context is deleted, so the measured font is not left selected. If measuring fails, units
    // keeps its initial values.
    const std::uint16_t dc = gdi.CreateCompatibleDC(0);
    const std::uint16_t old = gdi.SelectObject(dc, font);
    int width = 0, height = 0;
    TextMetrics tm;
    if (gdi.GetTextExtent(dc, alphabet, width, height) && gdi.GetTextMetrics(dc, tm)) {
        units.x = std::max(1, (width + 26) / 52);
        units.y = std::max(1, tm.height);
    }
    if (old)
        gdi.SelectObject(dc, old);
    gdi.DeleteDC(dc);
    return units;
}

std::uint16_t dialog_font(const WindowManager& user, std::uint16_t dialog)
{
    const Window* w = user.find(dialog);
    // A window that is no dialog gives 0, which makes GetDialogBaseUnits fall back to the window
    // system's font.
    return w && w->dialog ? w->dialog->font : 0;
}

DialogBaseUnits GetDialogBaseUnits(WindowManager& user, std::uint16_t dialog)
{
    return font_base_units(user, dialog_font(user, dialog));
}

namespace {

Rect map_units(const DialogBaseUnits& u, const Rect& r)
{
    // Four horizontal units make one average character width and eight vertical ones a character
    // height: with base units 8 by 16, {10, 10, 60, 24} becomes {20, 20, 120, 48}. Edges are
    // mapped, not sizes, so neighbours that share an edge in units share it in pixels. The width
    // can therefore differ from a mapped width: with x = 7, units 1 to 3 map to 2 and 5, 3 pixels
    // wide, where 2 units alone would give 4.
    return {mul_div(r.left, u.x, 4), mul_div(r.top, u.y, 8), mul_div(r.right, u.x, 4), mul_div(r.bottom, u.y, 8)};
}

} // namespace

Rect MapDialogRect(WindowManager& user, std::uint16_t dialog, const Rect& units)
{
    return map_units(GetDialogBaseUnits(user, dialog), units);
}

bool is_dialog(const WindowManager& user, std::uint16_t window)
{
    const Window* w = user.find(window);
    return w && w->dialog != nullptr;
}

bool is_modal_dialog(const WindowManager& user, std::uint16_t dialog)
{
    const Window* w = user.find(dialog);
    // The answer turns false as soon as EndDialog has marked the dialog, even though its window
    // still exists until the loop removes it.
    return w && w->dialog && w->dialog->modal && !w->dialog->ended;
}

void sculpt_dialog(WindowManager& user, std::uint16_t dialog)
{
    std::vector<std::uint16_t> order{dialog};
    // Walks the window tree breadth first. The list grows while it is read, so it is indexed;
    // iterators would be invalidated by push_back.
    for (std::size_t i = 0; i < order.size(); ++i) {
        if (Window* w = user.find(order[i]))
            w->sculpted = true;
        for (std::uint16_t c : user.children(order[i]))
            order.push_back(c);
    }
    user.InvalidateRect(dialog, nullptr, true);
    // Invalidating covers the client area only, so the frame of a top-level dialog is drawn
    // separately.
    if (const Window* w = user.find(dialog); w && !(w->style & ws::child))
        user.draw_frame(dialog);
}

// ---------------------------------------------------------------------------------------
// The class and its procedure

void RegisterDialogClass(WindowManager& user)
{
    WindowClass c;
    c.name = std::string(dialog_class_name);
    // The extra bytes hold the DWL values, among them the message result that DefDlgProc clears
    // and reads.
    c.window_bytes = dialog_window_bytes;
    c.cursor = user.LoadCursor(idc::arrow);
    // The procedure keeps a reference to the window manager, which must therefore outlive the
    // class.
    c.proc = [&user](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return DefDlgProc(user, w, m, wp, lp);
    };
    user.RegisterClass(c);
}

std::int32_t DefDlgProc(WindowManager& user, std::uint16_t dialog, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    Window* w = user.find(dialog);
    if (!w)
        return 0;
    if (!w->dialog) {
        // Moving the pending state out empties it, so one state cannot end up in two windows. A
        // window of this class made directly through CreateWindow gets a fresh state with no
        // procedure.
        if (message == wm::nccreate && pending_state())
            w->dialog = std::move(pending_state());
        else
            w->dialog = std::make_shared<DialogState>();
    }
    // Kept alive while a message destroys the window.
    const std::shared_ptr<DialogState> st = w->dialog;
    if (st->proc) {
        // Cleared before each call, so a handled message with no stored result returns 0. A
        // message sent to the same dialog from inside the procedure clears it again, so the
        // procedure has to store its result last.
        user.SetWindowLong(dialog, dwl::msgresult, 0);
        const bool handled = st->proc(dialog, message, wparam, lparam);
        // The procedure may have destroyed the dialog; neither the window nor its result may be
        // touched after that.
        if (!user.IsWindow(dialog))
            return 0;
        // For WM_INITDIALOG the truth value itself is the answer and tells create_dialog to place
        // the focus. Other handled messages return what the procedure stored in msgresult.
        if (handled)
            return message == wm::initdialog ? 1 : user.GetWindowLong(dialog, dwl::msgresult);
        // False for WM_INITDIALOG: the procedure has placed the focus itself.
        if (message == wm::initdialog)
            return 0;
    }
    Gdi& gdi = user.gdi();
    switch (message) {
    case wm::initdialog:
        return 1;
    case wm::setfont:
        st->font = wparam;
        return 0;
    case wm::getfont:
        return st->font;
    case wm::erasebkgnd: {
        // The brush comes from the dialog's own WM_CTLCOLOR, so a program can colour the
        // background by handling that message. With no brush nothing is filled, but the message
        // still counts as handled.
        const auto brush = static_cast<std::uint16_t>(user.SendMessage(dialog, wm::ctlcolor, wparam,
            command_lparam(dialog, ctlcolor::dlg)));
        Rect client;
        user.GetClientRect(dialog, client);
        if (brush)
            gdi.FillRect(wparam, client, brush);
        return 1;
    }
    case wm::ctlcolor: {
        // White in the flat look (but for scroll bars); the sculpted look puts everything but
        // the fields on the light grey of its faces.
        const std::uint16_t kind = static_cast<std::uint16_t>(static_cast<std::uint32_t>(lparam) >> 16);
        const std::uint16_t control = static_cast<std::uint16_t>(lparam);
        // Controls created after sculpt_dialog ran get the sculpted look here, when they first ask
        // for their colours.
        if (Window* cw = user.find(control); cw && w->sculpted && control != dialog)
            cw->sculpted = true;
        const bool field = kind == ctlcolor::edit || kind == ctlcolor::listbox;
        // A scroll bar's shaft is light grey in either look.
        const bool grey = kind == ctlcolor::scrollbar || (w->sculpted && !field);
        gdi.SetTextColor(wparam, classic::black);
        gdi.SetBkColor(wparam, grey ? classic::light_grey : classic::white);
        return gdi.GetStockObject(grey ? stock::ltgray_brush : stock::white_brush);
    }
    case wm::command:
        // A click moved the focus: the default frame follows it.
        if (lparam & 0xFFFF)
            update_default_frame(user, dialog, is_push_button(user, user.GetFocus()) ? user.GetFocus() : 0);
        return 0;
    case wm::close: {
        // Closing is turned into a press of Cancel, and the program's procedure decides whether
        // the dialog ends. A disabled Cancel button blocks closing; a missing one does not.
        const std::uint16_t cancel = GetDlgItem(user, dialog, idc::cancel);
        if (!cancel || user.IsWindowEnabled(cancel))
            user.SendMessage(dialog, wm::command, idc::cancel, command_lparam(cancel, bn::clicked));
        return 0;
    }
    case wm::nextdlgctl: {
        std::uint16_t target = 0;
        // With a nonzero low word in lparam, wparam is the handle of the control to focus.
        // Otherwise wparam is the direction and the search starts at the child that holds the
        // focus.
        if (lparam & 0xFFFF)
            target = wparam;
        else
            target = GetNextDlgTabItem(user, dialog, dialog_child_of(user, dialog, user.GetFocus()), wparam != 0);
        // A handle from outside the dialog is ignored, so the message cannot send the focus to
        // another window.
        if (target && is_descendant(user, dialog, target))
            set_dialog_focus(user, dialog, target);
        return 0;
    }
    case dm::getdefid: {
        if (st->def_id)
            return command_lparam(st->def_id, dm::dc_hasdefid);
        // Controls made after the dialog: the first BS_DEFPUSHBUTTON that is not default only
        // because it has the focus becomes the default id.
        const std::uint16_t focus = user.GetFocus();
        for (std::uint16_t c : user.children(dialog))
            if (c != focus && (dlg_code(user, c) & dlgc::defpushbutton)) {
                // The id found is remembered, so later calls skip the search and the answer no
                // longer depends on where the focus is.
                st->def_id = user.find(c)->id;
                return command_lparam(st->def_id, dm::dc_hasdefid);
            }
        return 0;
    }
    case dm::setdefid:
        st->def_id = wparam;
        // A focused push button keeps the frame; the new default shows it only when no push button
        // has the focus.
        update_default_frame(user, dialog, is_push_button(user, user.GetFocus()) ? user.GetFocus() : 0);
        return 1;
    case wm::activate:
        if (wparam) {
            restore_focus(user, dialog, *st);
        } else if (is_descendant(user, dialog, user.GetFocus())) {
            // SetActiveWindow sends the deactivation before it moves the focus, so GetFocus still
            // names the control to come back to.
            st->saved_focus = user.GetFocus();
        }
        return 0;
    case wm::setfocus:
        // The dialog window does not keep the focus itself but hands it on to one of its controls.
        restore_focus(user, dialog, *st);
        return 0;
    case wm::ncdestroy:
        if (st->own_font && st->font) {
            gdi.DeleteObject(st->font);
            st->font = 0;
        }
        return 0;
    default:
        return user.DefWindowProc(dialog, message, wparam, lparam);
    }
}

// ---------------------------------------------------------------------------------------
// Creation

namespace {

std::uint16_t create_dialog(WindowManager& user, std::uint16_t owner, const DialogTemplate& t,
    DialogProc proc, std::int32_t init_param, bool modal)
{
    // The class is registered on first use, so no start-up call is needed before the first dialog.
    if (!user.find_class(dialog_class_name))
        RegisterDialogClass(user);
    auto st = std::make_shared<DialogState>();
    st->modal = modal;
    st->font = make_template_font(user, t);
    st->own_font = st->font != 0;
    const DialogBaseUnits units = font_base_units(user, st->font);
    const Rect client = map_units(units, {t.x, t.y, t.x + t.cx, t.y + t.cy});

    // The dialog is always created hidden and top level. It is shown at the very end, when its
    // place, controls and focus are settled.
    std::uint32_t style = t.style & ~(ws::visible | ws::child);
    const std::uint16_t owner_top = [&] {
        const Window* o = user.find(owner);
        // A child cannot own a window, so the owner is the top-level window around it, or 0 if
        // there is none.
        while (o && (o->style & ws::child))
            o = user.find(o->parent);
        return o ? o->handle : std::uint16_t{0};
    }();
    pending_state() = st;
    const std::uint16_t dialog = user.CreateWindow(dialog_class_name, t.caption, style, 0, 0,
        client.width(), client.height(), owner_top, 0);
    // Cleared even on failure; otherwise a state left behind would be picked up by the next window
    // of this class.
    pending_state().reset();
    Window* w = user.find(dialog);
    if (!w) {
        if (st->own_font)
            user.gdi().DeleteObject(st->font);
        return 0;
    }
    if (!w->dialog)
        w->dialog = st;
    // Set before the client area is measured below, so that the measurement sees the final frame
    // style.
    if (t.style & ds::modalframe)
        w->ex_style |= ws_ex::dlgmodalframe;

    // The template places the client area; the frame lies around it.
    const Rect inner = user.client_area_in_window(*w);
    const int extra_w = w->rect.width() - inner.width();
    const int extra_h = w->rect.height() - inner.height();
    // A client area wanted at (40, 30), lying at (4, 24) inside its window, puts the window at
    // (36, 6). Unless the template asks for screen coordinates, the origin of the owner's client
    // area is added: with (100, 50) the window goes to (136, 56).
    Point at{client.left - inner.left, client.top - inner.top};
    if (owner_top && !(t.style & ds::absalign)) {
        Point origin{0, 0};
        user.ClientToScreen(owner_top, origin);
        at.x += origin.x;
        at.y += origin.y;
    }
    const int width = client.width() + extra_w;
    const int height = client.height() + extra_h;
    const Rect screen = user.screen().bounds();
    // Pulls the dialog back onto the screen: 208 pixels wide at 500 on a 640 pixel screen moves to
    // 432. The outer max comes last, so a dialog larger than the screen keeps its top left corner
    // in view.
    at.x = std::max(0, std::min(at.x, screen.right - width));
    at.y = std::max(0, std::min(at.y, screen.bottom - height));
    user.SetWindowPos(dialog, 0, at.x, at.y, width, height, swp::nozorder | swp::noactivate);
    if (st->font)
        user.SendMessage(dialog, wm::setfont, st->font, 0);

    for (const DialogItemTemplate& item : t.items) {
        const Rect r = map_units(units, {item.x, item.y, item.x + item.cx, item.y + item.cy});
        const std::uint16_t control = user.CreateWindow(item.class_name, item.text,
            item.style | ws::child | ws::visible, r.left, r.top, r.width(), r.height(), dialog, item.id);
        // One failed control fails the whole dialog. Destroying the window also releases the
        // template's font, through WM_NCDESTROY in DefDlgProc, so it is not deleted here.
        if (!control) {
            user.DestroyWindow(dialog);
            return 0;
        }
        if (st->font)
            user.SendMessage(control, wm::setfont, st->font, 0);
        // The template's first BS_DEFPUSHBUTTON is the default id.
        if (!st->def_id && (dlg_code(user, control) & dlgc::defpushbutton))
            st->def_id = item.id;
    }
    if (user.sculpt_dialogs)
        sculpt_dialog(user, dialog);
    // Attached only now, so notifications sent while the controls are made do not reach the
    // program; WM_INITDIALOG is the first message its procedure sees.
    st->proc = std::move(proc);

    // True asks for the focus on the first tab stop, found again: WM_INITDIALOG may have
    // enabled, disabled or hidden controls.
    if (user.SendMessage(dialog, wm::initdialog, GetNextDlgTabItem(user, dialog, 0, false), init_param)
        && user.IsWindow(dialog) && !st->ended)
        if (const std::uint16_t first = GetNextDlgTabItem(user, dialog, 0, false))
            set_dialog_focus(user, dialog, first);
    // The program may destroy the dialog during WM_INITDIALOG; the caller then gets 0, as for a
    // failed creation.
    if (!user.IsWindow(dialog))
        return 0;
    update_default_frame(user, dialog, is_push_button(user, user.GetFocus()) ? user.GetFocus() : 0);
    // A dialog that WM_INITDIALOG has ended already is never shown.
    if (((t.style & ws::visible) || modal) && !st->ended)
        user.ShowWindow(dialog, sw::shownormal);
    return dialog;
}

} // namespace

std::uint16_t CreateDialogIndirect(WindowManager& user, std::uint16_t owner,
    const DialogTemplate& dialog_template, DialogProc proc, std::int32_t init_param)
{
    return create_dialog(user, owner, dialog_template, std::move(proc), init_param, false);
}

bool EndDialog(WindowManager& user, std::uint16_t dialog, int result)
{
    DialogState* st = state_of(user, dialog);
    if (!st)
        return false;
    // Only the state changes here, so the procedure can call this in the middle of a message. A
    // modal dialog is removed by its loop; a modeless one is merely hidden, and destroying it is
    // left to the program.
    st->ended = true;
    st->result = result;
    if (!st->modal)
        user.ShowWindow(dialog, sw::hide);
    return true;
}

int DialogBoxIndirect(WindowManager& user, std::uint16_t owner, const DialogTemplate& dialog_template,
    DialogProc proc, std::int32_t init_param)
{
    const Window* o = user.find(owner);
    while (o && (o->style & ws::child))
        o = user.find(o->parent);
    const std::uint16_t owner_top = o ? o->handle : 0;
    // Remembered so that an owner that was disabled beforehand, for instance by an outer modal
    // dialog, is not enabled on the way out.
    const bool owner_was_enabled = owner_top && user.IsWindowEnabled(owner_top);
    const std::uint16_t dialog = create_dialog(user, owner_top, dialog_template, std::move(proc), init_param, true);
    if (!dialog)
        return -1;
    // This copy keeps the result readable after the window and its own reference are gone.
    const std::shared_ptr<DialogState> st = user.find(dialog)->dialog;
    // Disabled only after creation has succeeded, so a failure cannot leave the owner locked.
    if (owner_was_enabled)
        user.EnableWindow(owner_top, false);
    bool quit = false;
    int quit_code = 0;
    while (!st->ended && user.IsWindow(dialog)) {
        Message m;
        if (!user.PeekMessage(m, true)) {
            // When the wait reports input the queue is read again. Without a wait function, or
            // when it returns false, the dialog must answer itself or the loop would never end.
            if (user.wait_for_input && user.wait_for_input())
                continue;
            // Nothing more can come: the default button, as the person would press it.
            const std::int32_t def = user.SendMessage(dialog, dm::getdefid, 0, 0);
            std::uint16_t id = (def >> 16) == dm::dc_hasdefid ? static_cast<std::uint16_t>(def) : idc::ok;
            // A disabled default button cannot be pressed, so Cancel stands in for it.
            if (const std::uint16_t button = GetDlgItem(user, dialog, id); button && !user.IsWindowEnabled(button))
                id = idc::cancel;
            press_button(user, dialog, id);
            // If the program does not react to the press, the dialog is ended anyway with that id
            // as its result.
            if (!st->ended && user.IsWindow(dialog))
                EndDialog(user, dialog, id);
            break;
        }
        if (m.message == wm::quit) {
            // The program ends: the dialog is cancelled and the quit is passed on.
            quit = true;
            quit_code = m.wparam;
            st->result = idc::cancel;
            break;
        }
        // Input for the disabled owner (and what lies in it) goes nowhere while the dialog runs.
        if (wm::is_keyboard(m.message) || wm::is_mouse(m.message) || m.message == wm::nclbuttondown) {
            // The disabled style sits on the top-level window, so the walk goes up from the child
            // that was hit. Other messages, such as painting, still reach the owner.
            const Window* t = user.find(m.window);
            while (t && (t->style & ws::child))
                t = user.find(t->parent);
            if (t && (t->style & ws::disabled))
                continue;
        }
        // Dialog keys are tried first; only what they leave is translated and dispatched in the
        // usual way.
        if (!IsDialogMessage(user, dialog, m)) {
            user.TranslateMessage(m);
            user.DispatchMessage(m);
        }
    }
    const int result = st->result;
    // The owner is enabled before the dialog disappears, so that it can take the activation back.
    if (owner_was_enabled && user.IsWindow(owner_top))
        user.EnableWindow(owner_top, true);
    if (user.IsWindow(dialog)) {
        user.ShowWindow(dialog, sw::hide);
        user.DestroyWindow(dialog);
    }
    if (owner_was_enabled && user.IsWindow(owner_top))
        user.SetActiveWindow(owner_top);
    // The loop took the quit message off the queue, so it is posted again for the loop outside,
    // after the dialog has been cleaned up.
    if (quit)
        user.PostQuitMessage(quit_code);
    return result;
}

} // namespace zorv
