// The window statements: title, place, size, style and show state of the main window, the
// mouse pointer, and acting on any window by handle.

#include "core/errors.h"
#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/ui_handlers.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// Reads the next argument up to the separator. Each call moves on through the statement's text, so
// callers must read in written order.
int scan_number(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_number);
    return in.reg.integer;
}

// The title is stored even while there is no main window, and the window's own text is changed
// only once one exists.
void st_title(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_text);
    UiState& u = ui(in);
    u.title = in.reg.text.str();
    if (u.window_created)
        user_of(in).SetWindowText(u.main_window, u.title);
}

// Takes x,y-width,height. The console size follows from cells of 8 by 15 pixels: 640 by 480 gives
// 80 columns and 32 rows, and a remainder is dropped, so a width of 650 gives 81 columns.
void st_window(Interpreter& in)
{
    in.handled = true;
    const int x = scan_number(in, ',');
    const int y = scan_number(in, '-');
    const int width = scan_number(in, ',');
    const int height = scan_number(in, ' ');
    UiState& u = ui(in);
    u.console.columns = width / 8;
    u.console.rows = height / 15;
    if (x < 0 || y < 0 || width < 0 || height < 0)
        ReportWarning(in, 223, "");
    u.window_x = x;
    u.window_y = y;
    u.window_width = width;
    u.window_height = height;
    // Must be set before EnsureMainWindow below, which otherwise would size the window to hold the
    // whole default console.
    u.window_size_set = true;
    u.surface_width = width;
    u.surface_height = height;
    // Only the call that creates the window paints the surfaces white, so a later WINDOW moves and
    // resizes without wiping what was drawn. With a hollow background nothing is filled and
    // background_pixel keeps its value.
    if (!u.window_created) {
        EnsureMainWindow(in);
        if (!u.hollow_background) {
            Gdi& g = gdi_of(in);
            std::uint16_t white = g.GetStockObject(stock::white_brush);
            // Window and shadow surface get the same fill, over the full screen size rather than
            // just the window's, and background_pixel below records the colour they now hold.
            for (std::uint16_t dc : {u.window_dc, u.shadow_dc}) {
                g.SelectObject(dc, white);
                g.PatBlt(dc, 0, 0, u.screen_width, u.screen_height, rop::patcopy);
            }
            u.background_pixel = 0xFFFFFF;
        }
    }
    WindowManager& w = user_of(in);
    w.SetWindowPos(u.main_window, 0, x, y, width, height, swp::nozorder);
    w.InvalidateRect(u.main_window, nullptr, false);
    // Has the invalidated window painted now instead of when its paint message is next fetched.
    w.UpdateWindow(u.main_window);
}

// Takes handle=x,y-width,height. Unlike st_window it leaves UiState alone, so the console and
// surface sizes do not change even if the handle is the main window's.
void st_movewindow(Interpreter& in)
{
    in.handled = true;
    const int handle = scan_number(in, '=');
    const int x = scan_number(in, ',');
    const int y = scan_number(in, '-');
    const int width = scan_number(in, ',');
    const int height = scan_number(in, ' ');
    if (x < 0 || y < 0 || width < 0 || height < 0)
        ReportWarning(in, 223, "");
    // The cast turns a handle read as a negative 16-bit number back into its unsigned form: -25536
    // becomes 40000.
    user_of(in).SetWindowPos(static_cast<std::uint16_t>(handle), 0, x, y, width, height, swp::nozorder);
}

void show_main(Interpreter& in, int command)
{
    in.handled = true;
    UiState& u = ui(in);
    user_of(in).ShowWindow(u.main_window, command);
    user_of(in).UpdateWindow(u.main_window);
}
void st_maximize(Interpreter& in) { show_main(in, sw::showmaximized); }
void st_minimize(Interpreter& in) { show_main(in, sw::showminimized); }
void st_restore(Interpreter& in) { show_main(in, sw::shownormal); }

// Only stores the settings; a window that already exists is not restyled here.
void st_windowstyle(Interpreter& in)
{
    in.handled = true;
    const int n = scan_number(in, ' ');
    UiState& u = ui(in);
    // The low four bits move up to bits 16 to 19 and 0x40 becomes the top bit: 15 gives
    // 0x000F0000, the default style, and 0x4F gives 0x800F0000.
    u.style = static_cast<std::uint32_t>(n & 15) * 65536u + ((n & 0x40) ? 0x80000000u : 0);
    u.no_menu = (n & 0x10) != 0;
    u.hollow_background = (n & 0x20) != 0;
    u.block_system_keys = (n & 0x80) != 0;
    u.block_system_commands = (n & 0x100) != 0;
}

// Shapes 0 to 4 map to ids 32512 to 32516 and 5 to 10 to 32640 to 32645, so shape 7 is 32642. A
// number outside 0 to 11 reports an error and leaves the pointer as it was.
void st_mouseshape(Interpreter& in)
{
    in.handled = true;
    const int n = scan_number(in, ' ');
    if (n < 0 || n > 11) {
        ReportError(in, 230, "");
        return;
    }
    WindowManager& w = user_of(in);
    // The printer pointer of the program's resources has an id of our own.
    const int id = n == 11 ? 32650 : n <= 4 ? 32512 + n : 32640 + (n - 5);
    std::uint16_t cursor = w.LoadCursor(static_cast<std::uint16_t>(id));
    w.SetCursor(cursor);
    // Class word -12 is the class cursor. Windows takes the pointer from it again on mouse moves,
    // so SetCursor alone would last only until the next move.
    w.SetClassWord(ui(in).main_window, -12, cursor);
}

// ShowCursor changes a counter and the pointer shows while that is 0 or more. The loops run until
// the sign is right, so one statement is enough however often the opposite was called before.
void st_showmouse(Interpreter& in)
{
    in.handled = true;
    const int n = scan_number(in, ' ');
    if (n != 0)
        while (in.platform.ShowCursor(true) < 0) {
        }
    else
        while (in.platform.ShowCursor(false) >= 0) {
        }
}

void st_settext(Interpreter& in)
{
    in.handled = true;
    const int handle = scan_number(in, ',');
    ScanArgument(in, sep_rest, kind_any);
    user_of(in).SetWindowText(static_cast<std::uint16_t>(handle), in.reg.text.view());
}

void st_enable(Interpreter& in)
{
    in.handled = true;
    const int handle = scan_number(in, ',');
    const int enable = scan_number(in, ' ');
    // Every nonzero value enables, -1 included.
    user_of(in).EnableWindow(static_cast<std::uint16_t>(handle), enable != 0);
}

} // namespace

// The index is the statement's number in the handler table.
void register_window_statements(HandlerTables& t)
{
    t.statements[186] = st_title;
    t.statements[187] = st_window;
    t.statements[101] = st_movewindow;
    t.statements[214] = st_maximize;
    t.statements[215] = st_minimize;
    t.statements[216] = st_restore;
    t.statements[245] = st_windowstyle;
    t.statements[172] = st_mouseshape;
    t.statements[128] = st_showmouse;
    t.statements[250] = st_settext;
    t.statements[95] = st_enable;
}

} // namespace zorv
