/*
 * Models screen areas as half-open rectangles and as sets of them. Because right and bottom are
 * exclusive, two rectangles can share an edge coordinate without sharing a pixel, and Region
 * relies on this when it cuts rectangles apart. Region does its clipping and cutting through
 * Rect::intersect and drops empty results, so its list holds only non-empty rectangles. Adding
 * cuts the new rectangle against the list first and then appends what is left.
 */
#pragma once
// Points and rectangles of the window system: screen pixels, right and bottom exclusive.

#include <algorithm>
#include <vector>

namespace zorv {

struct Point {
    int x = 0;
    int y = 0;
    friend bool operator==(const Point&, const Point&) = default;
};

struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool empty() const { return right <= left || bottom <= top; }
    bool contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    Rect offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    Rect intersect(const Rect& o) const
    {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right),
            std::min(bottom, o.bottom)};
        // Rectangles that miss each other give crossed edges, such as left 20 and right 10; these
        // become the all-zero rectangle, so every empty overlap compares equal.
        return r.empty() ? Rect{} : r;
    }
    Rect unite(const Rect& o) const
    {
        // An empty operand is skipped rather than merged, otherwise its zero corner would stretch
        // the result to the origin. Region::bounds depends on this, as it starts from an empty
        // Rect.
        if (empty())
            return o;
        if (o.empty())
            return *this;
        return {std::min(left, o.left), std::min(top, o.top), std::max(right, o.right),
            std::max(bottom, o.bottom)};
    }
    friend bool operator==(const Rect&, const Rect&) = default;
};

// A region as a list of disjoint rectangles: enough for visible regions of a few windows.
class Region {
public:
    Region() = default;
    explicit Region(const Rect& r)
    {
        if (!r.empty())
            m_rects.push_back(r);
    }
    const std::vector<Rect>& rects() const { return m_rects; }
    bool empty() const { return m_rects.empty(); }
    Rect bounds() const
    {
        Rect b;
        for (const Rect& r : m_rects)
            b = b.unite(r);
        return b;
    }
    void intersect(const Rect& clip)
    {
        std::vector<Rect> out;
        for (const Rect& r : m_rects)
            if (Rect i = r.intersect(clip); !i.empty())
                out.push_back(i);
        m_rects = std::move(out);
    }
    // Removes `hole` from every rectangle, splitting into at most four pieces each.
    void subtract(const Rect& hole)
    {
        std::vector<Rect> out;
        for (const Rect& r : m_rects) {
            Rect i = r.intersect(hole);
            if (i.empty()) {
                out.push_back(r);
                continue;
            }
            // The strips above and below take the full width, and the side pieces only the rows of
            // the hole, so no pixel lands in two pieces. Cutting {3,3,6,6} from {0,0,10,10} leaves
            // {0,0,10,3}, {0,6,10,10}, {0,3,3,6} and {6,3,10,6}: 30 + 40 + 9 + 12 = 91 pixels.
            if (i.top > r.top)
                out.push_back({r.left, r.top, r.right, i.top});
            if (i.bottom < r.bottom)
                out.push_back({r.left, i.bottom, r.right, r.bottom});
            if (i.left > r.left)
                out.push_back({r.left, i.top, i.left, i.bottom});
            if (i.right < r.right)
                out.push_back({i.right, i.top, r.right, i.bottom});
        }
        m_rects = std::move(out);
    }
    void add(const Rect& r)
    {
        if (r.empty())
            return;
        // Keep the pieces disjoint: add only what is not covered yet.
        Region piece(r);
        for (const Rect& have : m_rects)
            piece.subtract(have);
        m_rects.insert(m_rects.end(), piece.m_rects.begin(), piece.m_rects.end());
    }

private:
    std::vector<Rect> m_rects;
};

} // namespace zorv
