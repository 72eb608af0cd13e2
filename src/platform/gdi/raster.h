#pragma once
// The rasterizer under the GDI drawing calls. Shapes are turned into spans of pixel rows in
// surface coordinates; a SpanPainter paints the spans through the clip with a pen's or a brush's
// paint and a binary raster operation. Every shape is cut to the clip's bounds before its rows
// are walked, so what a call costs is bounded by the surface, never by its coordinates.

#include "platform/gdi/bitmap.h"

#include <algorithm>
#include <cstdint>
#include <vector>

namespace zorv {

inline constexpr int r2_black = 1;
inline constexpr int r2_not = 6;
inline constexpr int r2_xorpen = 7;
inline constexpr int r2_nop = 11;
inline constexpr int r2_copy = 13;
inline constexpr int r2_white = 16;

// A pixel of a binary raster operation R2_BLACK (1) .. R2_WHITE (16).
std::uint32_t apply_rop2(int mode, std::uint32_t pen, std::uint32_t dest);
// A pixel of a ternary raster operation: bit i of `index` is the result for the pattern, source
// and destination bits (P << 2 | S << 1 | D) = i.
std::uint32_t apply_rop3(std::uint8_t index, std::uint32_t pattern, std::uint32_t source,
    std::uint32_t dest);

inline constexpr int hatch_count = 6; // HS_HORIZONTAL .. HS_DIAGCROSS
// Whether the 8x8 pattern of hatch style `hatch` (0..5) is set at pattern position x, y.
bool hatch_bit(int hatch, int x, int y);

// What a span is painted with: a colour, or a hatch of the colour over the background colour
// (opaque) or over what is there (transparent), combined with the destination by a binary
// raster operation.
struct Paint {
    std::uint32_t pixel = 0;       // 0x00RRGGBB
    int hatch = -1;                // -1 solid, 0..5 a hatch
    bool opaque = true;            // hatch gaps take bk_pixel
    std::uint32_t bk_pixel = 0xFFFFFF;
    int rop2 = r2_copy;
    Point pattern_origin;          // the surface position where the hatch pattern starts
};

class SpanPainter {
public:
    SpanPainter(Bitmap& surface, const Region& clip, const Paint& paint);
    ~SpanPainter();
    SpanPainter(const SpanPainter&) = delete;
    SpanPainter& operator=(const SpanPainter&) = delete;

    // Paints pixels x0 .. x1 - 1 of row y.
    void span(int y, int x0, int x1);
    void pixel(int x, int y) { span(y, x, x + 1); }
    // One pixel in a colour of its own (the gaps of a styled pen), with the raster operation.
    void pixel_in(int x, int y, std::uint32_t colour);
    // The bounds of the clip: rows and columns outside it are never painted.
    const Rect& bounds() const { return m_bounds; }

private:
    void paint_run(std::uint32_t* row, int y, int x0, int x1);
    void touch(int y, int x0, int x1);

    Bitmap& m_surface;
    const Region& m_clip;
    Paint m_paint;
    Rect m_bounds;
    int m_dirty_left = 1 << 30; // what was painted, marked dirty at the end
    int m_dirty_top = 1 << 30;
    int m_dirty_right = -(1 << 30);
    int m_dirty_bottom = -(1 << 30);
};

// A rectangle with elliptic corners in continuous surface coordinates (pixel x covers x .. x+1,
// its centre is x + 0.5): the shape of rectangles (no corners), rounded rectangles and
// ellipses (corners as large as the shape).
struct RoundShape {
    double left = 0;
    double top = 0;
    double right = 0;
    double bottom = 0;
    double rx = 0; // corner radii
    double ry = 0;

    // The shape grown (or with a negative amount shrunk) on every side; round corners grow too.
    RoundShape grown(double amount) const;
};

// The pixels of row y whose centres lie inside the shape: x0 .. x1 - 1. False when none.
bool shape_row(const RoundShape& shape, int y, int& x0, int& x1);

// The pixel rows of a line with a round-capped pen of `width` from a to b (centres of pixels at
// integer positions): x0 .. x1 - 1 of row y; false when the row misses it.
bool wide_line_row(double ax, double ay, double bx, double by, double width, int y, int& x0, int& x1);

// Pixels of a thin line from a to b, the end point left out (the classic rule), cut to
// `bounds`; `plot` receives each pixel with its index along the line.
template <typename Plot> void thin_line(Point a, Point b, const Rect& bounds, Plot&& plot);

// The pixel runs of a pen pattern: dash, dot, dash-dot, dash-dot-dot (styles 1..4). Bit i
// tells whether pixel i of a period is drawn; `length` is the period.
struct PenPattern {
    std::uint32_t bits = 0;
    int length = 0;
    bool on(long long i) const { return (bits >> (i % length)) & 1; }
};
PenPattern pen_pattern(int style);

// A convex polygon's pixels of row y (centres inside): x0 .. x1 - 1; false when none.
bool convex_row(const std::vector<std::pair<double, double>>& corners, int y, int& x0, int& x1);

// --- implementation of the template ---

template <typename Plot> void thin_line(Point a, Point b, const Rect& bounds, Plot&& plot)
{
    const long long dx = static_cast<long long>(b.x) - a.x;
    const long long dy = static_cast<long long>(b.y) - a.y;
    const long long adx = dx < 0 ? -dx : dx;
    const long long ady = dy < 0 ? -dy : dy;
    const bool x_major = adx >= ady;
    const long long n = x_major ? adx : ady;
    if (n == 0)
        return;
    const int s_major = (x_major ? dx : dy) < 0 ? -1 : 1;
    const int s_minor = (x_major ? dy : dx) < 0 ? -1 : 1;
    const long long major0 = x_major ? a.x : a.y;
    const long long minor0 = x_major ? a.y : a.x;
    const long long d_minor = x_major ? ady : adx;
    // Only the steps whose major coordinate lies inside the bounds are walked.
    const long long lo = x_major ? bounds.left : bounds.top;
    const long long hi = x_major ? bounds.right : bounds.bottom; // exclusive
    long long first = 0;
    long long last = n; // exclusive
    if (s_major > 0) {
        first = std::max(first, lo - major0);
        last = std::min(last, hi - major0);
    } else {
        first = std::max(first, major0 - hi + 1);
        last = std::min(last, major0 - lo + 1);
    }
    for (long long i = first; i < last; ++i) {
        const long long major = major0 + s_major * i;
        // The minor coordinate rounded to the nearest pixel, halves away from the start.
        const long long minor = minor0 + s_minor * ((2 * i * d_minor + n) / (2 * n));
        const int x = static_cast<int>(x_major ? major : minor);
        const int y = static_cast<int>(x_major ? minor : major);
        plot(x, y, i);
    }
}

} // namespace zorv
