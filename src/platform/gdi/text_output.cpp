// Text in outline fonts: TextOut at the top-left corner of the text's cell, along the font's
// escapement, with the background box in opaque mode and the underline and strike-out lines.

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"

#include <cmath>

namespace zorv {

namespace {

using Corners = std::vector<std::pair<double, double>>;

// A box along the baseline: from `from` along u by `length` and along v by `depth`.
Corners box_along(std::pair<double, double> from, double ux, double uy, double vx, double vy,
    double length, double depth)
{
    // The corners go round the box in order, neighbours sharing an edge. Since u and v are unit
    // vectors, length and depth are in pixels.
    const auto [x, y] = from;
    return {{x, y}, {x + ux * length, y + uy * length},
        {x + ux * length + vx * depth, y + uy * length + vy * depth}, {x + vx * depth, y + vy * depth}};
}

void fill_box(SpanPainter& painter, const Corners& corners)
{
    double top = corners[0].second;
    double bottom = top;
    for (const auto& c : corners) {
        top = std::min(top, c.second);
        bottom = std::max(bottom, c.second);
    }
    // The rows are cut to the painter's bounds before the loop, so a huge or distant box costs no
    // more than the visible rows. The spare row at each end is harmless, because convex_row
    // decides whether a row has pixels.
    const Rect& b = painter.bounds();
    const int y0 = std::max(b.top, static_cast<int>(std::floor(top)) - 1);
    const int y1 = std::min(b.bottom, static_cast<int>(std::ceil(bottom)) + 1);
    for (int y = y0; y < y1; ++y) {
        int x0 = 0;
        int x1 = 0;
        if (convex_row(corners, y, x0, x1))
            painter.span(y, x0, x1);
    }
}

} // namespace

// Draws the background first, then the glyphs, then the lines, so later layers cover earlier ones.
bool Gdi::text_out_outline(const DrawTarget& t, const DcState& s, OutlineFont& font, int x, int y,
    std::string_view text)
{
    const TextMetrics& m = font.metrics();
    const double angle = font.angle_radians();
    // Along the baseline (u) and down across it (v), on a surface whose y grows downwards.
    const double ux = std::cos(angle);
    // The sign turns a counter-clockwise angle into surface coordinates. At 90 degrees u is (0,
    // -1), so text climbs, and v is (1, 0), so the cell's depth extends to the right.
    const double uy = -std::sin(angle);
    const double vx = -uy;
    const double vy = ux;
    const std::pair<double, double> corner{static_cast<double>(t.origin.x) + x,
        static_cast<double>(t.origin.y) + y};
    const double width = font.text_width(text);
    if (s.bk_mode == opaque_mode && !text.empty()) {
        Paint bk;
        bk.pixel = pixel_of(s.bk_colour);
        SpanPainter painter(*t.surface, t.clip, bk);
        fill_box(painter, box_along(corner, ux, uy, vx, vy, width, m.height));
    }
    Paint fg;
    fg.pixel = pixel_of(s.text_colour);
    SpanPainter painter(*t.surface, t.clip, fg);
    const Rect& bounds = painter.bounds();
    // The pen starts on the baseline, the ascent away from the corner along v: unrotated text at y
    // = 20 with ascent 12 has its baseline at 32.
    double pen_x = corner.first + vx * m.ascent;
    double pen_y = corner.second + vy * m.ascent;
    // The glyph loop moves the pen, so the start is kept for the underline and strike-out.
    const double base_x = pen_x;
    const double base_y = pen_y;
    for (char ch : text) {
        const OutlineFont::Glyph& g = font.glyph(static_cast<std::uint8_t>(ch));
        // Only the glyph's position is rounded, not the pen, so rounding errors do not add up
        // along the text.
        const int gx = static_cast<int>(std::floor(pen_x + 0.5)) + g.left;
        const int gy = static_cast<int>(std::floor(pen_y + 0.5)) - g.top;
        pen_x += g.advance_x;
        pen_y -= g.advance_y;
        // A glyph outside the bounds is skipped only after the pen has moved on, or the following
        // glyphs would shift.
        if (gx >= bounds.right || gy >= bounds.bottom || gx + g.width <= bounds.left
            || gy + g.rows <= bounds.top)
            continue;
        for (int row = 0; row < g.rows; ++row) {
            const std::uint8_t* bits = g.bits.data() + static_cast<std::size_t>(row) * g.width;
            int col = 0;
            while (col < g.width) {
                if (!bits[col]) {
                    ++col;
                    continue;
                }
                // Set pixels are joined into runs: a row 0 1 1 0 1 becomes the spans 1 to 3 and 4
                // to 5.
                const int from = col;
                while (col < g.width && bits[col])
                    ++col;
                painter.span(gy + row, gx + from, gx + col);
            }
        }
    }
    const LogFont& r = font.request();
    const double thickness = font.line_thickness();
    if (r.underline)
        fill_box(painter, box_along({base_x + vx * font.underline_offset(), base_y + vy * font.underline_offset()},
            ux, uy, vx, vy, width, thickness));
    if (r.strike_out)
        fill_box(painter, box_along({base_x + vx * font.strike_offset(), base_y + vy * font.strike_offset()},
            ux, uy, vx, vy, width, thickness));
    return true;
}

// Returns the font at the DC's scale, keeping one scaled copy per font object, valid for one pair
// of extents. f.outline must be set. Use the reference before asking again with other extents,
// which replaces the copy.
OutlineFont& Gdi::font_for(FontObject& f, const DrawTarget& t)
{
    if (!t.scaled())
        return *f.outline;
    if (!f.mapped || f.mapped_window_ext != t.window_ext || f.mapped_viewport_ext != t.viewport_ext) {
        LogFont r = f.outline->request();
        // Subtracting the mapped zero point removes the mapping's offset and leaves the scale
        // alone.
        r.height = t.map(Point{0, r.height}).y - t.map(Point{0, 0}).y;
        r.width = t.map(Point{r.width, 0}).x - t.map(Point{0, 0}).x;
        // A height of zero would ask for a default size. A height that shrinks to nothing
        // therefore becomes one unit with its old sign, as the sign tells cell height from
        // character height: -10 at a scale of 1/40 becomes -1.
        if (r.height == 0 && f.outline->request().height != 0)
            r.height = f.outline->request().height < 0 ? -1 : 1;
        f.mapped = OutlineFont::create(r);
        f.mapped_window_ext = t.window_ext;
        f.mapped_viewport_ext = t.viewport_ext;
    }
    // If no scaled font could be made, the unscaled one serves, and the next call tries again.
    return f.mapped ? *f.mapped : *f.outline;
}

bool Gdi::GetTextExtent(std::uint16_t dc, std::string_view text, int& width, int& height)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    // Measures with the unscaled font even on a scaled DC, so the extent is in the font's own
    // units. Without an outline font, the fixed stock font answers below.
    if (const FontObject* f = get<FontObject>(d->state.font); f && f->outline) {
        width = f->outline->text_width(text);
        height = f->outline->metrics().height;
        return true;
    }
    const FixedFont& font = stock_font_of(d->state);
    width = font.cell_width() * static_cast<int>(text.size());
    height = font.cell_height();
    return true;
}

} // namespace zorv
