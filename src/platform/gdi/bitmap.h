#pragma once
// A 32-bit pixel surface (0x00RRGGBB per pixel). Every access is clipped to the surface, so
// no coordinate can reach outside it.

#include "platform/gdi/geometry.h"

#include <cstdint>
#include <vector>

namespace zorv {

// Colour references of the 16-bit API are 0x00BBGGRR; pixels are 0x00RRGGBB.
inline std::uint32_t pixel_of(std::uint32_t colour_ref)
{
    return ((colour_ref & 0xFF) << 16) | (colour_ref & 0xFF00) | ((colour_ref >> 16) & 0xFF);
}
inline std::uint32_t colour_ref_of(std::uint32_t pixel) { return pixel_of(pixel); }

class Bitmap {
public:
    Bitmap() = default;
    Bitmap(int width, int height, std::uint32_t fill = 0xFFFFFF);
    // A surface of `width` x `height` pixels of `fill` whose memory is taken when a pixel is
    // first read or drawn (a large screen that a run may never draw on costs nothing until
    // then). It reads as the same pixels as one made at once.
    static Bitmap deferred(int width, int height, std::uint32_t fill);

    int width() const { return m_width; }
    int height() const { return m_height; }
    Rect bounds() const { return {0, 0, m_width, m_height}; }
    std::uint32_t* row(int y)
    {
        if (m_deferred)
            make_pixels();
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    const std::uint32_t* row(int y) const
    {
        if (m_deferred)
            make_pixels();
        return m_pixels.data() + static_cast<std::size_t>(y) * m_width;
    }
    std::uint32_t pixel(int x, int y) const
    {
        return bounds().contains({x, y}) ? row(y)[x] : 0;
    }
    void set_pixel(int x, int y, std::uint32_t p)
    {
        if (bounds().contains({x, y})) {
            row(y)[x] = p;
            mark_dirty({x, y, x + 1, y + 1});
        }
    }
    void fill(const Rect& r, std::uint32_t p);
    // Gives the bitmap a new size without filling it: its pixels are left undefined, for a
    // scratch surface that is written whole before it is read. Its memory is kept for reuse.
    void reshape(int width, int height);
    // Moves the pixels of `area` by (dx, dy); what moves out of `area` is lost, what is
    // uncovered keeps its old pixels.
    void scroll(const Rect& area, int dx, int dy);

    // The part changed since the last take_dirty (for presenting on a host window).
    void mark_dirty(const Rect& r) { m_dirty = m_dirty.unite(r.intersect(bounds())); }
    Rect take_dirty()
    {
        Rect d = m_dirty;
        m_dirty = {};
        return d;
    }
    const std::vector<std::uint32_t>& pixels() const
    {
        if (m_deferred)
            make_pixels();
        return m_pixels;
    }
    // True while a deferred surface has not taken its memory yet.
    bool pixels_deferred() const { return m_deferred; }
    // While this surface holds no pixels yet: draws its rectangle `from` onto `dest` with
    // `from`'s top-left corner at `to`, as the fills it is made of (so a deferred `dest` stays
    // deferred), and returns true. False, drawing nothing, once the pixels are real.
    bool copy_deferred(const Rect& from, Bitmap& dest, Point to) const;

private:
    void make_pixels() const;
    int m_width = 0;
    int m_height = 0;
    // A deferred surface holds no pixels until first use; then all of them are m_fill with
    // m_fills drawn over it in order (rectangles inside the surface). Past max_fills the
    // pixels are made.
    static constexpr std::size_t max_fills = 64;
    struct AreaFill {
        Rect area;
        std::uint32_t pixel;
    };
    mutable std::vector<std::uint32_t> m_pixels;
    mutable bool m_deferred = false;
    std::uint32_t m_fill = 0;
    mutable std::vector<AreaFill> m_fills;
    Rect m_dirty;
};

// Writes the bitmap as an 8-bit RGB PNG file; false when it cannot be written.
bool write_png(const Bitmap& bitmap, const char* path);
// Reads an RGB(A) PNG file; an empty bitmap when it cannot be read.
Bitmap read_png(const char* path);

} // namespace zorv
