// The text console of the main window: a grid of cells drawn on the window DC and the shadow
// DC alike, with line handling, scrolling and keyboard line input.

#include "platform/gdi/gdi.h"
#include "platform/host/backend.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <optional>

namespace zorv {

namespace {

// The 16 console colours as colour references.
constexpr Colour console_colours[16] = {
    0x000000, 0x880000, 0x008800, 0x880088, 0x000088, 0x888800, 0x008888, 0xCCCCCC,
    0x444444, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF,
};

// The console as the buffer can hold it: a size beyond the capacity or below zero is cut.
int usable_columns(const ConsoleState& c) { return std::clamp(c.columns, 0, c.capacity_columns); }
int usable_rows(const ConsoleState& c) { return std::clamp(c.rows, 0, c.capacity_rows); }

std::uint8_t* cell(ConsoleState& c, int column, int row)
{
    const int rows = usable_rows(c);
    const int columns = usable_columns(c);
    if (rows <= 0 || columns <= 0 || column < 0 || column >= columns || row < 0 || row >= rows
        || c.buffer.empty())
        return nullptr;
    const int buffer_row = (row + c.first_line) % rows;
    const std::size_t at = static_cast<std::size_t>(column) + static_cast<std::size_t>(buffer_row) * columns;
    return at < c.buffer.size() ? &c.buffer[at] : nullptr;
}

// What a line end scrolls: the client area and the console's cells below or beside it, so
// that text written on rows the client area does not show comes into view as it moves up.
Rect scroll_area(Interpreter& in, UiState& u)
{
    const ConsoleState& c = u.console;
    Rect client;
    user_of(in).GetClientRect(u.main_window, client);
    return client.unite({0, 0, usable_columns(c) * c.cell_width, usable_rows(c) * c.cell_height});
}

bool held_back_drawing(const ConsoleState& c) { return c.deferred_scrolls > 0 || !c.deferred_text.empty(); }

// Forgets held-back text that would not show: scrolled out of the area for good, or covered
// by later text. Console text is drawn cell by cell with its background, so a text whose
// cells later text of the console's full cell height covers (where both end up after the
// scrolls, both inside the area) leaves no pixel of its own.
void forget_hidden_text(ConsoleState& c)
{
    std::erase_if(c.deferred_text, [&](const DeferredText& t) {
        return t.bottom <= (c.deferred_scrolls - t.scrolls_before) * c.cell_height;
    });
    const Rect& area = c.deferred_area;
    const int cw = c.cell_width;
    const int ch = c.cell_height;
    if (cw <= 0 || ch <= 0 || area.left != 0 || area.top != 0)
        return;
    const int columns = area.right / cw;
    const int rows = area.bottom / ch;
    if (columns <= 0 || rows <= 0)
        return;
    std::vector<std::uint8_t> covered(static_cast<std::size_t>(columns) * rows, 0);
    std::vector<bool> hidden(c.deferred_text.size(), false);
    for (std::size_t i = c.deferred_text.size(); i-- > 0;) {
        const DeferredText& t = c.deferred_text[i];
        const int y = t.y - (c.deferred_scrolls - t.scrolls_before) * ch;
        if (y < 0 || y % ch != 0 || t.x < 0 || t.x % cw != 0 || (t.right - t.x) % cw != 0
            || t.bottom - t.y > ch || t.bottom > area.bottom || t.right > columns * cw || y / ch >= rows)
            continue;
        std::uint8_t* row = covered.data() + static_cast<std::size_t>(y / ch) * columns;
        const int first = t.x / cw;
        const int last = t.right / cw;
        hidden[i] = std::all_of(row + first, row + last, [](std::uint8_t v) { return v != 0; });
        if (t.bottom - t.y == ch)
            std::fill(row + first, row + last, 1);
    }
    std::size_t i = 0;
    std::erase_if(c.deferred_text, [&](const DeferredText&) { return hidden[i++]; });
}

// Holds text back: what lies outside the area the scrolls move is drawn on the shadow now (it
// does not scroll, and the window shows only its client area, which lies inside), the rest is
// kept for FlushConsole. `font_index`: the stock font the DCs hold.
void hold_back(Interpreter& in, UiState& u, int x, int y, std::string_view s, int font_index)
{
    ConsoleState& c = u.console;
    Gdi& g = gdi_of(in);
    DeviceContext* shadow = g.dc_of(u.shadow_dc);
    if (!shadow)
        return;
    if (!held_back_drawing(c)) {
        c.deferred_area = scroll_area(in, u);
        c.deferred_window_dc = u.window_dc;
        c.deferred_shadow_dc = u.shadow_dc;
        c.deferred_background = u.background_pixel;
    }
    const DcState& state = shadow->state;
    const std::uint16_t font_object = g.GetStockObject(font_index);
    const TextMetrics& font = g.stock_font_metrics(font_index);
    const Rect area{x, y, x + font.ave_char_width * static_cast<int>(s.size()), y + font.height};
    const Rect inside = area.intersect(c.deferred_area);
    if (inside != area) {
        c.holding_back = true;
        const std::optional<Region> clip = shadow->state.clip;
        g.ExcludeClipRect(u.shadow_dc, c.deferred_area);
        const std::uint16_t old_font = g.SelectObject(u.shadow_dc, font_object);
        g.TextOut(u.shadow_dc, x, y, s);
        if (DeviceContext* d = g.dc_of(u.shadow_dc)) {
            d->state.clip = clip;
            d->state.font = old_font;
        }
        c.holding_back = false;
    }
    if (inside.empty())
        return;
    // Text that goes on where the last one ended, in its colours and font, is drawn as one.
    if (!c.deferred_text.empty()) {
        DeferredText& last = c.deferred_text.back();
        if (last.right == x && last.y == y && last.bottom == area.bottom && last.font == font_object
            && last.text_colour == state.text_colour && last.bk_colour == state.bk_colour
            && last.scrolls_before == c.deferred_scrolls) {
            last.text += s;
            last.right = area.right;
            return;
        }
    }
    c.deferred_text.push_back({x, y, area.bottom, area.right, std::string(s), state.text_colour,
        state.bk_colour, font_object, c.deferred_scrolls});
    const std::size_t most = static_cast<std::size_t>(4 * usable_rows(c) + 64);
    if (c.deferred_text.size() > most) {
        forget_hidden_text(c);
        if (c.deferred_text.size() > most)
            FlushConsole(in);
    }
}

// While a print job is open the DC slots hold the printer's DC: text goes there at once, as
// held-back scrolls have it.
bool drawing_held_back(const UiState& u)
{
    return u.console.deferred_scrolls > 0 || (u.console.defer_scrolls && !u.print_mode);
}

// The console's colours and font on the window DC and the shadow DC while it writes. Text that
// is held back keeps its font with it, so the fonts are selected only for text drawn now (the
// fonts as they were come back at the end either way).
struct ConsoleDrawing {
    Interpreter& in;
    UiState& u;
    std::uint16_t old_window_font = 0;
    std::uint16_t old_shadow_font = 0;
    int font_index = 0; // the stock font of the text
    bool selected = false;

    explicit ConsoleDrawing(Interpreter& i, int font)
        : in(i)
        , u(ui(i))
        , font_index(stock_font_of_console_font(font))
    {
        Gdi& g = gdi_of(in);
        const Colour fg = console_colours[u.console.attribute & 15];
        const Colour bg = console_colours[u.console.attribute >> 4];
        bool fonts = true;
        for (std::uint16_t dc : {u.window_dc, u.shadow_dc})
            if (DeviceContext* d = g.dc_of(dc)) {
                d->state.text_colour = fg;
                d->state.bk_colour = bg;
                d->state.bk_mode = opaque_mode;
                fonts = fonts && d->state.font != 0;
            }
        if (!fonts || !drawing_held_back(u))
            select_now();
    }
    void select_now()
    {
        if (selected)
            return;
        Gdi& g = gdi_of(in);
        const std::uint16_t f = g.GetStockObject(font_index);
        old_window_font = g.SelectObject(u.window_dc, f);
        old_shadow_font = g.SelectObject(u.shadow_dc, f);
        selected = true;
    }
    void select(int font)
    {
        font_index = stock_font_of_console_font(font);
        if (!selected)
            return;
        Gdi& g = gdi_of(in);
        const std::uint16_t f = g.GetStockObject(font_index);
        g.SelectObject(u.window_dc, f);
        g.SelectObject(u.shadow_dc, f);
    }
    void text(int x, int y, std::string_view s)
    {
        if (drawing_held_back(u)) {
            hold_back(in, u, x, y, s, font_index);
            return;
        }
        select_now();
        gdi_of(in).TextOut(u.window_dc, x, y, s);
        gdi_of(in).TextOut(u.shadow_dc, x, y, s);
    }
    ~ConsoleDrawing()
    {
        if (!selected)
            return;
        if (old_window_font)
            gdi_of(in).SelectObject(u.window_dc, old_window_font);
        if (old_shadow_font)
            gdi_of(in).SelectObject(u.shadow_dc, old_shadow_font);
    }
};

} // namespace

TerminalView* console_terminal(Interpreter& in)
{
    UiState& u = ui(in);
    if (!u.terminal || !u.window_created)
        return nullptr;
    if (!u.terminal->begun())
        u.terminal->begin(usable_rows(u.console), usable_columns(u.console));
    return u.terminal.get();
}

namespace {

// `drawing`: made on the first span of a write, kept for the others (each sets the same DC
// state, and the last restores the fonts).
void show_span(Interpreter& in, UiState& u, int left, int right, std::optional<ConsoleDrawing>& drawing)
{
    ConsoleState& c = u.console;
    if (left >= right)
        return;
    const int columns = usable_columns(c);
    right = std::min(right, columns);
    if (left >= right || !cell(c, left, c.cursor_row))
        return;
    if (!drawing)
        drawing.emplace(in, c.font);
    ConsoleDrawing& d = *drawing;
    const int x = left * c.cell_width;
    const int y = c.cursor_row * c.cell_height;
    if (c.font != c.tallest_font) {
        d.select(c.tallest_font);
        d.text(x, y, std::string(static_cast<std::size_t>(right - left), ' '));
        d.select(c.font);
    }
    const std::string_view chars(reinterpret_cast<const char*>(cell(c, left, c.cursor_row)),
        static_cast<std::size_t>(right - left));
    d.text(x, y, chars);
    if (TerminalView* t = u.terminal ? console_terminal(in) : nullptr)
        t->span(c.cursor_row, left, chars, c.attribute, c.font == 1);
}

// Scrolls up by `lines` cells: the shadow over `area`, whose uncovered strip gets
// `background`, and the window's client area, whose uncovered strip is repainted from the
// shadow. So a repaint shows what the window showed.
void scroll_surfaces(Interpreter& in, int lines, const Rect& area, std::uint32_t background)
{
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    WindowManager& w = user_of(in);
    const int distance = lines * c.cell_height;
    if (Bitmap* shadow = gdi_of(in).bitmap_pixels(u.shadow_bitmap)) {
        shadow->scroll(area, 0, -distance);
        shadow->fill({area.left, std::max(area.bottom - distance, area.top), area.right, area.bottom},
            background);
    }
    w.ScrollWindow(u.main_window, 0, -distance, nullptr);
    w.UpdateWindow(u.main_window);
}

void scroll_up(Interpreter& in, UiState& u)
{
    ConsoleState& c = u.console;
    const int rows = usable_rows(c);
    const int columns = usable_columns(c);
    if (rows <= 0)
        return;
    c.first_line = (c.first_line + 1) % rows;
    if (std::uint8_t* bottom = cell(c, 0, rows - 1))
        std::fill(bottom, bottom + columns, ' ');
    if (TerminalView* t = u.terminal ? console_terminal(in) : nullptr)
        t->scroll(TerminalView::nearest_colour(u.background_pixel));
    const Rect area = scroll_area(in, u);
    if (!c.defer_scrolls) {
        scroll_surfaces(in, 1, area, u.background_pixel);
        return;
    }
    if (held_back_drawing(c) && (area != c.deferred_area || u.background_pixel != c.deferred_background))
        FlushConsole(in);
    if (!held_back_drawing(c)) {
        c.deferred_area = area;
        c.deferred_window_dc = u.window_dc;
        c.deferred_shadow_dc = u.shadow_dc;
        c.deferred_background = u.background_pixel;
    }
    c.deferred_scrolls += 1;
    if (c.deferred_text.size() > static_cast<std::size_t>(4 * rows + 64))
        forget_hidden_text(c);
}

} // namespace

void ConsoleWrite(Interpreter& in, std::string_view characters)
{
    UiState& u = ui(in);
    if (!u.window_created)
        EnsureMainWindow(in);
    ConsoleState& c = u.console;
    if (u.options.stdio && !u.options.ansi && !u.stdio_echo_suppressed) {
        std::string out;
        for (char ch : characters)
            if (ch != '\r')
                out.push_back(ch);
        std::string utf8 = ansi_to_utf8(out);
        std::fwrite(utf8.data(), 1, utf8.size(), stdout);
        std::fflush(stdout);
    }
    if (!u.window_created)
        return;
    int left = c.cursor_column;
    int right = c.cursor_column;
    const int columns = usable_columns(c);
    const int rows = usable_rows(c);
    // The span is drawn once per row rather than after every character: nothing can look at
    // the surfaces in between, so the pixels come out the same.
    std::optional<ConsoleDrawing> drawing;
    // Line feed, carriage return, backspace and bell have their own meaning.
    const auto ordinary = [](char ch) {
        const auto code = static_cast<std::uint8_t>(ch);
        return code >= 14 || ((0x2580u >> code) & 1u) == 0;
    };
    const std::size_t n = characters.size();
    for (std::size_t i = 0; i < n;) {
        const auto code = static_cast<std::uint8_t>(characters[i]);
        if (code == 10) {
            show_span(in, u, left, right, drawing);
            left = right = 0;
            c.cursor_column = 0;
            c.cursor_row += 1;
            if (c.cursor_row >= rows) {
                c.cursor_row = std::max(rows - 1, 0);
                scroll_up(in, u);
            }
            ++i;
        } else if (code == 13) {
            ++i;
        } else if (code == 8) {
            if (c.cursor_column > 0) {
                c.cursor_column -= 1;
                if (std::uint8_t* p = cell(c, c.cursor_column, c.cursor_row))
                    *p = ' ';
                left = std::min(left, c.cursor_column);
            }
            ++i;
        } else if (code == 7) {
            in.platform.host().beep();
            ++i;
        } else {
            // A run of ordinary characters goes into the row's cells at once.
            std::size_t end = i + 1;
            while (end < n && ordinary(characters[end]))
                ++end;
            while (i < end) {
                std::uint8_t* p = cell(c, c.cursor_column, c.cursor_row);
                if (p) {
                    const std::size_t count = std::min(end - i, static_cast<std::size_t>(columns - c.cursor_column));
                    std::memcpy(p, characters.data() + i, count);
                    c.cursor_column += static_cast<int>(count);
                    right = std::max(right, c.cursor_column);
                    i += count;
                } else if (c.cursor_column >= columns && c.cursor_row + 1 < rows) {
                    ++i; // a character without a cell is dropped
                } else {
                    i = end; // past the last cell of the last row, the rest is dropped
                    break;
                }
                if (c.cursor_column >= columns && c.cursor_row + 1 < rows) {
                    show_span(in, u, left, right, drawing);
                    c.cursor_column = 0;
                    c.cursor_row += 1;
                    left = right = 0;
                }
            }
        }
    }
    show_span(in, u, left, right, drawing);
    c.cursor_column = std::clamp(c.cursor_column, 0, std::max(columns - 1, 0));
    c.cursor_row = std::clamp(c.cursor_row, 0, std::max(rows - 1, 0));
    if (TerminalView* t = u.terminal ? console_terminal(in) : nullptr) {
        t->cursor(c.cursor_row, c.cursor_column);
        t->flush();
    }
}

std::uint8_t ConsoleReadKey(Interpreter& in)
{
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    PumpMessages(in);
    if (c.key_buffer.empty()) {
        WindowManager& w = user_of(in);
        const bool caret = u.main_window && w.GetFocus() == u.main_window;
        if (caret) {
            w.CreateCaret(u.main_window, c.cell_width, 2);
            w.SetCaretPos(c.cursor_column * c.cell_width, c.cursor_row * c.cell_height + c.cell_ascent);
            w.ShowCaret(u.main_window);
        }
        while (c.key_buffer.empty()) {
            WaitForInput(in);
            PumpMessages(in);
        }
        if (caret && u.main_window && w.GetFocus() == u.main_window)
            w.DestroyCaret();
    }
    std::uint8_t code = c.key_buffer.front();
    c.key_buffer.erase(c.key_buffer.begin());
    return code;
}

std::string ConsoleReadLine(Interpreter& in, int capacity)
{
    // Reading from the console shows it: keys reach the key buffer only through the window.
    EnsureMainWindow(in);
    std::string line;
    for (;;) {
        std::uint8_t code = ConsoleReadKey(in);
        if (code == 13)
            break;
        if (code == 8) {
            if (!line.empty()) {
                line.pop_back();
                ConsoleWrite(in, "\b");
            }
        } else if (code >= 32) {
            if (static_cast<int>(line.size()) < capacity - 2) {
                line.push_back(static_cast<char>(code));
                ConsoleWrite(in, std::string_view(reinterpret_cast<const char*>(&code), 1));
            }
        }
    }
    ConsoleWrite(in, "\r");
    return line;
}

void FlushConsole(Interpreter& in)
{
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    if (!held_back_drawing(c) || c.holding_back)
        return;
    const int lines = c.deferred_scrolls;
    c.deferred_scrolls = 0;
    std::vector<DeferredText> held = std::move(c.deferred_text);
    c.deferred_text.clear();
    if (!u.window_created)
        return;
    if (lines > 0)
        scroll_surfaces(in, lines, c.deferred_area, c.deferred_background);
    Gdi& g = gdi_of(in);
    DeviceContext* window = g.dc_of(c.deferred_window_dc);
    DeviceContext* shadow = g.dc_of(c.deferred_shadow_dc);
    if (!window || !shadow)
        return;
    // Each text goes where the later scrolls moved it; what they moved past the top or in
    // from below the scrolled area is not drawn.
    const DcState window_state = window->state;
    const DcState shadow_state = shadow->state;
    const Rect& area = c.deferred_area;
    for (const DeferredText& t : held) {
        const int shift = (lines - t.scrolls_before) * c.cell_height;
        if (t.bottom <= shift)
            continue;
        for (std::uint16_t dc : {c.deferred_window_dc, c.deferred_shadow_dc}) {
            DeviceContext* d = g.dc_of(dc);
            d->state.text_colour = t.text_colour;
            d->state.bk_colour = t.bk_colour;
            d->state.bk_mode = opaque_mode;
            d->state.font = t.font;
            d->state.clip = Region(Rect{area.left, area.top, area.right, area.bottom - shift});
            g.TextOut(dc, t.x, t.y - shift, t.text);
        }
    }
    g.dc_of(c.deferred_window_dc)->state = window_state;
    g.dc_of(c.deferred_shadow_dc)->state = shadow_state;
}

void ForgetHeldBackConsoleDrawing(Interpreter& in)
{
    ConsoleState& c = ui(in).console;
    c.deferred_scrolls = 0;
    c.deferred_text.clear();
    // Nor the window frames the window manager holds back.
    user_of(in).forget_held_frames();
}

void ClearConsole(Interpreter& in)
{
    EnsureMainWindow(in);
    ConsoleState& c = ui(in).console;
    std::fill(c.buffer.begin(), c.buffer.end(), ' ');
    c.cursor_column = 0;
    c.cursor_row = 0;
}

void SetConsoleCursor(Interpreter& in, int column, int row)
{
    ConsoleState& c = ui(in).console;
    // Before the main window exists there is no buffer yet: the console size alone limits
    // the cursor, and the window's creation keeps it.
    const bool buffered = c.capacity_columns > 0 && c.capacity_rows > 0;
    const int columns = buffered ? usable_columns(c) : c.columns;
    const int rows = buffered ? usable_rows(c) : c.rows;
    c.cursor_column = std::clamp(column - 1, 0, std::max(columns - 1, 0));
    c.cursor_row = std::clamp(row - 1, 0, std::max(rows - 1, 0));
}

void DrawCellText(Interpreter& in, int column, int row, std::string_view text, int count, int font)
{
    EnsureMainWindow(in);
    UiState& u = ui(in);
    ConsoleState& c = u.console;
    if (count <= 0 || !u.window_created)
        return;
    std::string s(text.substr(0, static_cast<std::size_t>(count)));
    s.resize(static_cast<std::size_t>(count), ' ');
    const int col = std::clamp(column - 1, 0, std::max(usable_columns(c) - 1, 0));
    const int r = std::clamp(row - 1, 0, std::max(usable_rows(c) - 1, 0));
    const std::uint8_t saved = c.font;
    c.font = static_cast<std::uint8_t>(font & 3);
    {
        ConsoleDrawing d(in, c.font);
        d.text(col * c.cell_width, r * c.cell_height, s);
        d.text(col * c.cell_width, r * c.cell_height + 1, s);
    }
    if (TerminalView* t = console_terminal(in)) {
        t->span(r, col, s, c.attribute, c.font == 1);
        t->cursor(c.cursor_row, c.cursor_column);
        t->flush();
    }
    c.font = saved;
}

std::vector<std::string> console_rows(Interpreter& in)
{
    UiState& u = ui(in);
    if (u.console_snapshot && !u.window_created)
        return *u.console_snapshot;
    ConsoleState& c = u.console;
    std::vector<std::string> rows;
    if (!u.window_created)
        return rows;
    for (int r = 0; r < usable_rows(c); ++r) {
        const std::uint8_t* p = cell(c, 0, r);
        std::string row(reinterpret_cast<const char*>(p), static_cast<std::size_t>(usable_columns(c)));
        while (!row.empty() && row.back() == ' ')
            row.pop_back();
        rows.push_back(row);
    }
    return rows;
}

} // namespace zorv
