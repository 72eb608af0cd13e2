// The menu statements: the menu bar of the main window, its drop-downs with one nested level,
// item states, and floating popup menus.

#include "core/errors.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/ui_handlers.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// The main menu, made when the window has none.
std::uint16_t ensure_main_menu(Interpreter& in)
{
    // The window has to exist before its menu can be asked for; in a program that has shown
    // nothing yet, this creates it.
    EnsureMainWindow(in);
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    // Asks the window instead of relying on the stored handle. A window created with no_menu set
    // has no bar, so one is made below.
    u.main_menu = w.GetMenu(u.main_window);
    if (!u.main_menu) {
        u.main_menu = w.CreateMenu();
        w.SetMenu(u.main_window, u.main_menu);
    }
    return u.main_menu;
}

// Reads the "id, text" that ends a statement, so anything in front must be scanned first, as
// st_insertmenu does. The id is taken as 16 unsigned bits: -1 becomes 65535.
void item_arguments(Interpreter& in, std::uint16_t& id, Text& text)
{
    ScanArgument(in, ',', kind_number);
    id = static_cast<std::uint16_t>(in.reg.integer);
    ScanArgument(in, sep_rest, kind_text);
    text = in.reg.text;
}

void st_menuitem(Interpreter& in)
{
    in.handled = true;
    std::uint16_t id;
    Text text;
    item_arguments(in, id, text);
    std::uint16_t menu = ensure_main_menu(in);
    WindowManager& w = user_of(in);
    if (!w.AppendMenu(menu, mf::string, id, text.view()))
        ReportError(in, 226, "");
    // Changing a menu does not redraw a bar that is already on the screen, so this is needed for
    // the item to show.
    w.DrawMenuBar(ui(in).main_window);
}

void st_submenu(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_text);
    Text text = in.reg.text;
    std::uint16_t menu = ensure_main_menu(in);
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    // The drop-down is hung in the bar while still empty. Later st_popupitem calls fill it through
    // current_popup.
    u.current_popup = w.CreateMenu();
    // The bar owns this menu, and the cleared flag keeps st_showpopup from destroying it.
    u.popup_from_newpopup = false;
    if (!w.AppendMenu(menu, mf::popup, u.current_popup, text.view()))
        ReportError(in, 226, "");
    w.DrawMenuBar(u.main_window);
}

// Adds to whichever menu was opened last: a drop-down, a nested menu or a floating popup.
void st_popupitem(Interpreter& in)
{
    in.handled = true;
    std::uint16_t id;
    Text text;
    item_arguments(in, id, text);
    if (!user_of(in).AppendMenu(ui(in).current_popup, mf::string, id, text.view()))
        ReportError(in, 226, "");
}

void st_popupseparator(Interpreter& in)
{
    in.handled = true;
    if (!user_of(in).AppendMenu(ui(in).current_popup, mf::separator, 0, ""))
        ReportError(in, 226, "");
}

void st_nestmenu(Interpreter& in)
{
    in.handled = true;
    UiState& u = ui(in);
    // There is one saved_parent, so a second level would overwrite the way back to the first. The
    // error leaves the current menu as it was.
    if (u.nesting) {
        ReportError(in, 227, "");
        return;
    }
    ScanArgument(in, sep_rest, kind_text);
    Text text = in.reg.text;
    WindowManager& w = user_of(in);
    // Must come before current_popup is replaced, as st_endnest returns to this handle.
    u.saved_parent = u.current_popup;
    u.nesting = true;
    u.current_popup = w.CreateMenu();
    u.popup_from_newpopup = false;
    if (!w.AppendMenu(u.saved_parent, mf::popup, u.current_popup, text.view()))
        ReportError(in, 226, "");
}

void st_endnest(Interpreter& in)
{
    in.handled = true;
    UiState& u = ui(in);
    // Items that follow go to the parent again, after the nested menu.
    u.current_popup = u.saved_parent;
    u.nesting = false;
    u.popup_from_newpopup = false;
}

void st_newpopup(Interpreter& in)
{
    in.handled = true;
    UiState& u = ui(in);
    // Belongs to no menu bar, which is why the flag below makes st_showpopup responsible for
    // destroying it.
    u.current_popup = user_of(in).CreatePopupMenu();
    u.popup_from_newpopup = true;
}

void st_showpopup(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    int x = in.reg.integer;
    ScanArgument(in, sep_rest, kind_number);
    Point p{x, in.reg.integer};
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    // The program gives the position relative to the client area, while TrackPopupMenu wants
    // screen coordinates.
    w.ClientToScreen(u.main_window, p);
    // The main window is the owner, so a choice reaches main_window_proc as wm::command and ends
    // up in last_command.
    w.TrackPopupMenu(u.current_popup, p, u.main_window);
    // Only a floating popup is destroyed: a drop-down of the menu bar stays with the bar, and
    // the current popup then names nothing rather than a handle a later menu may reuse.
    if (u.popup_from_newpopup && w.IsMenu(u.current_popup)) {
        w.DestroyMenu(u.current_popup);
        u.current_popup = 0;
        u.popup_from_newpopup = false;
    }
    // Restores from the shadow what the popup covered.
    w.InvalidateRect(u.main_window, nullptr, false);
    w.UpdateWindow(u.main_window);
    // Lets a command queued by the choice be handled before the next statement runs.
    PumpMessages(in);
}

// Unlike ensure_main_menu this creates nothing. With no window or no menu it gives 0, and the
// callers then skip their change without an error.
std::uint16_t existing_main_menu(Interpreter& in)
{
    UiState& u = ui(in);
    return u.main_window ? user_of(in).GetMenu(u.main_window) : 0;
}

void st_insertmenu(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    // The id of an existing item, not a position: the new item goes in front of that one.
    auto before = static_cast<std::uint16_t>(in.reg.integer);
    std::uint16_t id;
    Text text;
    item_arguments(in, id, text);
    if (std::uint16_t menu = existing_main_menu(in)) {
        if (!user_of(in).InsertMenu(menu, before, mf::bycommand | mf::string, id, text.view()))
            ReportError(in, 226, "");
        user_of(in).DrawMenuBar(ui(in).main_window);
    }
}

void st_checkmenu(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    auto id = static_cast<std::uint16_t>(in.reg.integer);
    ScanArgument(in, sep_rest, kind_number);
    // Any nonzero number sets the check mark, -1 as well as 1; 0 removes it.
    bool check = in.reg.integer != 0;
    if (std::uint16_t menu = existing_main_menu(in)) {
        user_of(in).CheckMenuItem(menu, id, check ? mf::checked : 0);
        user_of(in).DrawMenuBar(ui(in).main_window);
    }
}

void st_enablemenu(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    auto id = static_cast<std::uint16_t>(in.reg.integer);
    ScanArgument(in, sep_rest, kind_number);
    // Handed on as Windows menu flags, not reduced to yes or no as in st_checkmenu; 0 means
    // enabled.
    auto flags = static_cast<std::uint16_t>(in.reg.integer);
    if (std::uint16_t menu = existing_main_menu(in)) {
        user_of(in).EnableMenuItem(menu, id, flags);
        user_of(in).DrawMenuBar(ui(in).main_window);
    }
}

void st_removemenu(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    auto id = static_cast<std::uint16_t>(in.reg.integer);
    if (std::uint16_t menu = existing_main_menu(in)) {
        // Found by id, so items inside drop-downs can be removed too, not just those on the bar.
        user_of(in).RemoveMenu(menu, id, mf::bycommand);
        user_of(in).DrawMenuBar(ui(in).main_window);
    }
}

} // namespace

// Fills these slots of the statement table and leaves the others alone. The handlers are local to
// this source, so this is how they are reached.
void register_menu_statements(HandlerTables& t)
{
    t.statements[148] = st_menuitem;
    t.statements[153] = st_submenu;
    t.statements[150] = st_popupitem;
    t.statements[151] = st_popupseparator;
    t.statements[154] = st_nestmenu;
    t.statements[155] = st_endnest;
    t.statements[149] = st_newpopup;
    t.statements[152] = st_showpopup;
    t.statements[97] = st_insertmenu;
    t.statements[98] = st_checkmenu;
    t.statements[99] = st_enablemenu;
    t.statements[100] = st_removemenu;
}

} // namespace zorv
