// Lines: MoveTo and LineTo with the DC's pen. Thin pens follow the classic rule (the last pixel
// is not drawn) and draw their styles with the gaps in the background colour when the
// background mode is opaque; wide pens are solid with round ends.

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>

namespace zorv {

namespace {

// Far beyond every surface, yet far from overflowing when the DC's origin is added.
constexpr int coordinate_limit = 1 << 26;

Point limited(Point p)
{
    return {std::clamp(p.x, -coordinate_limit, coordinate_limit),
        std::clamp(p.y, -coordinate_limit, coordinate_limit)};
}

} // namespace

void Gdi::draw_line(const DrawTarget& t, const DcState& s, Point a, Point b)
{
    const Pen* pen = get<Pen>(s.pen);
    if (!pen || pen->style == pen_style::null)
        return;
    a = limited(a);
    b = limited(b);
    // A wide pen is as wide in logical units as the DC maps them; a thin one stays one pixel.
    const int width = pen->width > 1 && t.scaled()
        ? std::max(1, std::abs(t.map(Point{pen->width, 0}).x - t.map(Point{0, 0}).x))
        : pen->width;
    a = {a.x + t.origin.x, a.y + t.origin.y};
    b = {b.x + t.origin.x, b.y + t.origin.y};
    Paint paint;
    paint.pixel = pixel_of(pen->colour);
    paint.rop2 = s.rop2;
    SpanPainter painter(*t.surface, t.clip, paint);
    const Rect& bounds = painter.bounds();
    if (bounds.empty())
        return;
    if (width > 1) {
        const double r = width / 2.0;
        const int top = std::max(bounds.top, static_cast<int>(std::floor(std::min(a.y, b.y) - r)));
        const int bottom = std::min(bounds.bottom, static_cast<int>(std::ceil(std::max(a.y, b.y) + r)) + 1);
        for (int y = top; y < bottom; ++y) {
            int x0 = 0;
            int x1 = 0;
            if (wide_line_row(a.x, a.y, b.x, b.y, width, y, x0, x1))
                painter.span(y, x0, x1);
        }
        return;
    }
    if (pen->style >= pen_style::dash && pen->style <= pen_style::dash_dot_dot) {
        const PenPattern pattern = pen_pattern(pen->style);
        const bool opaque = s.bk_mode == opaque_mode;
        const std::uint32_t gap = pixel_of(s.bk_colour);
        thin_line(a, b, bounds, [&](int x, int y, long long i) {
            if (pattern.on(i))
                painter.pixel(x, y);
            else if (opaque)
                painter.pixel_in(x, y, gap);
        });
        return;
    }
    thin_line(a, b, bounds, [&](int x, int y, long long) { painter.pixel(x, y); });
}

bool Gdi::MoveTo(std::uint16_t dc, int x, int y)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    d->state.position = {x, y};
    return true;
}

bool Gdi::LineTo(std::uint16_t dc, int x, int y)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    DcState& s = dc_of(dc)->state;
    draw_line(t, s, t.map(s.position), t.map(Point{x, y}));
    s.position = {x, y};
    return true;
}

} // namespace zorv
