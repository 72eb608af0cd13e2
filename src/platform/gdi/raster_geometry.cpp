// The rows of the rasterizer's shapes: round-cornered rectangles (rectangles, rounded
// rectangles, ellipses), wide lines and convex polygons. A pixel belongs to a shape when its
// centre lies inside it (on the edge counts as inside).

#include "platform/gdi/raster.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace zorv {

namespace {

constexpr double epsilon = 1e-9;

// Pixels whose centres (x + 0.5) lie in [lo, hi].
bool centres_in(double lo, double hi, int& x0, int& x1)
{
    if (!(lo <= hi))
        return false;
    // Far beyond any surface: the painter cuts to the clip anyway.
    lo = std::max(lo, -1e9);
    hi = std::min(hi, 1e9);
    x0 = static_cast<int>(std::ceil(lo - 0.5 - epsilon));
    x1 = static_cast<int>(std::floor(hi - 0.5 + epsilon)) + 1;
    return x0 < x1;
}

// Pixels whose positions (x) lie in [lo, hi]: the pixel-centred frame of lines.
bool positions_in(double lo, double hi, int& x0, int& x1) { return centres_in(lo + 0.5, hi + 0.5, x0, x1); }

} // namespace

RoundShape RoundShape::grown(double amount) const
{
    RoundShape s{left - amount, top - amount, right + amount, bottom + amount, rx, ry};
    if (rx > 0 && ry > 0) {
        s.rx = std::max(0.0, rx + amount);
        s.ry = std::max(0.0, ry + amount);
    }
    return s;
}

bool shape_row(const RoundShape& s, int y, int& x0, int& x1)
{
    const double yc = y + 0.5;
    if (s.right < s.left || s.bottom < s.top || yc < s.top - epsilon || yc > s.bottom + epsilon)
        return false;
    const double rx = std::min(s.rx, (s.right - s.left) / 2);
    const double ry = std::min(s.ry, (s.bottom - s.top) / 2);
    double inset = 0;
    if (rx > 0 && ry > 0) {
        double dy = 0;
        if (yc < s.top + ry)
            dy = s.top + ry - yc;
        else if (yc > s.bottom - ry)
            dy = yc - (s.bottom - ry);
        if (dy > 0) {
            const double t = std::min(dy / ry, 1.0);
            inset = rx * (1 - std::sqrt(1 - t * t));
        }
    }
    return centres_in(s.left + inset, s.right - inset, x0, x1);
}

bool wide_line_row(double ax, double ay, double bx, double by, double width, int y, int& x0, int& x1)
{
    const double r = width / 2;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    auto disc = [&](double cx, double cy) {
        const double d = y - cy;
        if (std::fabs(d) > r)
            return;
        const double h = std::sqrt(r * r - d * d);
        lo = std::min(lo, cx - h);
        hi = std::max(hi, cx + h);
    };
    disc(ax, ay);
    disc(bx, by);
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    if (length2 > 0) {
        // The band between the caps: 0 <= (p - a).d <= |d|^2 and |(p - a) x d| <= r |d|, each
        // a range of x on this row.
        double band_lo = -std::numeric_limits<double>::infinity();
        double band_hi = -band_lo;
        bool empty = false;
        auto limit = [&](double c, double k, double from, double to) {
            // from <= c x + k <= to
            if (std::fabs(c) < epsilon) {
                empty = empty || k < from - epsilon || k > to + epsilon;
                return;
            }
            double a = (from - k) / c;
            double b = (to - k) / c;
            if (a > b)
                std::swap(a, b);
            band_lo = std::max(band_lo, a);
            band_hi = std::min(band_hi, b);
        };
        const double ry = y - ay;
        limit(dx, -ax * dx + ry * dy, 0, length2);
        const double reach = r * std::sqrt(length2);
        limit(dy, -ax * dy - ry * dx, -reach, reach);
        if (!empty && band_lo <= band_hi) {
            lo = std::min(lo, band_lo);
            hi = std::max(hi, band_hi);
        }
    }
    return positions_in(lo, hi, x0, x1);
}

bool convex_row(const std::vector<std::pair<double, double>>& corners, int y, int& x0, int& x1)
{
    const double yc = y + 0.5;
    double lo = std::numeric_limits<double>::infinity();
    double hi = -lo;
    const std::size_t n = corners.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto [px, py] = corners[i];
        const auto [qx, qy] = corners[(i + 1) % n];
        if ((yc < std::min(py, qy)) || (yc > std::max(py, qy)))
            continue;
        if (py == qy) {
            lo = std::min({lo, px, qx});
            hi = std::max({hi, px, qx});
            continue;
        }
        const double x = px + (yc - py) * (qx - px) / (qy - py);
        lo = std::min(lo, x);
        hi = std::max(hi, x);
    }
    return centres_in(lo, hi, x0, x1);
}

} // namespace zorv
