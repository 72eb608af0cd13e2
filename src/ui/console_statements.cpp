// The console statements: PRINT, INPUT, CLS, REPAINT, COLOR, FONT, TBOX, CURSORPOS, DECIMALS,
// TEXTWIDTH, NUMWIDTH, and END.

#include "core/errors.h"
#include "data/file_handles.h"
#include "platform/gdi/gdi.h"
#include "platform/host/backend.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/drawing.h"
#include "ui/ui_handlers.h"
#include "values/conversions.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// Carries out the console statements: each handler marks the statement handled, scans its
// arguments into the interpreter's registers and acts on what it finds there. Each scan reuses
// those registers, so a value needed later is copied out before the next scan. PRINT passes every
// item through write_item and an Output, and the two item functions exported for other callers
// take that same path, so their text agrees. INPUT finds its variable first, then reads a line and
// converts it. COLOR, FONT and the width and decimals statements only change settings that later
// output reads.
constexpr Colour console_colours[16] = {
    0x000000, 0x880000, 0x008800, 0x880088, 0x000088, 0x888800, 0x008888, 0xCCCCCC,
    0x444444, 0xFF0000, 0x00FF00, 0xFF00FF, 0x0000FF, 0xFFFF00, 0x00FFFF, 0xFFFFFF,
};

// Console statements are refused while a print job is open.
bool refused_in_print_mode(Interpreter& in, std::string_view statement)
{
    if (!ui(in).print_mode)
        return false;
    // Reporting happens here, so a caller that gets true has only to return. PRINT and INPUT ask
    // only when no file handle is given, which keeps file access possible during a print job.
    ReportError(in, 221, statement);
    return true;
}

// Where PRINT writes: the console (the standard output channel, after each write of which
// the pump runs) or a file handle's text channel.
// A headless run whose host is no window brings no input of its own: with nothing queued or
// held back the pump would only look for an interrupt.
bool pump_only_looks_for_interrupts(Interpreter& in)
{
    WindowManager& w = user_of(in);
    return in.platform.options().headless && !in.platform.host().interactive() && !w.input_held() &&
        w.queue_empty();
}

// The destination is chosen in a fixed order: collected text first, then a file handle, then the
// console. The string is borrowed, so it must outlive the Output.
struct Output {
    Interpreter& in;
    int file = 0; // 0: the console
    std::string* collected = nullptr; // the console's text gathered for one write

    void write(std::string_view text)
    {
        // Gathered text returns before the pump and the interrupt check; both belong only to real
        // console writes.
        if (collected) {
            collected->append(text);
            return;
        }
        if (file) {
            WriteTextChannel(in, file, text);
            return;
        }
        ConsoleWrite(in, text);
        // One of the two runs after each console write, so a long PRINT can still be interrupted,
        // and queued messages are handled between its items.
        if (pump_only_looks_for_interrupts(in))
            EndIfInterrupted(in);
        else
            PumpMessages(in);
    }
};

void write_item(Output& out)
{
    Interpreter& in = out.in;
    Registers& r = in.reg;
    switch (r.kind) {
    case ValueKind::text: {
        Text t = r.text;
        const int width = ui(in).console.text_width;
        // Text is right-aligned: with a width of 5, "ab" becomes three blanks and "ab", while
        // "abcdef" is written whole. The size is compared as a signed int because the width may be
        // negative; as an unsigned value, -1 would ask for an enormous padding.
        if (static_cast<int>(t.size()) < width) {
            std::string padded(static_cast<std::size_t>(width) - t.size(), ' ');
            padded += t.view();
            out.write(padded);
        } else {
            out.write(t.view());
        }
        break;
    }
    // Kind 2 prints the integer register: a long read through an integer slot shows its
    // low 16 bits, as the integer it now is.
    case ValueKind::integer: out.write(LongToText(r.integer, in.width).view()); break;
    case ValueKind::long_int: out.write(LongToText(r.long_int, in.width).view()); break;
    // Only this kind uses the DECIMALS setting; the numeric width applies to all three number
    // kinds.
    case ValueKind::floating: out.write(FloatToText(r.floating, in.decimals, in.width).view()); break;
    case ValueKind::none: break;
    }
}

// One item of a PRINT list from the registers, and what its separator adds: a blank after ",",
// the line end after the last item.
void print_item(Output& out)
{
    write_item(out);
    // Any separator other than these two adds nothing, so the next item follows directly. An item
    // without a value still gets its separator's output.
    const char separator = out.in.reg.last_separator;
    if (separator == ',')
        out.write(" ");
    else if (separator == ' ')
        out.write("\r\n");
}

// Stores a line read by INPUT in the variable and as the last INPUT value of its type.
struct InputTarget {
    // At most one pointer is set, and it points at the variable's own value in the store, so
    // assigning through it changes the variable.
    std::int16_t* integer = nullptr;
    std::int32_t* long_value = nullptr;
    double* float_value = nullptr;
    Text* text = nullptr;

    bool found() const { return integer || long_value || float_value || text; }
};

InputTarget find_input_target(Interpreter& in, const Text& name)
{
    VariableStore& v = in.variables;
    // The last character of the name selects the store: "N%" is looked up among the integers only.
    // An empty name yields type 0, which matches no store, so the target counts as not found.
    const std::uint8_t type = name.empty() ? 0 : name.back();
    InputTarget t;
    t.integer = type == '%' ? v.integers.find(name.view()) : nullptr;
    t.long_value = type == '&' ? v.longs.find(name.view()) : nullptr;
    t.float_value = type == '!' ? v.floats.find(name.view()) : nullptr;
    t.text = type == '$' ? v.texts.find(name.view()) : nullptr;
    return t;
}

void assign_input(Interpreter& in, const InputTarget& t, std::string_view line)
{
    UiState& u = ui(in);
    // Parsed for every type but used only by the two integer ones. A line that is no number stores
    // 0.
    const auto number = parse_long(line);
    if (t.text) {
        *t.text = Text(line);
        u.input_text = *t.text;
    } else if (t.integer) {
        *t.integer = static_cast<std::int16_t>(number ? *number : 0);
        // The variable keeps the low 16 bits, so an input of 70000 is stored as 4464, and the
        // remembered value is that shortened one.
        u.input_integer = *t.integer;
    } else if (t.long_value) {
        *t.long_value = number ? *number : 0;
        u.input_long = *t.long_value;
    } else if (t.float_value) {
        auto f = parse_float(line);
        *t.float_value = f ? *f : 0.0;
        u.input_float = *t.float_value;
    }
}

} // namespace

void st_print(Interpreter& in)
{
    in.handled = true;
    Output out{in};
    if (!in.args.empty() && in.args.front() == '#') {
        // A result of 0 ends the statement, since 0 in Output means the console and the list would
        // otherwise appear there.
        out.file = ScanFileHandle(in, ',');
        if (!out.file)
            return;
        in.args = TrimBlanks(in.args.view());
    } else if (refused_in_print_mode(in, "PRINT")) {
        return;
    }
    // PRINT without a list writes just a line end, to the console or to the file.
    if (in.args.empty()) {
        out.write("\r\n");
        return;
    }
    // Cleared first, so that a flag left by an earlier statement cannot end this list; the loop
    // relies on the scan to raise it at the last item.
    in.reg.end_of_list = false;
    for (;;) {
        ScanArgument(in, sep_list, kind_any);
        // Read before the item is written, because writing to the console may run the message
        // pump.
        const bool done = in.reg.end_of_list;
        print_item(out);
        if (done)
            break;
    }
}

void PrintItemToConsole(Interpreter& in)
{
    Output out{in};
    print_item(out);
}

bool ConsoleWritesAtOnce(Interpreter& in)
{
    // The same test as in Output::write, so gathering the text skips no pumping that separate
    // writes would have done.
    return !ui(in).terminal && pump_only_looks_for_interrupts(in);
}

void CollectPrintItem(Interpreter& in, std::string& text)
{
    // Appends to what the string already holds, so a caller can gather several items and write
    // them once.
    Output out{in, 0, &text};
    print_item(out);
}

void st_input(Interpreter& in)
{
    in.handled = true;
    int file = 0;
    if (!in.args.empty() && in.args.front() == '#') {
        file = ScanFileHandle(in, ',');
        if (!file)
            return;
        in.args = TrimBlanks(in.args.view());
    } else if (refused_in_print_mode(in, "INPUT")) {
        return;
    }
    // Names are looked up in upper case, and only the first 32 characters count; the rest of the
    // statement is dropped.
    Text name = UpperText(in.args.view().substr(0, 32));
    in.args.clear();
    const InputTarget target = find_input_target(in, name);
    // Checked before reading, so an unknown variable neither waits for the keyboard nor uses up a
    // line of the file. The pointers found here stay in use across the read.
    if (!target.found()) {
        ReportError(in, 215, name.view());
        return;
    }
    if (file) {
        // At the end of the file (or on a failed channel) the line is empty.
        const std::optional<Text> line = ReadTextLine(in, file);
        assign_input(in, target, line ? line->view() : std::string_view());
        return;
    }
    // What is typed is already on the terminal: the echo is not copied to standard output.
    UiState& u = ui(in);
    // Stays set over both the read and the line end after it, as both belong to the echo.
    u.stdio_echo_suppressed = true;
    std::string line = ConsoleReadLine(in);
    ConsoleWrite(in, "\r\n");
    u.stdio_echo_suppressed = false;
    assign_input(in, target, line);
    PumpMessages(in);
}

void st_cls(Interpreter& in)
{
    in.handled = true;
    if (refused_in_print_mode(in, "CLS"))
        return;
    const bool with_colour = !in.args.empty();
    // The default matches the white stock brush selected below, so the background pixel and the
    // brush agree when no colour is given.
    Colour colour = 0xFFFFFF;
    if (with_colour) {
        ScanArgument(in, sep_rest, kind_any);
        colour = ColourValue(in.reg.long_int, in.true_colour);
    }
    ClearConsole(in);
    UiState& u = ui(in);
    Gdi& g = gdi_of(in);
    if (with_colour) {
        // A new script brush of the colour.
        ReplaceScriptBrush(in, brush_style::solid, colour, 0);
    } else {
        const std::uint16_t brush = g.GetStockObject(stock::white_brush);
        g.SelectObject(u.window_dc, brush);
        g.SelectObject(u.shadow_dc, brush);
    }
    // The terminal picture is cleared to the colour nearest this pixel, so it has to be set first.
    u.background_pixel = pixel_of(colour);
    if (TerminalView* t = console_terminal(in)) {
        t->clear(TerminalView::nearest_colour(u.background_pixel));
        t->flush();
    }
    // PATCOPY fills with the brush selected above. The shadow bitmap is filled too, since a later
    // repaint from it would otherwise bring the old picture back.
    g.PatBlt(u.window_dc, 0, 0, u.screen_width, u.screen_height, rop::patcopy);
    g.PatBlt(u.shadow_dc, 0, 0, u.screen_width, u.screen_height, rop::patcopy);
    user_of(in).InvalidateRect(u.main_window, nullptr, false);
    // Paints at once instead of leaving it to the next paint message.
    user_of(in).UpdateWindow(u.main_window);
}

void st_repaint(Interpreter& in)
{
    in.handled = true;
    if (refused_in_print_mode(in, "REPAINT"))
        return;
    // Unlike CLS, this only marks the window; the painting follows with a later paint message.
    user_of(in).InvalidateRect(ui(in).main_window, nullptr, false);
}

void st_color(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    // Only the low four bits count, which keeps the index inside the 16-entry table: 17 selects
    // colour 1.
    const int foreground = in.reg.integer & 15;
    if (refused_in_print_mode(in, "COLOR"))
        return;
    ScanArgument(in, sep_rest, kind_number);
    const int background = in.reg.integer & 15;
    UiState& u = ui(in);
    Gdi& g = gdi_of(in);
    // Both DCs get the same colours, so the window and its shadow stay alike. Opaque mode is what
    // makes the background colour show behind characters.
    for (std::uint16_t dc : {u.window_dc, u.shadow_dc}) {
        g.SetTextColor(dc, console_colours[foreground]);
        g.SetBkMode(dc, opaque_mode);
        g.SetBkColor(dc, console_colours[background]);
    }
    // Background in the high four bits, foreground in the low: foreground 7 on background 1 gives
    // 0x17.
    u.console.attribute = static_cast<std::uint8_t>((background << 4) | foreground);
}

void st_font(Interpreter& in)
{
    in.handled = true;
    if (refused_in_print_mode(in, "FONT"))
        return;
    ScanArgument(in, sep_rest, kind_number);
    // Numbers from 4 up leave the font as it is.
    if (in.reg.integer < 4)
        ui(in).console.font = static_cast<std::uint8_t>(in.reg.integer & 3);
}

void st_tbox(Interpreter& in)
{
    in.handled = true;
    if (refused_in_print_mode(in, "TBOX"))
        return;
    ScanArgument(in, ',', kind_number);
    const int row1 = in.reg.integer;
    ScanArgument(in, '-', kind_number);
    const int column1 = in.reg.integer;
    ScanArgument(in, ',', kind_number);
    const int row2 = in.reg.integer;
    ScanArgument(in, ';', kind_number);
    const int column2 = in.reg.integer;
    ScanArgument(in, sep_rest, kind_number);
    const int kind = in.reg.integer;
    const ConsoleState& c = ui(in).console;
    // Checked before anything is drawn, so a refused box leaves the screen and the cursor
    // untouched.
    if (column2 > c.columns || row2 > c.rows || row1 < 0 || column1 < 0) {
        ReportError(in, 222, "");
        return;
    }
    struct Shape {
        std::uint8_t tl, tr, bl, br, h, v;
    };
    // Kind 3 draws its frame in blanks; a number other than 1 to 3 gets the last set.
    const Shape shape = kind == 1 ? Shape{201, 187, 200, 188, 205, 186}
        : kind == 2               ? Shape{213, 184, 212, 190, 205, 179}
        : kind == 3               ? Shape{32, 32, 32, 32, 32, 32}
                                  : Shape{218, 191, 192, 217, 196, 179};
    // Both corners belong to the box: columns 10 to 20 make a width of 11.
    const int width = column2 - column1 + 1;
    const int height = row2 - row1 + 1;
    auto put = [&](int column, int row, std::uint8_t ch, int count) {
        // A box two columns wide has no inner part, and a narrower one gives a negative count,
        // which must not reach the string's unsigned length.
        if (count > 0)
            DrawCellText(in, column, row, std::string(static_cast<std::size_t>(count), static_cast<char>(ch)),
                count, 1);
    };
    put(column1, row1, shape.tl, 1);
    put(column1 + width - 1, row1, shape.tr, 1);
    put(column1 + 1, row1, shape.h, width - 2);
    put(column1 + 1, row1 + height - 1, shape.h, width - 2);
    for (int r = row1 + 1; r <= row1 + height - 2; ++r) {
        put(column1, r, shape.v, 1);
        put(column1 + width - 1, r, shape.v, 1);
    }
    put(column1, row1 + height - 1, shape.bl, 1);
    put(column1 + width - 1, row1 + height - 1, shape.br, 1);
    // Blanks the inside, so nothing drawn earlier shows through the box.
    for (int r = row1 + 1; r <= row1 + height - 2; ++r)
        put(column1 + 1, r, ' ', width - 2);
    // Leaves the cursor in the first inner cell, where the next PRINT starts.
    SetConsoleCursor(in, column1 + 1, row1 + 1);
}

void st_cursorpos(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, ',', kind_number);
    // The statement names the row first, while SetConsoleCursor takes the column first: "3,10"
    // means column 10, row 3.
    const int row = in.reg.integer;
    ScanArgument(in, sep_rest, kind_number);
    SetConsoleCursor(in, in.reg.integer, row);
}

void st_decimals(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    in.decimals = in.reg.integer;
}

void st_textwidth(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    // Affects text items only; numbers take their width from NUMWIDTH.
    ui(in).console.text_width = in.reg.integer;
}

void st_numwidth(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    in.width = in.reg.integer;
}

void st_end(Interpreter& in)
{
    in.handled = true;
    // Only raises the flag; the handler then returns like any other.
    in.stop = true;
}

} // namespace zorv
