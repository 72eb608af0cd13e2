// The drawing statements: pixels, flood fill, lines, shapes and text on the main window's two
// DCs (the window DC and the shadow DC, so that repaints keep the picture), the script pen,
// brush and font, and the text and colour settings. While a print job is open both DC slots
// hold the printer's DC: coordinates are ten times larger then, and each drawing is made once.

#include "ui/drawing.h"

#include "core/errors.h"
#include "media/printing.h"
#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "values/item_list.h"
#include "ui/ui_state.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>
#include <array>

namespace zorv {

DrawingState& drawing(Interpreter& in) { return ui(in).drawing; }

int PageCoordinate(Interpreter& in, int value) { return ui(in).print_mode ? PrintCoordinate(value) : value; }

namespace {

// The DCs a drawing goes to: the window DC and the shadow DC, or the printer's DC once.
template <typename Draw> void on_both(Interpreter& in, Draw&& draw)
{
    UiState& u = ui(in);
    draw(u.window_dc);
    if (u.shadow_dc != u.window_dc)
        draw(u.shadow_dc);
}

// PLOT, FILL, DRAWTEXT, BRUSH, PEN and USEFONT need the main window: without it they are
// runtime error 237 and scan nothing.
bool window_missing(Interpreter& in)
{
    if (ui(in).window_created)
        return false;
    ReportError(in, 237, "");
    return true;
}

int scan_int(Interpreter& in, char separator, int kind)
{
    ScanArgument(in, separator, kind);
    return in.reg.integer;
}

std::uint32_t scan_colour(Interpreter& in, char separator, int kind)
{
    ScanArgument(in, separator, kind);
    return ColourValue(in.reg.long_int, in.true_colour);
}

enum class ObjectKind { pen, brush, font };

struct Slot {
    std::uint16_t& object;
    std::uint16_t& displaced;
};

Slot slot_of(ScriptObjects& o, ObjectKind kind)
{
    switch (kind) {
    case ObjectKind::pen: return {o.pen, o.displaced_pen};
    case ObjectKind::brush: return {o.brush, o.displaced_brush};
    default: return {o.font, o.displaced_font};
    }
}

// Takes a script object out of the DCs (its displaced object goes back) and deletes it; a font
// that a control may still use is kept for shutdown.
void retire(Interpreter& in, ScriptObjects& o, ObjectKind kind, std::uint16_t window_dc, std::uint16_t shadow_dc)
{
    Gdi& g = gdi_of(in);
    Slot s = slot_of(o, kind);
    if (!s.object)
        return;
    if (s.displaced) {
        g.SelectObject(shadow_dc, s.displaced);
        g.SelectObject(window_dc, s.displaced);
    }
    if (kind == ObjectKind::font && o.font_handed_out) {
        drawing(in).retired_fonts.push_back(s.object);
        o.font_handed_out = false;
    } else {
        g.DeleteObject(s.object);
    }
    s.object = 0;
}

// Replacing a script object: the old one is deselected and deleted, the new one selected into
// the window DC (what it displaces is recorded) and into the shadow DC. The displaced object is
// not deleted: it is what goes back into the DCs when the script object goes.
void replace(Interpreter& in, ObjectKind kind, std::uint16_t created)
{
    UiState& u = ui(in);
    Gdi& g = gdi_of(in);
    if (u.print_mode) {
        // During a print job the objects are the printer's, freed at the end of the job; the
        // screen's stay as they are.
        const PrinterObject printer_kind = kind == ObjectKind::pen ? PrinterObject::pen
            : kind == ObjectKind::brush                           ? PrinterObject::brush
                                                                   : PrinterObject::font;
        if (created && !SelectPrinterObject(in, printer_kind, created))
            g.DeleteObject(created);
        return;
    }
    ScriptObjects& o = drawing(in).screen;
    retire(in, o, kind, u.window_dc, u.shadow_dc);
    if (kind == ObjectKind::brush)
        u.script_brush = created;
    if (kind == ObjectKind::font)
        u.script_font = created; // %SCRIPTFONT
    if (!created)
        return;
    Slot s = slot_of(o, kind);
    s.object = created;
    if (const std::uint16_t old = g.SelectObject(u.window_dc, created))
        s.displaced = old;
    g.SelectObject(u.shadow_dc, created);
}

void st_plot(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    const int x = scan_int(in, ',', kind_number);
    const int y = scan_int(in, ',', kind_number);
    const std::uint32_t colour = scan_colour(in, sep_rest, kind_number);
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    if (u.print_mode) {
        g.SetPixel(u.window_dc, PageCoordinate(in, x), PageCoordinate(in, y), colour);
        return;
    }
    on_both(in, [&](std::uint16_t dc) { g.SetPixel(dc, x, y, colour); });
}

void st_fill(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    const int x = scan_int(in, ',', kind_number);
    const int y = scan_int(in, ',', kind_number);
    const std::uint32_t colour = scan_colour(in, sep_rest, kind_number);
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    if (u.print_mode) {
        g.FloodFill(u.window_dc, PageCoordinate(in, x), PageCoordinate(in, y), colour);
        return;
    }
    on_both(in, [&](std::uint16_t dc) { g.FloodFill(dc, x, y, colour); });
}

// Numbers of a statement, each scanned up to its separator and scaled in print mode.
template <std::size_t N> std::array<int, N> scan_coordinates(Interpreter& in, const char (&separators)[N + 1], int kind)
{
    std::array<int, N> v{};
    for (std::size_t i = 0; i < N; ++i)
        v[i] = PageCoordinate(in, scan_int(in, separators[i], kind));
    return v;
}

void st_line(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<4>(in, ",-, ", kind_number);
    Gdi& g = gdi_of(in);
    on_both(in, [&](std::uint16_t dc) {
        g.MoveTo(dc, v[0], v[1]);
        g.LineTo(dc, v[2], v[3]);
    });
}

void st_lineto(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<2>(in, ", ", kind_number);
    on_both(in, [&](std::uint16_t dc) { gdi_of(in).LineTo(dc, v[0], v[1]); });
}

void st_moveto(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<2>(in, ", ", kind_number);
    on_both(in, [&](std::uint16_t dc) { gdi_of(in).MoveTo(dc, v[0], v[1]); });
}

void st_rectangle(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<4>(in, ",-, ", kind_any);
    on_both(in, [&](std::uint16_t dc) { gdi_of(in).Rectangle(dc, v[0], v[1], v[2], v[3]); });
}

void st_ellipse(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<4>(in, ",-, ", kind_any);
    on_both(in, [&](std::uint16_t dc) { gdi_of(in).Ellipse(dc, v[0], v[1], v[2], v[3]); });
}

void st_roundrect(Interpreter& in)
{
    in.handled = true;
    const auto v = scan_coordinates<6>(in, ",-,;, ", kind_any);
    on_both(in, [&](std::uint16_t dc) { gdi_of(in).RoundRect(dc, v[0], v[1], v[2], v[3], v[4], v[5]); });
}

enum class ArcShape { pie, arc, chord };

void arc_statement(Interpreter& in, ArcShape shape)
{
    in.handled = true;
    const auto v = scan_coordinates<8>(in, ",-,;,;, ", kind_any);
    Gdi& g = gdi_of(in);
    on_both(in, [&](std::uint16_t dc) {
        switch (shape) {
        case ArcShape::pie: g.Pie(dc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
        case ArcShape::arc: g.Arc(dc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
        case ArcShape::chord: g.Chord(dc, v[0], v[1], v[2], v[3], v[4], v[5], v[6], v[7]); break;
        }
    });
}

void st_pie(Interpreter& in) { arc_statement(in, ArcShape::pie); }
void st_arc(Interpreter& in) { arc_statement(in, ArcShape::arc); }
void st_chord(Interpreter& in) { arc_statement(in, ArcShape::chord); }

void st_drawtext(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    const int x = scan_int(in, ',', kind_number);
    const int y = scan_int(in, ',', kind_number);
    ScanArgument(in, sep_rest, kind_any);
    const Text text = value_text_form(in);
    Gdi& g = gdi_of(in);
    UiState& u = ui(in);
    if (u.print_mode) {
        g.TextOut(u.window_dc, PageCoordinate(in, x), PageCoordinate(in, y), text.view());
        return;
    }
    on_both(in, [&](std::uint16_t dc) { g.TextOut(dc, x, y, text.view()); });
}

void st_textcolor(Interpreter& in)
{
    in.handled = true;
    const std::uint32_t foreground = scan_colour(in, ',', kind_any);
    ScanArgument(in, sep_rest, kind_any);
    const std::uint32_t background = ColourValue(in.reg.long_int, in.true_colour);
    const int mode = in.reg.integer == -1 ? transparent_mode : opaque_mode;
    Gdi& g = gdi_of(in);
    on_both(in, [&](std::uint16_t dc) {
        g.SetTextColor(dc, foreground);
        g.SetBkMode(dc, mode);
        g.SetBkColor(dc, background);
    });
}

void st_brush(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    const int style = scan_int(in, ',', kind_number);
    const std::uint32_t colour = scan_colour(in, sep_rest, kind_number);
    DrawingState& d = drawing(in);
    if (style >= 0) {
        d.brush_style = style == 0 ? brush_style::hollow : style == 1 ? brush_style::solid : brush_style::hatched;
        d.brush_hatch = style >= 2 ? style - 2 : 0;
    }
    ReplaceScriptBrush(in, d.brush_style, colour, d.brush_hatch);
}

void st_pen(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    const int style = scan_int(in, ',', kind_number);
    int width = scan_int(in, ',', kind_number);
    const std::uint32_t colour = scan_colour(in, sep_rest, kind_number);
    // Dashed pens keep their width 0 or 1 on paper: only solid and wide pens grow.
    if (width > 1 || style == 0)
        width = PageCoordinate(in, width);
    replace(in, ObjectKind::pen, gdi_of(in).CreatePen(style, width, colour));
}

void st_usefont(Interpreter& in)
{
    in.handled = true;
    if (window_missing(in))
        return;
    ScanArgument(in, ',', kind_text);
    LogFont f;
    f.face = std::string(in.reg.text.view().substr(0, max_face_name));
    f.height = PageCoordinate(in, scan_int(in, ',', kind_number));
    f.width = PageCoordinate(in, scan_int(in, ',', kind_number));
    f.weight = scan_int(in, ',', kind_number) != 0 ? 700 : 400;
    f.italic = scan_int(in, ',', kind_number) != 0;
    f.underline = scan_int(in, sep_rest, kind_number) != 0;
    const DrawingState& d = drawing(in);
    f.escapement = d.text_angle;
    f.orientation = d.text_angle;
    f.charset = d.charset;
    replace(in, ObjectKind::font, gdi_of(in).CreateFont(f));
}

void st_charset(Interpreter& in)
{
    in.handled = true;
    const int v = scan_int(in, sep_rest, kind_any);
    DrawingState& d = drawing(in);
    if (v == 0)
        d.charset = ansi_charset;
    else if (v == 1)
        d.charset = oem_charset;
    else if (v == 2)
        d.charset = symbol_charset;
}

void st_textangle(Interpreter& in)
{
    in.handled = true;
    drawing(in).text_angle = scan_int(in, sep_rest, kind_any);
}

void st_truecolor(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    in.true_colour = in.reg.long_int != 0;
}

} // namespace

void ReplaceScriptBrush(Interpreter& in, int style, std::uint32_t colour, int hatch)
{
    replace(in, ObjectKind::brush, gdi_of(in).CreateBrushIndirect(style, colour, hatch));
}

std::uint16_t HandOutScriptFont(Interpreter& in)
{
    if (ui(in).print_mode && print_state(in).objects[static_cast<std::size_t>(PrinterObject::font)])
        return print_state(in).objects[static_cast<std::size_t>(PrinterObject::font)];
    ScriptObjects& o = drawing(in).screen;
    if (o.font)
        o.font_handed_out = true;
    return o.font;
}

void ReleaseScriptObjects(Interpreter& in)
{
    UiState& u = ui(in);
    DrawingState& d = drawing(in);
    for (ObjectKind kind : {ObjectKind::brush, ObjectKind::font, ObjectKind::pen})
        retire(in, d.screen, kind, u.window_dc, u.shadow_dc);
    u.script_brush = 0;
    u.script_font = 0;
    Gdi& g = gdi_of(in);
    for (std::uint16_t font : d.retired_fonts)
        g.DeleteObject(font);
    d.retired_fonts.clear();
}

void register_drawing_statements(HandlerTables& t)
{
    t.statements[175] = st_plot;
    t.statements[176] = st_fill;
    t.statements[177] = st_line;
    t.statements[178] = st_lineto;
    t.statements[179] = st_moveto;
    t.statements[180] = st_rectangle;
    t.statements[181] = st_roundrect;
    t.statements[182] = st_pie;
    t.statements[183] = st_arc;
    t.statements[184] = st_chord;
    t.statements[185] = st_ellipse;
    t.statements[166] = st_drawtext;
    t.statements[217] = st_textcolor;
    t.statements[169] = st_brush;
    t.statements[170] = st_pen;
    t.statements[167] = st_usefont;
    t.statements[168] = st_charset;
    t.statements[240] = st_textangle;
    t.statements[93] = st_truecolor;
    register_colour_functions(t);
}

} // namespace zorv
