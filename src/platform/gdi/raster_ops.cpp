// Raster operations, hatch patterns and the span painter.

#include "platform/gdi/raster.h"

#include <algorithm>

namespace zorv {

// Each table bit adds one term, and the four terms cover the four pen and destination pairs bit by
// bit. With mode 7, pen FF0000 and destination FF00FF give 0000FF. Mode 16 gives table 15, so
// every term is added and the result is white.
std::uint32_t apply_rop2(int mode, std::uint32_t pen, std::uint32_t dest)
{
    // R2 code - 1 is the truth table of (pen, destination) as a nibble: bit 0 for pen 0 and
    // destination 0, bit 1 for pen 0 and destination 1, bit 2 for pen 1 and destination 0,
    // bit 3 for both 1 (R2_COPYPEN = 13: 1100, the pen; R2_XORPEN = 7: 0110).
    const int table = (mode - 1) & 15;
    std::uint32_t out = 0;
    if (table & 1)
        out |= ~pen & ~dest;
    if (table & 2)
        out |= ~pen & dest;
    if (table & 4)
        out |= pen & ~dest;
    if (table & 8)
        out |= pen & dest;
    // The complements also set the top eight bits, so the mask brings the result back to a 24-bit
    // pixel.
    return out & 0xFFFFFF;
}

// Bit i of index is the result where the pattern, source and destination bits spell i as p*4 + s*2
// + d. Index 0xCC has bits 2, 3, 6 and 7 set, the cases with s = 1, and so copies the source. 0x5A
// has bits 1, 3, 4 and 6 and gives p xor d.
std::uint32_t apply_rop3(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t out = 0;
    for (int i = 0; i < 8; ++i) {
        if (!((index >> i) & 1))
            continue;
        out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    }
    return out & 0xFFFFFF;
}

bool hatch_bit(int hatch, int x, int y)
{
    // The mask also wraps negative offsets upwards (-1 becomes 7), so the hatch runs on unbroken
    // left of and above its origin.
    x &= 7;
    y &= 7;
    switch (hatch) {
    case 0: return y == 7;                               // HS_HORIZONTAL
    case 1: return x == 7;                               // HS_VERTICAL
    case 2: return x == y;                               // HS_FDIAGONAL: down from left to right
    case 3: return x + y == 7;                           // HS_BDIAGONAL: up from left to right
    case 4: return x == 7 || y == 7;                     // HS_CROSS
    case 5: return x == y || x + y == 7;                 // HS_DIAGCROSS
    default: return true;
    }
}

PenPattern pen_pattern(int style)
{
    // Runs of drawn and left pixels, starting with a drawn run.
    auto make = [](std::initializer_list<int> runs) {
        // Each run sets or skips its bits from bit 0 up: {3, 3} gives bits 000111 and length 6.
        // The runs must total at most 32, the width of the mask; the longest here total 24.
        PenPattern p;
        bool on = true;
        for (int run : runs) {
            for (int i = 0; i < run; ++i, ++p.length)
                if (on)
                    p.bits |= 1u << p.length;
            on = !on;
        }
        return p;
    };
    switch (style) {
    case 1: return make({18, 6});             // PS_DASH
    case 2: return make({3, 3});              // PS_DOT
    case 3: return make({9, 6, 3, 6});        // PS_DASHDOT
    case 4: return make({9, 3, 3, 3, 3, 3});  // PS_DASHDOTDOT
    default: return make({1});
    }
}

// The bounds lie inside both the clip's box and the surface, so a pixel cut to them is a valid
// index into a row.
SpanPainter::SpanPainter(Bitmap& surface, const Region& clip, const Paint& paint)
    : m_surface(surface)
    , m_clip(clip)
    , m_paint(paint)
    , m_bounds(clip.bounds().intersect(surface.bounds()))
{
}

// The painter gathers one box around all it touched and reports it here, so the surface learns of
// the change only when the painter goes out of scope.
SpanPainter::~SpanPainter()
{
    if (m_dirty_top < m_dirty_bottom)
        m_surface.mark_dirty({m_dirty_left, m_dirty_top, m_dirty_right, m_dirty_bottom});
}

void SpanPainter::touch(int y, int x0, int x1)
{
    m_dirty_left = std::min(m_dirty_left, x0);
    m_dirty_right = std::max(m_dirty_right, x1);
    m_dirty_top = std::min(m_dirty_top, y);
    m_dirty_bottom = std::max(m_dirty_bottom, y + 1);
}

// Takes x0 up to but not including x1, and accepts empty or reversed runs. A span 5 to 20 over
// clip rectangles 0 to 8 and 12 to 30 paints 5 to 8 and 12 to 20. Overlapping clip rectangles
// would apply a mode such as XOR twice.
void SpanPainter::span(int y, int x0, int x1)
{
    if (y < m_bounds.top || y >= m_bounds.bottom)
        return;
    x0 = std::max(x0, m_bounds.left);
    x1 = std::min(x1, m_bounds.right);
    if (x0 >= x1)
        return;
    std::uint32_t* row = m_surface.row(y);
    for (const Rect& c : m_clip.rects()) {
        if (y < c.top || y >= c.bottom)
            continue;
        const int from = std::max(x0, c.left);
        const int to = std::min(x1, c.right);
        if (from < to) {
            paint_run(row, y, from, to);
            touch(y, from, to);
        }
    }
}

// Expects a run already cut to the surface and the clip, as span() does; it checks no range
// itself.
void SpanPainter::paint_run(std::uint32_t* row, int y, int x0, int x1)
{
    const Paint& p = m_paint;
    if (p.rop2 == r2_nop)
        return;
    if (p.hatch < 0) {
        if (p.rop2 == r2_copy) {
            std::fill(row + x0, row + x1, p.pixel);
            return;
        }
        for (int x = x0; x < x1; ++x)
            row[x] = apply_rop2(p.rop2, p.pixel, row[x]);
        return;
    }
    // Hatch positions count from the pattern origin, so shapes painted separately with the same
    // origin join without a seam.
    const int py = y - p.pattern_origin.y;
    for (int x = x0; x < x1; ++x) {
        std::uint32_t colour;
        if (hatch_bit(p.hatch, x - p.pattern_origin.x, py))
            colour = p.pixel;
        else if (p.opaque)
            colour = p.bk_pixel;
        else
            continue;
        row[x] = p.rop2 == r2_copy ? colour : apply_rop2(p.rop2, colour, row[x]);
    }
}

// Takes its own colour but keeps the paint's raster operation, which lets one painter draw a
// styled line's gaps too. It stops at the first clip rectangle that holds the pixel, so the
// operation is applied once.
void SpanPainter::pixel_in(int x, int y, std::uint32_t colour)
{
    if (!m_bounds.contains({x, y}) || m_paint.rop2 == r2_nop)
        return;
    for (const Rect& c : m_clip.rects())
        if (c.contains({x, y})) {
            std::uint32_t& px = m_surface.row(y)[x];
            px = m_paint.rop2 == r2_copy ? colour : apply_rop2(m_paint.rop2, colour, px);
            touch(y, x, x + 1);
            return;
        }
}

} // namespace zorv
