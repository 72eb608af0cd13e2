// Pens, brushes and fonts made by a program. Every argument is checked here, so the
// rasterizer only ever sees styles, hatches and sizes it knows.

#include "platform/gdi/gdi.h"

#include <algorithm>

namespace zorv {

std::uint16_t Gdi::CreatePen(int style, int width, Colour colour)
{
    if (style < pen_style::solid || style > pen_style::inside_frame)
        style = pen_style::solid;
    // A pen wider than any surface draws no more than one as wide as the surface.
    width = std::clamp(width, 0, 4096);
    return add(Pen{style, width, colour & 0xFFFFFF});
}

std::uint16_t Gdi::CreateBrushIndirect(int style, Colour colour, int hatch)
{
    if (style == brush_style::hatched && (hatch < 0 || hatch > 5))
        style = brush_style::solid;
    if (style != brush_style::hollow && style != brush_style::hatched)
        style = brush_style::solid;
    return add(Brush{style, colour & 0xFFFFFF, style == brush_style::hatched ? hatch : 0});
}

std::uint16_t Gdi::CreateHatchBrush(int hatch, Colour colour)
{
    return CreateBrushIndirect(brush_style::hatched, colour, hatch);
}

std::uint16_t Gdi::CreateFont(const LogFont& request)
{
    std::shared_ptr<OutlineFont> font = OutlineFont::create(request);
    if (!font)
        return 0;
    FontObject object;
    object.outline = std::move(font);
    return add(std::move(object));
}

} // namespace zorv
