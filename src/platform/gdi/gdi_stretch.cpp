// The GDI's mapping modes, stretched copies, device-independent pictures and printer DCs.

#include "platform/gdi/gdi.h"

#include <cstdlib>
#include <utility>

namespace zorv {

namespace {

// Rounded division of a 64-bit product, for negative values too.
int scale(int value, int to, int from)
{
    // The product is taken in 64 bits because two ints can overflow 32. For a positive divisor,
    // halves round away from zero, the same on both sides of it: scale(5, 1, 2) gives (10 + 2) / 4
    // = 3 and scale(-5, 1, 2) gives -3.
    const long long n = static_cast<long long>(value) * to;
    const long long q = n >= 0 ? (2 * n + from) / (2LL * from) : -((-2 * n + from) / (2LL * from));
    // The clamp keeps an extreme ratio of extents from being cut to a wrong int by the cast.
    return static_cast<int>(std::clamp<long long>(q, -(1LL << 30), 1LL << 30));
}

// The source range [first, last) that dest column (or row) i of n takes from a source of
// `size` (both positive).
void source_range(int i, int n, int size, int& first, int& last)
{
    // Neighbouring ranges share their borders, so shrinking skips no source pixel and uses none
    // twice: 10 pixels onto 4 give 0..2, 2..5, 5..7 and 7..10.
    first = static_cast<int>(static_cast<long long>(i) * size / n);
    last = static_cast<int>(static_cast<long long>(i + 1) * size / n);
    // When stretching, the range can come out empty, and one pixel is taken instead: 2 pixels onto
    // 4 give 0, 0, 1, 1. As i is below n, first stays below size, so the widened range still ends
    // inside the source.
    if (last <= first)
        last = first + 1;
}

// Reduces the source block [x0, x1) by [y0, y1) to one destination pixel. Modes other than the
// three named ones, halftone among them, take the average.
std::uint32_t combine(const Bitmap& src, int mode, int x0, int x1, int y0, int y1)
{
    // The middle pixel stands for the block: columns 2..5 give (2 + 5 - 1) / 2 = 3. A block of one
    // pixel takes this way in every mode, since there is nothing to combine.
    if (mode == coloroncolor || (x1 - x0 == 1 && y1 - y0 == 1))
        return src.pixel((x0 + x1 - 1) / 2, (y0 + y1 - 1) / 2);
    std::uint32_t and_all = 0xFFFFFF, or_all = 0;
    std::uint64_t r = 0, g = 0, b = 0, n = 0;
    // Only pixels of the surface are read; what lies outside it counts once, as black.
    const Rect inside = Rect{x0, y0, x1, y1}.intersect(src.bounds());
    // However many pixels lie outside, they add a single black one: two white pixels inside and
    // two outside average to 510 / 3 = 170 per channel. For blackonwhite the result is black at
    // once; whiteonblack is unaffected.
    if (inside.width() * static_cast<long long>(inside.height()) < static_cast<long long>(x1 - x0) * (y1 - y0)) {
        and_all = 0;
        n = 1;
    }
    for (int y = inside.top; y < inside.bottom; ++y)
        for (int x = inside.left; x < inside.right; ++x) {
            const std::uint32_t p = src.row(y)[x];
            and_all &= p;
            or_all |= p;
            r += p >> 16 & 0xFF;
            g += p >> 8 & 0xFF;
            b += p & 0xFF;
            ++n;
        }
    // The AND works bit by bit, so one black pixel makes the whole block black and thin dark lines
    // survive shrinking; the OR below does the same for white.
    if (mode == blackonwhite)
        return and_all;
    if (mode == whiteonblack)
        return or_all;
    return n ? static_cast<std::uint32_t>((r / n) << 16 | (g / n) << 8 | (b / n)) : 0;
}

// One pixel of a ternary raster operation with a solid pattern: bit i of the operation's
// index byte is the result for (pattern, source, destination) bits = i.
std::uint32_t rop3(std::uint8_t index, std::uint32_t p, std::uint32_t s, std::uint32_t d)
{
    std::uint32_t out = 0;
    // For srccopy the index is 0xCC, with bits 2, 3, 6 and 7 set. Those are the cases where the
    // source bit is 1, so the terms add up to s.
    for (int i = 0; i < 8; ++i)
        if ((index >> i) & 1)
            out |= ((i & 4) ? p : ~p) & ((i & 2) ? s : ~s) & ((i & 1) ? d : ~d);
    // The complements set the top byte as well; pixels carry only 24 bits.
    return out & 0xFFFFFF;
}

} // namespace

Point DrawTarget::map(Point logical) const
{
    if (!scaled())
        return logical;
    return {scale(logical.x, viewport_ext.x, window_ext.x), scale(logical.y, viewport_ext.y, window_ext.y)};
}

int DrawTarget::map_length(int logical) const
{
    // Lengths follow the horizontal scale alone and lose the sign that a negative extent would
    // give them. A short length can round to 0 here.
    return scaled() ? std::abs(scale(logical, viewport_ext.x, window_ext.x)) : logical;
}

Rect DrawTarget::map(const Rect& logical) const
{
    // The corners are mapped rather than the size, so rectangles that share a logical edge also
    // share the device edge after rounding. Negative extents can swap the corners, hence the
    // ordering below.
    const Point a = map(Point{logical.left, logical.top});
    const Point b = map(Point{logical.right, logical.bottom});
    return {std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y)};
}

int Gdi::SetMapMode(std::uint16_t dc, int mode)
{
    DeviceContext* d = dc_of(dc);
    if (!d || (mode != mm_text && mode != mm_anisotropic))
        return 0;
    // Only the mode changes; the extents set earlier stay stored.
    return std::exchange(d->state.map_mode, mode);
}

bool Gdi::SetWindowExt(std::uint16_t dc, int x, int y)
{
    DeviceContext* d = dc_of(dc);
    // The window extent is the divisor in scale(), so 0 must never be stored.
    if (!d || x == 0 || y == 0)
        return false;
    d->state.window_ext = {x, y};
    return true;
}

bool Gdi::SetViewportExt(std::uint16_t dc, int x, int y)
{
    DeviceContext* d = dc_of(dc);
    if (!d || x == 0 || y == 0)
        return false;
    d->state.viewport_ext = {x, y};
    return true;
}

void Gdi::stretch_pixels(const DrawTarget& t, const DcState& s, Point d0, Point d1, const Bitmap& src,
    Point s0, Point s1, std::uint32_t rop)
{
    const int dw = std::abs(d1.x - d0.x), dh = std::abs(d1.y - d0.y);
    const int sw = std::abs(s1.x - s0.x), sh = std::abs(s1.y - s0.y);
    // source_range() divides by the destination size, and an empty source has no pixel to take.
    if (dw == 0 || dh == 0 || sw == 0 || sh == 0)
        return;
    // Reversing both source and destination cancels out; only one reversed side mirrors.
    const bool mirror_x = (d1.x < d0.x) != (s1.x < s0.x);
    const bool mirror_y = (d1.y < d0.y) != (s1.y < s0.y);
    const Rect dest = Rect{std::min(d0.x, d1.x), std::min(d0.y, d1.y), std::max(d0.x, d1.x),
        std::max(d0.y, d1.y)}.offset(t.origin.x, t.origin.y);
    // Only the part the clip lets through is computed: a huge target costs no more than the
    // surface. The source is read whole first, so a copy within one surface may overlap.
    const Rect needed = dest.intersect(t.clip.bounds());
    if (needed.empty())
        return;
    const int sx = std::min(s0.x, s1.x), sy = std::min(s0.y, s1.y);
    // Each visible column's source range is kept as a pair, first then last, because it is the
    // same for every row.
    std::vector<int> cols(static_cast<std::size_t>(needed.width()) * 2);
    for (int px = needed.left; px < needed.right; ++px) {
        // Counted from the full destination's edge, not the clipped one, so a partial repaint
        // picks the same source pixels as a whole one. Mirrored with dw = 4, column 0 takes range
        // 3.
        int i = px - dest.left;
        if (mirror_x)
            i = dw - 1 - i;
        int first = 0, last = 0;
        source_range(i, dw, sw, first, last);
        cols[2 * static_cast<std::size_t>(px - needed.left)] = sx + first;
        cols[2 * static_cast<std::size_t>(px - needed.left) + 1] = sx + last;
    }
    Bitmap copy(needed.width(), needed.height(), 0);
    for (int py = needed.top; py < needed.bottom; ++py) {
        int j = py - dest.top;
        if (mirror_y)
            j = dh - 1 - j;
        int first = 0, last = 0;
        source_range(j, dh, sh, first, last);
        std::uint32_t* out = copy.row(py - needed.top);
        for (int c = 0; c < needed.width(); ++c)
            out[c] = combine(src, s.stretch_mode, cols[2 * static_cast<std::size_t>(c)],
                cols[2 * static_cast<std::size_t>(c) + 1], sy + first, sy + last);
    }
    const Brush* brush = get<Brush>(s.brush);
    const std::uint32_t pattern = brush ? pixel_of(brush->colour) : 0xFFFFFF;
    const auto index = static_cast<std::uint8_t>(rop >> 16);
    for (const Rect& clip : t.clip.rects()) {
        const Rect area = needed.intersect(clip);
        for (int py = area.top; py < area.bottom; ++py) {
            std::uint32_t* out = t.surface->row(py);
            // Shifted so that the surface column px indexes both rows.
            const std::uint32_t* in = copy.row(py - needed.top) - needed.left;
            for (int px = area.left; px < area.right; ++px)
                out[px] = rop == rop::srccopy ? in[px] : rop3(index, pattern, in[px], out[px]);
        }
        t.surface->mark_dirty(area);
    }
}

bool Gdi::StretchBlt(std::uint16_t dest, int x, int y, int width, int height, std::uint16_t src,
    int src_x, int src_y, int src_w, int src_h, std::uint32_t rop)
{
    DrawTarget t;
    if (!target_of(dest, t) || width == 0 || height == 0)
        return false;
    const DcState& ds = dc_of(dest)->state;
    const Point d0 = t.map(Point{x, y});
    // The far corner is mapped, not the size, so adjoining blits meet without gaps or overlap
    // after rounding.
    const Point d1 = t.map(Point{x + width, y + height});
    const std::uint8_t index = static_cast<std::uint8_t>(rop >> 16);
    // Compares the results for source bit 1 with those for source bit 0. For patcopy (0xF0) both
    // sides are 0x30, so the source has no effect and src need not name a DC. PatBlt gets the
    // logical coordinates, not d0 and d1.
    if (((index >> 2) & 0x33) == (index & 0x33))
        return PatBlt(dest, x, y, width, height, rop);
    DrawTarget st;
    if (!target_of(src, st) || src_w == 0 || src_h == 0)
        return false;
    Point s0 = st.map(Point{src_x, src_y});
    Point s1 = st.map(Point{src_x + src_w, src_y + src_h});
    // stretch_pixels() adds the destination's origin itself but expects source corners in surface
    // pixels.
    s0 = {s0.x + st.origin.x, s0.y + st.origin.y};
    s1 = {s1.x + st.origin.x, s1.y + st.origin.y};
    stretch_pixels(t, ds, d0, d1, *st.surface, s0, s1, rop);
    return true;
}

bool Gdi::StretchDIBits(std::uint16_t dest, int x, int y, int width, int height, int src_x,
    int src_y, int src_w, int src_h, const Bitmap& picture, std::uint32_t rop)
{
    DrawTarget t;
    if (!target_of(dest, t) || width == 0 || height == 0 || src_w == 0 || src_h == 0)
        return false;
    // The picture has no DC, so its coordinates are used as they are, without mapping or origin.
    stretch_pixels(t, dc_of(dest)->state, t.map(Point{x, y}), t.map(Point{x + width, y + height}),
        picture, {src_x, src_y}, {src_x + src_w, src_y + src_h}, rop);
    return true;
}

std::uint16_t Gdi::create_bitmap(Bitmap pixels, int bits_per_pixel)
{
    BitmapObject b;
    b.pixels = std::move(pixels);
    b.bits_per_pixel = bits_per_pixel;
    return add(std::move(b));
}

int Gdi::bitmap_bits_per_pixel(std::uint16_t bitmap)
{
    const auto* b = get<BitmapObject>(bitmap);
    return b ? b->bits_per_pixel : 0;
}

std::uint16_t Gdi::create_printer_dc(int width_px, int height_px, int dpi)
{
    if (width_px <= 0 || height_px <= 0 || dpi <= 0)
        return 0;
    const std::uint16_t page = create_bitmap(Bitmap(width_px, height_px, 0xFFFFFF), 24);
    if (!page)
        return 0;
    DeviceContext d;
    d.kind = DcKind::printer;
    d.printer_dpi = dpi;
    d.state.pen = m_stock[stock::black_pen];
    d.state.brush = m_stock[stock::white_brush];
    d.state.font = m_stock[stock::system_font];
    d.state.bitmap = page;
    const std::uint16_t dc = add(d);
    // The page is not yet marked as selected, so DeleteObject can still free it.
    if (!dc) {
        DeleteObject(page);
        return 0;
    }
    // Possible only once the DC has its handle; from here on the page cannot be deleted on its
    // own.
    get<BitmapObject>(page)->selected_into = dc;
    return dc;
}

Bitmap* Gdi::printer_page(std::uint16_t dc)
{
    const DeviceContext* d = dc_of(dc);
    if (!d || d->kind != DcKind::printer)
        return nullptr;
    return bitmap_pixels(d->state.bitmap);
}

int Gdi::printer_caps(const DeviceContext& d, int index) const
{
    // get() is not const; the page is only read here.
    const auto* page = const_cast<Gdi*>(this)->get<BitmapObject>(d.state.bitmap);
    switch (index) {
    case caps::horzres: return page ? page->pixels.width() : 0;
    case caps::vertres: return page ? page->pixels.height() : 0;
    case caps::bitspixel: return 24;
    case caps::planes: return 1;
    // The usual answer for a device with more than 8 bits per pixel.
    case caps::numcolors: return -1;
    case caps::logpixelsx:
    case caps::logpixelsy: return d.printer_dpi;
    default: return 0;
    }
}

} // namespace zorv
