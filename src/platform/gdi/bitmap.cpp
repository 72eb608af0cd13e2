/*
 * Keeps a pixel surface in one of two states: real pixels in m_pixels, or a deferred recipe of one
 * base colour plus a short ordered list of rectangle fills. Drawing that cannot be kept as a fill
 * reaches the memory through row(), which turns the recipe into pixels first. Fills and scrolls
 * also widen the dirty rectangle.
 */
#include "platform/gdi/bitmap.h"

#include <cstring>

namespace zorv {

Bitmap::Bitmap(int width, int height, std::uint32_t fill)
    : m_width(std::max(width, 0))
    , m_height(std::max(height, 0))
    , m_pixels(static_cast<std::size_t>(m_width) * m_height, fill)
{
}

Bitmap Bitmap::deferred(int width, int height, std::uint32_t fill)
{
    Bitmap b;
    b.m_width = std::max(width, 0);
    b.m_height = std::max(height, 0);
    b.m_fill = fill;
    b.m_deferred = true;
    return b;
}

// Const because reading a pixel may trigger it; the members it changes are mutable. The fills are
// replayed oldest first, so later ones cover earlier ones.
void Bitmap::make_pixels() const
{
    m_deferred = false;
    m_pixels.assign(static_cast<std::size_t>(m_width) * m_height, m_fill);
    for (const AreaFill& f : m_fills)
        for (int y = f.area.top; y < f.area.bottom; ++y) {
            std::uint32_t* r = m_pixels.data() + static_cast<std::size_t>(y) * m_width;
            std::fill(r + f.area.left, r + f.area.right, f.pixel);
        }
    m_fills.clear();
    m_fills.shrink_to_fit();
}

bool Bitmap::copy_deferred(const Rect& from, Bitmap& dest, Point to) const
{
    if (!m_deferred)
        return false;
    // With `from` starting at (10, 10) and `to` at (0, 0), both offsets are -10, so a fill at (15,
    // 12) lands at (5, 2).
    const int dx = to.x - from.left;
    const int dy = to.y - from.top;
    auto put = [&](const Rect& area, std::uint32_t p) {
        Rect part = area.intersect(from);
        if (!part.empty())
            dest.fill(part.offset(dx, dy), p);
    };
    // The base colour must go first, as the fills lie over it.
    put(bounds(), m_fill);
    for (const AreaFill& f : m_fills)
        put(f.area, f.pixel);
    return true;
}

void Bitmap::reshape(int width, int height)
{
    m_deferred = false;
    m_fills.clear();
    m_width = std::max(width, 0);
    m_height = std::max(height, 0);
    m_pixels.resize(static_cast<std::size_t>(m_width) * m_height);
    m_dirty = {};
}

void Bitmap::fill(const Rect& r, std::uint32_t p)
{
    Rect c = r.intersect(bounds());
    if (c.empty())
        return;
    // A fill of everything hides all earlier fills, so the list can be dropped.
    if (m_deferred && c == bounds()) {
        // The whole surface still unmade: it becomes that colour, still without memory.
        m_fill = p;
        m_fills.clear();
        mark_dirty(c);
        return;
    }
    if (m_deferred && m_fills.size() < max_fills) {
        // Part of it: the fill is remembered and drawn when the pixels are made.
        m_fills.push_back({c, p});
        mark_dirty(c);
        return;
    }
    // On a deferred surface whose list is full, the first row() call makes the pixels, earlier
    // fills included, before this one is drawn.
    for (int y = c.top; y < c.bottom; ++y)
        std::fill(row(y) + c.left, row(y) + c.right, p);
    mark_dirty(c);
}

void Bitmap::scroll(const Rect& area, int dx, int dy)
{
    Rect a = area.intersect(bounds());
    // Clipping the moved area to the original also keeps the source, dest shifted back, inside the
    // area.
    Rect dest = a.offset(dx, dy).intersect(a);
    if (dest.empty())
        return;
    const int width_px = dest.width();
    auto copy_row = [&](int y) {
        std::memmove(row(y) + dest.left, row(y - dy) + dest.left - dx,
            static_cast<std::size_t>(width_px) * sizeof(std::uint32_t));
    };
    // Moving down copies the bottom row first: with dy = 1 row y reads row y - 1, which must not
    // have been overwritten yet. Overlap within a row is left to memmove.
    if (dy > 0)
        for (int y = dest.bottom - 1; y >= dest.top; --y)
            copy_row(y);
    else
        for (int y = dest.top; y < dest.bottom; ++y)
            copy_row(y);
    mark_dirty(a);
}

} // namespace zorv
