// The colour functions: colour values from their parts and back, and the colour of a pixel
// of the picture.

#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "ui/console.h"
#include "ui/drawing.h"
#include "ui/ui_state.h"
#include "values/scanner.h"

#include <algorithm>

namespace zorv {

namespace {

void set_integer_result(Interpreter& in, std::int32_t value)
{
    in.reg.long_int = value;
    in.reg.floating = value;
    in.reg.kind = ValueKind::integer;
    in.function_handled = true;
}

void fn_rgbcolor(Interpreter& in)
{
    ScanArgument(in, ',', kind_number);
    int red = in.reg.integer;
    ScanArgument(in, ',', kind_number);
    int green = in.reg.integer;
    ScanArgument(in, ')', kind_number);
    int blue = in.reg.integer;
    if (in.true_colour) {
        // Components above 255 are cut; below 0 they are taken as they are.
        red = std::min(red, 255);
        green = std::min(green, 255);
        blue = std::min(blue, 255);
        set_integer_result(in, red + 256 * green + 65536 * blue);
        return;
    }
    red = std::min(red, 31);
    green = std::min(green, 31);
    blue = std::min(blue, 31);
    // Computed in 16 bits: the integer form wraps, the long form is its sign extension.
    set_integer_result(in, static_cast<std::int16_t>(red + 32 * green + 1024 * blue));
}

// A part of a colour value: bits `shift` .. shift + 7 of the long register, in 0..31 without
// the true-colour mode.
void colour_part(Interpreter& in, int shift)
{
    ScanArgument(in, ')', kind_any);
    std::int32_t part = (static_cast<std::uint32_t>(in.reg.long_int) >> shift) & 0xFF;
    if (!in.true_colour)
        part /= 8;
    set_integer_result(in, part);
}

void fn_redpart(Interpreter& in) { colour_part(in, 0); }
void fn_greenpart(Interpreter& in) { colour_part(in, 8); }
void fn_bluepart(Interpreter& in) { colour_part(in, 16); }

void fn_pixel(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    const int x = in.reg.integer;
    ScanArgument(in, ')', kind_any);
    const int y = in.reg.integer;
    UiState& u = ui(in);
    // What the script drew is in the shadow bitmap, whatever lies over the window; while
    // printing, the page.
    const std::uint16_t dc = u.print_mode ? u.window_dc : u.shadow_dc;
    const Colour c = gdi_of(in).GetPixel(dc, x, y);
    std::int32_t result = -1; // a pixel that cannot be read, in both colour modes
    if (c != 0xFFFFFFFF) {
        const std::int32_t red = c & 0xFF;
        const std::int32_t green = (c >> 8) & 0xFF;
        const std::int32_t blue = (c >> 16) & 0xFF;
        result = in.true_colour ? static_cast<std::int32_t>(c & 0xFFFFFF)
                                : red / 8 + 32 * (green / 8) + 1024 * (blue / 8);
    }
    in.reg.long_int = result;
    in.reg.floating = result;
    in.reg.kind = ValueKind::long_int;
    in.function_handled = true;
}

} // namespace

void register_colour_functions(HandlerTables& t)
{
    t.functions[174] = fn_rgbcolor;
    t.functions[77] = fn_redpart;
    t.functions[78] = fn_greenpart;
    t.functions[79] = fn_bluepart;
    t.functions[203] = fn_pixel;
}

} // namespace zorv
