// The main window: its class, creation with the shadow bitmap, painting, destruction, and the
// window procedure that records the events.

#include "core/errors.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"

namespace zorv {

namespace {

// Id of the placeholder item that EnsureMainWindow puts in the menu bar. The window procedure
// reports it to the program as command 255.
constexpr std::uint16_t default_menu_item = 32767;

// Sizes one console cell to hold console fonts 1 and 2 by taking the larger metrics of the two. As
// a side effect font 2 is left selected in both DCs.
void measure_cells(Interpreter& in)
{
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    Gdi& g = gdi_of(in);
    c.cell_width = 1;
    c.cell_height = 1;
    c.cell_ascent = 0;
    for (int i = 1; i <= 2; ++i) {
        std::uint16_t font = g.GetStockObject(stock_font_of_console_font(i));
        // During wm::create neither DC exists yet, because EnsureMainWindow gets them after
        // CreateWindow returns; the metrics are still measured.
        if (u.window_dc)
            g.SelectObject(u.window_dc, font);
        if (u.shadow_dc)
            g.SelectObject(u.shadow_dc, font);
        const TextMetrics& tm = g.stock_font_metrics(stock_font_of_console_font(i));
        c.cell_width = std::max(c.cell_width, tm.max_char_width);
        if (tm.height + tm.external_leading > c.cell_height) {
            // The cell is two pixels lower than the font with its leading: totals of 12 and then
            // 15 give 10 and then 13, and tallest_font ends at 2.
            c.cell_height = tm.height + tm.external_leading - 2;
            c.tallest_font = static_cast<std::uint8_t>(i);
        }
        c.cell_ascent = std::max(c.cell_ascent, tm.ascent);
    }
}

void on_create(Interpreter& in)
{
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    // From here on EnsureMainWindow returns at once, until on_destroy clears the flag.
    u.window_created = true;
    // The capacity must be set before the window is created. A 640 x 480 screen gives 80 columns
    // and 32 rows, so 2560 spaces.
    c.buffer.assign(static_cast<std::size_t>(c.capacity_columns) * c.capacity_rows, ' ');
    c.first_line = 0;
    measure_cells(in);
}

void on_destroy(Interpreter& in)
{
    UiState& u = ui(in);
    // An open print job is finished first: the DC slots then hold the screen's DCs again.
    if (u.print_mode && u.end_print_job)
        u.end_print_job(in);
    // What the program showed stays observable for the dumps (the screen only for a
    // screenshot: taking it draws what the console holds back).
    u.console_snapshot = console_rows(in);
    if (!u.options.screenshot.empty())
        u.screen_snapshot = user_of(in).screen();
    Gdi& g = gdi_of(in);
    if (u.shadow_dc) {
        // GDI does not delete a bitmap while it is selected into a DC, so the original one goes
        // back in before the DC and the shadow bitmap are deleted.
        if (u.shadow_old_bitmap)
            g.SelectObject(u.shadow_dc, u.shadow_old_bitmap);
        g.DeleteDC(u.shadow_dc);
    }
    if (u.shadow_bitmap)
        g.DeleteObject(u.shadow_bitmap);
    // The zeros are what measure_cells and on_paint test to find that there is no DC.
    u.shadow_dc = u.window_dc = u.shadow_bitmap = u.shadow_old_bitmap = 0;
    // The hook flushes the console, which has no window or shadow to draw on any more.
    user_of(in).before_drawing = nullptr;
    u.console.buffer.clear();
    u.console.cursor_column = u.console.cursor_row = 0;
    // A later EnsureMainWindow may now build a new window.
    u.window_created = false;
    u.main_menu = 0;
    user_of(in).PostQuitMessage(0);
}

// Repaints from the shadow bitmap instead of drawing the contents again. This works because
// drawing goes to the shadow as well as to the window.
void on_paint(Interpreter& in, std::uint16_t window)
{
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    u.painting = true;
    Rect r;
    std::uint16_t dc = w.BeginPaint(window, r);
    // While printing, the slots hold the printer's DC: the window shows the real shadow.
    const std::uint16_t shadow = u.print_mode ? u.saved_shadow_dc : u.shadow_dc;
    if (shadow)
        gdi_of(in).BitBlt(dc, 0, 0, u.screen_width, u.screen_height, shadow, 0, 0, rop::srccopy);
    // Runs even when there is no shadow: EndPaint marks the window as valid, and without it
    // wm::paint would keep coming.
    w.EndPaint(window);
    u.painting = false;
}

// The position is packed as two signed 16-bit halves, x in the low one. 0x000AFFFE gives x = -2
// and y = 10; without the casts x would be 65534.
void set_mouse(EventState& e, std::int32_t lparam)
{
    e.mouse_x = static_cast<std::int16_t>(lparam & 0xFFFF);
    e.mouse_y = static_cast<std::int16_t>((lparam >> 16) & 0xFFFF);
}

std::int32_t main_window_proc(Interpreter& in, std::uint16_t window, std::uint16_t message,
    std::uint16_t wparam, std::int32_t lparam)
{
    UiState& u = ui(in);
    EventState& e = u.events;
    WindowManager& w = user_of(in);
    // Taken from the message itself, so the handle is already known while wm::create is handled,
    // before CreateWindow has returned it.
    u.main_window = window;
    in.main_window = window;
    switch (message) {
    case wm::create: on_create(in); return 0;
    case wm::paint: on_paint(in, window); return 0;
    case wm::destroy: on_destroy(in); return 0;
    // Used as an occasion to measure the cells again; no size limits are filled in.
    case wm::getminmaxinfo: measure_cells(in); return 0;
    case wm::move: return 0;
    // A change of size is reported to the program as the pseudo character 4.
    case wm::size: RecordCharacter(in, 4); return 0;
    case wm::setfocus:
        e.focus_window = w.GetFocus();
        e.console_focus = true;
        return 0;
    case wm::killfocus: e.console_focus = false; return 0;
    case wm::keydown:
        // Ctrl+Break arrives as this key code and ends the program from whatever statement is
        // pumping messages.
        if (wparam == vk::cancel)
            EndImmediately(in);
        e.last_key = static_cast<std::uint8_t>(wparam);
        return 0;
    case wm::char_: RecordCharacter(in, static_cast<std::uint8_t>(wparam)); return 0;
    case wm::command:
        // For a control the low half of lparam is its window handle; for a menu item lparam is 0,
        // so no window is named.
        e.focus_window = static_cast<std::uint16_t>(lparam & 0xFFFF);
        if (lparam == 0) {
            e.mouse_x = e.mouse_y = 0;
            // A menu choice wipes the mouse state, so a click made before it is not read as a
            // second event.
            e.left_button = e.right_button = false;
            in.last_command = wparam == default_menu_item ? 255 : static_cast<std::int16_t>(wparam);
        } else {
            // The sign tells the sources apart: menu item 7 gives 7, control 7 gives -7.
            in.last_command = static_cast<std::int16_t>(-static_cast<std::int16_t>(wparam));
        }
        return 0;
    case wm::hscroll:
    case wm::vscroll:
        e.focus_window = w.GetFocus();
        HandleScrollBarControl(in, wparam, lparam);
        RecordCharacter(in, 255);
        return 0;
    case wm::mousemove: set_mouse(e, lparam); return 0;
    case wm::lbuttondown:
    case wm::rbuttondown:
    case wm::lbuttonup:
    case wm::rbuttonup:
        set_mouse(e, lparam);
        // A press clears the other button's flag, so the newest press is the one reported. A
        // release clears its own flag and leaves the other.
        if (message == wm::lbuttondown) {
            e.left_button = true;
            e.right_button = false;
        } else if (message == wm::rbuttondown) {
            e.right_button = true;
            e.left_button = false;
        } else if (message == wm::lbuttonup) {
            e.left_button = false;
        } else {
            e.right_button = false;
        }
        // A click on the window's own area takes the focus back from a control.
        w.SetFocus(window);
        e.focus_window = window;
        return 0;
    case wm::parentnotify:
        if (wparam == wm::lbuttondown || wparam == wm::rbuttondown) {
            // A click on a child does not reach this window as a button message, so it is noted
            // here. Other notifications refresh focus_window alone.
            e.left_child_click = wparam == wm::lbuttondown;
            e.right_child_click = wparam == wm::rbuttondown;
            set_mouse(e, lparam);
        }
        e.focus_window = w.GetFocus();
        return 0;
    case wm::dde_ack:
        // During an initiate any server may answer; afterwards only the partner's
        // acknowledgements count. The pseudo character ends the waits but is no typed key:
        // it stays out of the console's key buffer.
        if (e.dde_broadcast || (wparam != 0 && wparam == e.dde_partner)) {
            // While broadcasting, each answer replaces the one before, so the last server to
            // answer is the partner. Outside a broadcast this stores the same handle again.
            e.dde_partner = wparam;
            e.last_character = 255;
        }
        return 0;
    default:
        return w.DefWindowProc(window, message, wparam, lparam);
    }
}

} // namespace

WindowManager& user_of(Interpreter& in) { return in.platform.user(); }
Gdi& gdi_of(Interpreter& in) { return in.platform.gdi(); }

int stock_font_of_console_font(int font)
{
    static constexpr int table[4] = {stock::ansi_fixed_font, stock::oem_fixed_font,
        stock::system_fixed_font, stock::system_fixed_font};
    // The mask keeps the index inside the table for any number: 4 gives entry 0, 6 gives entry 2
    // and -1 gives entry 3.
    return table[font & 3];
}

void RegisterRuntimeClasses(Interpreter& in)
{
    UiState& u = ui(in);
    if (u.classes_registered)
        return;
    u.classes_registered = true;
    WindowManager& w = user_of(in);
    WindowClass c;
    c.name = "FENSTER";
    c.style = 0x2023;
    // The class procedure keeps this pointer, so the interpreter must outlive every window of the
    // class.
    Interpreter* interpreter = &in;
    c.proc = [interpreter](std::uint16_t h, std::uint16_t m, std::uint16_t wp, std::int32_t lp) {
        return main_window_proc(*interpreter, h, m, wp, lp);
    };
    c.cursor = w.LoadCursor(32512);
    // Fixes the background as set at registration. EnsureMainWindow sets it again, since the
    // option may change between the two.
    c.background = gdi_of(in).GetStockObject(u.hollow_background ? stock::null_brush : stock::white_brush);
    w.RegisterClass(c);
    RegisterScriptDialogClass(in);
}

// Creates the main window on first need and does nothing while it exists, so statements can call
// it freely. The order matters: screen size and capacity, class, window, DCs, shadow, then the
// first painting.
void EnsureMainWindow(Interpreter& in)
{
    UiState& u = ui(in);
    if (u.window_created)
        return;
    WindowManager& w = user_of(in);
    Gdi& g = gdi_of(in);
    std::uint16_t ic = g.CreateIC("DISPLAY");
    u.screen_width = g.GetDeviceCaps(ic, caps::horzres);
    u.screen_height = g.GetDeviceCaps(ic, caps::vertres);
    g.DeleteDC(ic);
    // These must stand before CreateWindow, because on_create sizes the console buffer from them.
    u.console.capacity_columns = u.screen_width / 8;
    u.console.capacity_rows = u.screen_height / 15;
    std::uint16_t menu = 0;
    if (!u.no_menu) {
        // The program's menu "LEER": one item "©".
        menu = w.CreateMenu();
        w.AppendMenu(menu, mf::string, default_menu_item, "\xA9");
    }
    RegisterRuntimeClasses(in);
    if (const WindowClass* c = w.find_class("FENSTER"))
        const_cast<WindowClass*>(c)->background =
            g.GetStockObject(u.hollow_background ? stock::null_brush : stock::white_brush);
    std::uint16_t window = w.CreateWindow("FENSTER", u.title, u.style | 0x2000, 0, 0,
        u.screen_width, u.screen_height, 0, menu);
    // No window took over the menu, so it has to be destroyed here.
    if (!window) {
        if (menu)
            w.DestroyMenu(menu);
        return;
    }
    u.main_window = window;
    in.main_window = window;
    u.main_menu = menu;
    int width = u.window_width;
    int height = u.window_height;
    if (!u.window_size_set) {
        // The default size is the client area's: the frame, caption and menu bar come on
        // top, so the console's last rows are not hidden under the frame.
        w.SetWindowPos(window, 0, u.window_x, u.window_y, width, height, swp::nozorder);
        // Measured after the first SetWindowPos, so the frame is that of the wanted size. If 640 x
        // 400 leaves a client area of 632 x 354, the window becomes 648 x 446.
        Rect outer, client;
        w.GetWindowRect(window, outer);
        w.GetClientRect(window, client);
        width += outer.width() - client.width();
        height += outer.height() - client.height();
    }
    w.SetWindowPos(window, 0, u.window_x, u.window_y, width, height, swp::nozorder);
    w.ShowWindow(window, sw::shownormal);
    // The DC is kept for drawing between paint messages, not released after each use; on_destroy
    // clears the slot.
    u.window_dc = w.GetDC(window);
    g.SetStretchBltMode(u.window_dc, 3);
    u.shadow_dc = g.CreateCompatibleDC(u.window_dc);
    g.SetStretchBltMode(u.shadow_dc, 3);
    // Made to match the window's DC, not the shadow's: a new memory DC holds a monochrome bitmap,
    // and a bitmap compatible with it would have no colours.
    u.shadow_bitmap = g.CreateCompatibleBitmap(u.window_dc, u.screen_width, u.screen_height);
    u.shadow_old_bitmap = g.SelectObject(u.shadow_dc, u.shadow_bitmap);
    // The shadow starts as a copy of what the window shows.
    g.BitBlt(u.shadow_dc, 0, 0, u.screen_width, u.screen_height, u.window_dc, 0, 0, rop::srccopy);
    if (!u.hollow_background) {
        // What lies outside the client area on the screen is not the window's: start white.
        Rect client;
        w.GetClientRect(window, client);
        Bitmap* shadow = g.bitmap_pixels(u.shadow_bitmap);
        if (shadow) {
            // What remains after the subtraction is the strips right of and below the client area.
            // With a 640 x 480 shadow and a 632 x 434 client they are 8 pixels wide and 46 high.
            Region outside(shadow->bounds());
            outside.subtract(client);
            for (const Rect& r : outside.rects())
                shadow->fill(r, 0xFFFFFF);
        }
    }
    // Set once both DCs and the shadow exist, since a flush draws on them. It holds a reference to
    // the interpreter until on_destroy removes it.
    w.before_drawing = [&in] { FlushConsole(in); };
    w.InvalidateRect(window, nullptr, true);
    // Sends wm::paint at once, and on_paint then copies the shadow, which must be complete by now.
    w.UpdateWindow(window);
    w.SetFocus(window);
}

void RepaintMainWindow(Interpreter& in)
{
    UiState& u = ui(in);
    if (!u.main_window)
        return;
    // No erasing: on_paint covers the area from the shadow, and clearing it first would flicker.
    user_of(in).InvalidateRect(u.main_window, nullptr, false);
    user_of(in).UpdateWindow(u.main_window);
}

} // namespace zorv
