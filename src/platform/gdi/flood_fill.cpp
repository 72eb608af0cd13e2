// Flood fill: the area around a point, up to a border colour or of one colour, painted with
// the DC's brush. The area is found first and painted afterwards, so a hatch that happens to
// have the border colour cannot leak.

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"

#include <vector>

namespace zorv {

bool Gdi::FloodFill(std::uint16_t dc, int x, int y, Colour colour)
{
    return ExtFloodFill(dc, x, y, colour, floodfill_border);
}

// Searches first with a stack of seed points and a mark for each pixel, then paints the marked
// runs. Returns false without painting when the DC has no target or brush, or when the start point
// is clipped away or does not belong to the area.
bool Gdi::ExtFloodFill(std::uint16_t dc, int x, int y, Colour colour, int kind)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    const DcState& s = dc_of(dc)->state;
    const Brush* brush = get<Brush>(s.brush);
    if (!brush)
        return false;
    const Region& clip = t.clip;
    const Rect bounds = clip.bounds().intersect(t.surface->bounds());
    const Point at = t.map(Point{x, y});
    // Surface coordinates: the mapped point plus the target's origin. Everything below works in
    // these.
    const Point start{t.origin.x + at.x, t.origin.y + at.y};
    // The clip can be several rectangles, so a point inside its bounds may still lie outside the
    // clip.
    auto inside_clip = [&](int px, int py) {
        for (const Rect& c : clip.rects())
            if (c.contains({px, py}))
                return true;
        return false;
    };
    if (x < -(1 << 26) || x > (1 << 26) || y < -(1 << 26) || y > (1 << 26) || !bounds.contains(start)
        || !inside_clip(start.x, start.y))
        return false;
    const std::uint32_t target = pixel_of(colour);
    const Bitmap& surface = *t.surface;
    // Any kind other than floodfill_surface is treated as a border fill, where every colour but
    // the given one belongs.
    auto belongs = [&](int px, int py) {
        const std::uint32_t p = surface.row(py)[px] & 0xFFFFFF;
        return kind == floodfill_surface ? p == target : p != target;
    };
    if (!belongs(start.x, start.y))
        return false;
    // Which pixels of the clip's bounds belong to the area, found a row run at a time.
    const int w = bounds.width();
    // One byte for each pixel of `bounds`, addressed relative to its top-left corner.
    std::vector<std::uint8_t> area(static_cast<std::size_t>(w) * bounds.height(), 0);
    auto marked = [&](int px, int py) -> std::uint8_t& {
        return area[static_cast<std::size_t>(py - bounds.top) * w + (px - bounds.left)];
    };
    auto open = [&](int px, int py) {
        // The bounds test must come first, since marked() and belongs() index memory without
        // checking.
        return bounds.contains({px, py}) && !marked(px, py) && inside_clip(px, py) && belongs(px, py);
    };
    std::vector<Point> stack{start};
    while (!stack.empty()) {
        const Point p = stack.back();
        stack.pop_back();
        // A seed may have been covered by another run since it was pushed.
        if (!open(p.x, p.y))
            continue;
        int left = p.x;
        while (open(left - 1, p.y))
            --left;
        int right = p.x;
        while (open(right + 1, p.y))
            ++right;
        // Marked pixels are no longer open, which is what makes the search end.
        for (int px = left; px <= right; ++px)
            marked(px, p.y) = 1;
        // Each unbroken run in the rows above and below needs one seed: open columns 3, 4 and 7
        // push 3 and 7.
        for (int ny : {p.y - 1, p.y + 1}) {
            bool run = false;
            for (int px = left; px <= right; ++px) {
                const bool o = open(px, ny);
                if (o && !run)
                    stack.push_back({px, ny});
                run = o;
            }
        }
    }
    // A hollow brush paints nothing, yet the call succeeds because the area was found.
    if (brush->style == brush_style::hollow)
        return true;
    Paint paint;
    paint.pixel = pixel_of(brush->colour);
    paint.hatch = brush->style == brush_style::hatched ? brush->hatch : -1;
    paint.opaque = s.bk_mode == opaque_mode;
    paint.bk_pixel = pixel_of(s.bk_colour);
    paint.pattern_origin = t.origin;
    SpanPainter painter(*t.surface, clip, paint);
    for (int py = bounds.top; py < bounds.bottom; ++py) {
        int px = bounds.left;
        while (px < bounds.right) {
            if (!marked(px, py)) {
                ++px;
                continue;
            }
            // Neighbouring marked pixels are joined into one span, with `px` as its exclusive end.
            const int from = px;
            while (px < bounds.right && marked(px, py))
                ++px;
            painter.span(py, from, px);
        }
    }
    return true;
}

} // namespace zorv
