// The closed shapes and arcs: Rectangle, RoundRect, Ellipse, Arc, Pie and Chord. Each is one
// round-cornered shape inside its bounding rectangle (right and bottom edges excluded); the
// pen's outline and the brush's inside are walked row by row, cut to the clip first.

#include "platform/gdi/gdi.h"
#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace zorv {

namespace {

constexpr int coordinate_limit = 1 << 26;
constexpr double two_pi = 2 * std::numbers::pi;

int limited(int v) { return std::clamp(v, -coordinate_limit, coordinate_limit); }

// One row of a shape: the pen's pixels (up to two runs) and the brush's run between them.
struct ShapeRow {
    int pen[2][2] = {};
    int pens = 0;
    int fill0 = 0;
    int fill1 = 0;
};

class ShapeRows {
public:
    ShapeRows(const RoundShape& base, int pen_width, bool inside_frame, bool has_pen)
        : m_base(base)
        , m_has_pen(has_pen)
        , m_wide(has_pen && pen_width > 1)
    {
        if (!has_pen) {
            // Without a pen the inside reaches one pixel less far to the right and down.
            m_base.right -= 1;
            m_base.bottom -= 1;
            if (m_base.rx > 0) {
                m_base.rx = std::max(0.0, m_base.rx - 0.5);
                m_base.ry = std::max(0.0, m_base.ry - 0.5);
            }
        } else if (m_wide) {
            const double out = inside_frame ? 0.0 : pen_width / 2.0 - 0.5;
            m_outer = base.grown(out);
            m_inner = base.grown(out - pen_width);
        }
    }
    // Rows that can hold pixels.
    int top() const { return static_cast<int>(std::floor((m_wide ? m_outer : m_base).top)) - 1; }
    int bottom() const { return static_cast<int>(std::ceil((m_wide ? m_outer : m_base).bottom)) + 1; }

    bool row(int y, ShapeRow& r)
    {
        r = {};
        int a = 0;
        int b = 0;
        if (!m_has_pen) {
            if (!shape_row(m_base, y, a, b))
                return false;
            r.fill0 = a;
            r.fill1 = b;
            return true;
        }
        if (m_wide) {
            if (!shape_row(m_outer, y, a, b))
                return false;
            int ia = 0;
            int ib = 0;
            if (shape_row(m_inner, y, ia, ib) && ia < ib) {
                ia = std::max(ia, a);
                ib = std::min(ib, b);
                add_pen(r, a, ia);
                add_pen(r, ib, b);
                r.fill0 = ia;
                r.fill1 = ib;
            } else {
                add_pen(r, a, b);
            }
            return true;
        }
        // The rows above and below, kept from the row before when the rows come in order.
        if (y == m_cached + 1) {
            m_near[0] = m_near[1];
            m_near[1] = m_near[2];
            m_near[2] = base_row(y + 1);
        } else {
            m_near[0] = base_row(y - 1);
            m_near[1] = base_row(y);
            m_near[2] = base_row(y + 1);
        }
        m_cached = y;
        if (!m_near[1].has)
            return false;
        a = m_near[1].a;
        b = m_near[1].b;
        // A pixel of the shape is on the outline when a neighbour above, below, left or
        // right lies outside it.
        int ia = a + 1;
        int ib = b - 1;
        if (m_near[0].has && m_near[2].has) {
            ia = std::max({ia, m_near[0].a, m_near[2].a});
            ib = std::min({ib, m_near[0].b, m_near[2].b});
        } else {
            ib = ia;
        }
        if (ia < ib) {
            add_pen(r, a, ia);
            add_pen(r, ib, b);
            r.fill0 = ia;
            r.fill1 = ib;
        } else {
            add_pen(r, a, b);
        }
        return true;
    }

private:
    struct Span {
        bool has = false;
        int a = 0;
        int b = 0;
    };
    Span base_row(int y) const
    {
        Span s;
        s.has = shape_row(m_base, y, s.a, s.b);
        return s;
    }
    static void add_pen(ShapeRow& r, int a, int b)
    {
        if (a < b) {
            r.pen[r.pens][0] = a;
            r.pen[r.pens][1] = b;
            ++r.pens;
        }
    }

    RoundShape m_base;
    RoundShape m_outer;
    RoundShape m_inner;
    bool m_has_pen;
    bool m_wide;
    int m_cached = -(1 << 30); // the row whose neighbours m_near holds
    Span m_near[3];
};

// The sector of an arc, pie or chord: angles counted counter-clockwise (y up) from the start
// radial to the end radial, around the centre of the bounding rectangle.
struct Sector {
    double cx = 0;
    double cy = 0;
    double start = 0;
    double span = two_pi;

    static double angle_of(double cx, double cy, double x, double y)
    {
        return std::atan2(-(y - cy), x - cx);
    }
    bool contains(double x, double y) const
    {
        if (span >= two_pi)
            return true;
        double a = std::fmod(angle_of(cx, cy, x, y) - start + 2 * two_pi, two_pi);
        return a <= span + 1e-9;
    }
};

// The point of the ellipse (centre cx, cy, radii rx, ry) in the direction of `angle`.
std::pair<double, double> ellipse_point(double cx, double cy, double rx, double ry, double angle)
{
    const double c = std::cos(angle);
    const double s = std::sin(angle);
    if (rx <= 0 || ry <= 0)
        return {cx, cy};
    const double t = 1 / std::sqrt((c / rx) * (c / rx) + (s / ry) * (s / ry));
    return {cx + t * c, cy - t * s};
}

// The geometry of an arc, a pie or a chord: the sector between the radials through the start
// and end points (pixel positions), where the radials meet the ellipse, and which side of the
// chord between those points the arc lies on.
struct ArcGeometry {
    Sector sector;
    std::pair<double, double> start_point;
    std::pair<double, double> end_point;
    double chord_side = 0;

    explicit ArcGeometry(const Rect& box)
    {
        sector.cx = (box.left + box.right) / 2.0;
        sector.cy = (box.top + box.bottom) / 2.0;
    }
    ArcGeometry(const Rect& box, const RoundShape& base, Point start, Point end)
        : ArcGeometry(box)
    {
        const double a1 = Sector::angle_of(sector.cx, sector.cy, start.x + 0.5, start.y + 0.5);
        const double a2 = Sector::angle_of(sector.cx, sector.cy, end.x + 0.5, end.y + 0.5);
        sector.start = a1;
        sector.span = std::fmod(a2 - a1 + 2 * two_pi, two_pi);
        if (sector.span < 1e-12)
            sector.span = two_pi; // one radial: the whole ellipse
        const double rx = base.rx - 0.5;
        const double ry = base.ry - 0.5;
        start_point = ellipse_point(sector.cx, sector.cy, rx, ry, a1);
        end_point = ellipse_point(sector.cx, sector.cy, rx, ry, a2);
        const auto mid = ellipse_point(sector.cx, sector.cy, rx, ry, a1 + sector.span / 2);
        chord_side = side_of(mid.first, mid.second);
    }
    double side_of(double x, double y) const
    {
        return (end_point.first - start_point.first) * (y - start_point.second)
            - (end_point.second - start_point.second) * (x - start_point.first);
    }
    bool on_arc_side(double x, double y) const
    {
        return sector.span >= two_pi || side_of(x, y) * chord_side >= 0;
    }
};

Paint brush_paint(const Brush& brush, const DcState& s, Point origin)
{
    Paint p;
    p.pixel = pixel_of(brush.colour);
    p.hatch = brush.style == brush_style::hatched ? brush.hatch : -1;
    p.opaque = s.bk_mode == opaque_mode;
    p.bk_pixel = pixel_of(s.bk_colour);
    p.pattern_origin = origin;
    return p;
}

// A styled one-pixel outline: its pattern runs counter-clockwise from the angle `from`.
void paint_styled_outline(SpanPainter& painter, const std::vector<Point>& pixels, const Sector& sector,
    double from, const PenPattern& pattern, bool opaque, std::uint32_t gap)
{
    std::vector<std::pair<double, Point>> order;
    order.reserve(pixels.size());
    for (const Point& p : pixels)
        order.push_back({std::fmod(Sector::angle_of(sector.cx, sector.cy, p.x + 0.5, p.y + 0.5) - from + 2 * two_pi, two_pi), p});
    std::sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    for (std::size_t i = 0; i < order.size(); ++i) {
        const Point& p = order[i].second;
        if (pattern.on(static_cast<long long>(i)))
            painter.pixel(p.x, p.y);
        else if (opaque)
            painter.pixel_in(p.x, p.y, gap);
    }
}

// A rectangle with a one-pixel pen (or none): its rows are known without the shape's rows.
void draw_thin_rectangle(const DrawTarget& t, const Rect& box, bool has_pen, bool fills,
    const Paint& fill_paint, const Paint& pen_paint)
{
    // The common case, a rectangle wholly visible in plain colours, is written straight into
    // the rows.
    const auto& clips = t.clip.rects();
    if (has_pen && clips.size() == 1 && clips[0].intersect(box) == box
        && t.surface->bounds().intersect(box) == box && pen_paint.rop2 == r2_copy
        && (!fills || (fill_paint.rop2 == r2_copy && fill_paint.hatch < 0))) {
        const std::uint32_t pen = pen_paint.pixel;
        const std::uint32_t inside = fill_paint.pixel;
        for (int y = box.top; y < box.bottom; ++y) {
            std::uint32_t* row = t.surface->row(y);
            if (y == box.top || y == box.bottom - 1) {
                std::fill(row + box.left, row + box.right, pen);
                continue;
            }
            row[box.left] = pen;
            row[box.right - 1] = pen;
            if (fills && box.right - box.left > 2)
                std::fill(row + box.left + 1, row + box.right - 1, inside);
        }
        t.surface->mark_dirty(box);
        return;
    }
    SpanPainter filler(*t.surface, t.clip, fill_paint);
    SpanPainter outliner(*t.surface, t.clip, pen_paint);
    const Rect& bounds = filler.bounds();
    if (!has_pen) {
        // Without a pen the inside ends one pixel early to the right and below.
        const int bottom = std::min(bounds.bottom, box.bottom - 1);
        for (int y = std::max(bounds.top, box.top); y < bottom; ++y)
            filler.span(y, box.left, box.right - 1);
        return;
    }
    const int last = box.bottom - 1;
    const int top = std::max(bounds.top, box.top);
    const int bottom = std::min(bounds.bottom, box.bottom);
    for (int y = top; y < bottom; ++y) {
        if (y == box.top || y == last) {
            outliner.span(y, box.left, box.right);
            continue;
        }
        outliner.span(y, box.left, box.left + 1);
        if (box.right - 1 > box.left)
            outliner.span(y, box.right - 1, box.right);
        if (fills)
            filler.span(y, box.left + 1, box.right - 1);
    }
}

} // namespace

bool Gdi::draw_shape(std::uint16_t dc, const ShapeRequest& request)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    const DcState& s = dc_of(dc)->state;
    // Logical units to the DC's device units, then to the surface.
    Rect box = t.map(Rect{limited(request.box.left), limited(request.box.top), limited(request.box.right),
        limited(request.box.bottom)});
    box = Rect{limited(box.left), limited(box.top), limited(box.right), limited(box.bottom)};
    box = box.offset(t.origin.x, t.origin.y);
    const Point start = t.map(request.start);
    const Point end = t.map(request.end);
    const Point corner{std::abs(t.map(Point{request.corner_width, 0}).x - t.map(Point{0, 0}).x),
        std::abs(t.map(Point{0, request.corner_height}).y - t.map(Point{0, 0}).y)};
    if (box.empty())
        return true;
    const Pen* pen = get<Pen>(s.pen);
    const bool has_pen = pen && pen->style != pen_style::null;
    const Brush* brush = get<Brush>(s.brush);
    const ShapeKind kind = request.kind;
    const bool fills = kind != ShapeKind::arc && brush && brush->style != brush_style::hollow;
    if (!has_pen && !fills)
        return true;

    RoundShape base{static_cast<double>(box.left), static_cast<double>(box.top),
        static_cast<double>(box.right), static_cast<double>(box.bottom), 0, 0};
    if (kind == ShapeKind::round_rect) {
        base.rx = corner.x / 2.0;
        base.ry = corner.y / 2.0;
    } else if (kind != ShapeKind::rectangle) {
        base.rx = (box.right - box.left) / 2.0;
        base.ry = (box.bottom - box.top) / 2.0;
    }
    // A wide pen is as wide in logical units as the DC maps them; a thin one stays one pixel.
    const int width = !has_pen ? 0
        : pen->width > 1 && t.scaled()
        ? std::max(1, std::abs(t.map(Point{pen->width, 0}).x - t.map(Point{0, 0}).x))
        : std::max(1, pen->width);
    ShapeRows rows(base, width, has_pen && pen->style == pen_style::inside_frame, has_pen);

    // Arcs, pies and chords keep what lies in their sector or on the arc's side of the chord.
    const bool sectored = kind == ShapeKind::arc || kind == ShapeKind::pie || kind == ShapeKind::chord;
    const ArcGeometry arc = sectored
        ? ArcGeometry(box, base, {limited(start.x) + t.origin.x, limited(start.y) + t.origin.y},
              {limited(end.x) + t.origin.x, limited(end.y) + t.origin.y})
        : ArcGeometry(box);
    const Sector& sector = arc.sector;
    auto in_fill = [&](int x, int y) {
        return kind == ShapeKind::pie ? sector.contains(x + 0.5, y + 0.5)
            : kind == ShapeKind::chord ? arc.on_arc_side(x + 0.5, y + 0.5)
                                       : true;
    };

    Paint fill_paint = fills ? brush_paint(*brush, s, t.origin) : Paint{};
    fill_paint.rop2 = s.rop2;
    Paint pen_paint;
    pen_paint.pixel = has_pen ? pixel_of(pen->colour) : 0;
    pen_paint.rop2 = s.rop2;
    const bool styled = has_pen && width <= 1 && pen->style >= pen_style::dash
        && pen->style <= pen_style::dash_dot_dot;
    if (kind == ShapeKind::rectangle && !styled && width <= 1) {
        draw_thin_rectangle(t, box, has_pen, fills, fill_paint, pen_paint);
        return true;
    }
    std::vector<Point> styled_pixels;
    {
        SpanPainter filler(*t.surface, t.clip, fill_paint);
        SpanPainter outliner(*t.surface, t.clip, pen_paint);
        const Rect& bounds = filler.bounds();
        const int top = std::max(bounds.top, rows.top());
        const int bottom = std::min(bounds.bottom, rows.bottom());
        ShapeRow r;
        for (int y = top; y < bottom; ++y) {
            if (!rows.row(y, r))
                continue;
            if (fills && r.fill0 < r.fill1) {
                const int x0 = std::max(r.fill0, bounds.left);
                const int x1 = std::min(r.fill1, bounds.right);
                if (kind == ShapeKind::pie || kind == ShapeKind::chord) {
                    for (int x = x0; x < x1; ++x)
                        if (in_fill(x, y))
                            filler.pixel(x, y);
                } else {
                    filler.span(y, x0, x1);
                }
            }
            if (!has_pen || styled)
                continue;
            for (int i = 0; i < r.pens; ++i) {
                const int x0 = std::max(r.pen[i][0], bounds.left);
                const int x1 = std::min(r.pen[i][1], bounds.right);
                if (!sectored) {
                    outliner.span(y, x0, x1);
                    continue;
                }
                for (int x = x0; x < x1; ++x)
                    if (sector.contains(x + 0.5, y + 0.5))
                        outliner.pixel(x, y);
            }
        }
        if (styled) {
            // The pattern's phase must not depend on the clip (the window DC and the shadow DC
            // clip differently): the whole outline is walked, unless the shape is far larger
            // than any surface.
            const bool whole = box.width() <= 16384 && box.height() <= 16384;
            const int from = whole ? rows.top() : top;
            const int to = whole ? rows.bottom() : bottom;
            for (int y = from; y < to; ++y) {
                if (!rows.row(y, r))
                    continue;
                for (int i = 0; i < r.pens; ++i) {
                    const int x0 = whole ? r.pen[i][0] : std::max(r.pen[i][0], bounds.left);
                    const int x1 = whole ? r.pen[i][1] : std::min(r.pen[i][1], bounds.right);
                    for (int x = x0; x < x1; ++x)
                        if (!sectored || sector.contains(x + 0.5, y + 0.5))
                            styled_pixels.push_back({x, y});
                }
            }
            paint_styled_outline(outliner, styled_pixels, sector, sectored ? sector.start : 0.0,
                pen_pattern(pen->style), s.bk_mode == opaque_mode, pixel_of(s.bk_colour));
        }
    }
    if (has_pen && (kind == ShapeKind::pie || kind == ShapeKind::chord) && sector.span < two_pi) {
        // The straight edges, in logical coordinates for draw_line.
        auto logical = [&](const std::pair<double, double>& p) {
            return Point{static_cast<int>(std::floor(p.first)) - t.origin.x,
                static_cast<int>(std::floor(p.second)) - t.origin.y};
        };
        const Point a = logical(arc.start_point);
        const Point b = logical(arc.end_point);
        if (kind == ShapeKind::pie) {
            const Point c = logical({sector.cx, sector.cy});
            draw_line(t, s, c, a);
            draw_line(t, s, c, b);
        } else {
            draw_line(t, s, a, b);
        }
    }
    return true;
}

bool Gdi::Rectangle(std::uint16_t dc, int left, int top, int right, int bottom)
{
    return draw_shape(dc, {ShapeKind::rectangle, {left, top, right, bottom}});
}

bool Gdi::Ellipse(std::uint16_t dc, int left, int top, int right, int bottom)
{
    return draw_shape(dc, {ShapeKind::ellipse, {left, top, right, bottom}});
}

bool Gdi::RoundRect(std::uint16_t dc, int left, int top, int right, int bottom, int corner_width,
    int corner_height)
{
    return draw_shape(dc, {ShapeKind::round_rect, {left, top, right, bottom}, corner_width, corner_height});
}

bool Gdi::Arc(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    return draw_shape(dc, {ShapeKind::arc, {left, top, right, bottom}, 0, 0, {x3, y3}, {x4, y4}});
}

bool Gdi::Pie(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    return draw_shape(dc, {ShapeKind::pie, {left, top, right, bottom}, 0, 0, {x3, y3}, {x4, y4}});
}

bool Gdi::Chord(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4)
{
    return draw_shape(dc, {ShapeKind::chord, {left, top, right, bottom}, 0, 0, {x3, y3}, {x4, y4}});
}

} // namespace zorv
