/*
 * Keeps pens, brushes, fonts, bitmaps and device contexts in one table and draws through them onto
 * bitmaps or the screen. A 16-bit handle is handle_base plus the slot number, and 0 means no
 * object or failure. The drawing calls first have target_of turn a DC into a surface, an origin
 * and a clip region, then work through the clip's rectangles. Solid, patterned and combined fills
 * meet in fill_with_rop, while text and plain copies write their rows directly. Deleted slots are
 * emptied and reused.
 */
#include "platform/gdi/gdi.h"

#include "platform/gdi/raster.h"

#include <cstring>
#include <utility>

namespace zorv {

namespace {

// Bounds the table because handles have just 16 bits; add reports 0 once this many slots exist and
// none is free.
constexpr std::size_t max_objects = 0x3F00;

// Ties a stock object number to the cell that programs are told about, the code page that maps
// bytes to glyphs and the weight of the file to look for.
struct StockFontEntry {
    int index;
    TextMetrics metrics;
    CodePage page;
    bool bold;
};

// The descent is what the ascent leaves: 15 - 12 = 3. Average and maximum width are equal because
// the cells are fixed.
TextMetrics cell_metrics(int width, int height, int ascent, int external_leading, int weight)
{
    TextMetrics m;
    m.height = height;
    m.ascent = ascent;
    m.descent = height - ascent;
    m.external_leading = external_leading;
    m.ave_char_width = width;
    m.max_char_width = width;
    m.weight = weight;
    return m;
}

// The classic cells of the display's stock fonts: the fixed system font 8x15 with two pixels of
// external leading, the OEM terminal font 8x12, the ANSI fixed font 8x13.
const StockFontEntry stock_fonts[] = {
    {stock::system_fixed_font, cell_metrics(8, 15, 12, 2, 700), CodePage::ansi, true},
    {stock::system_font, cell_metrics(8, 15, 12, 2, 700), CodePage::ansi, true},
    {stock::oem_fixed_font, cell_metrics(8, 12, 10, 0, 400), CodePage::oem, false},
    {stock::ansi_fixed_font, cell_metrics(8, 13, 11, 0, 400), CodePage::ansi, false},
    {stock::ansi_var_font, cell_metrics(8, 13, 11, 0, 400), CodePage::ansi, false},
    {stock::device_default_font, cell_metrics(8, 15, 12, 2, 700), CodePage::ansi, true},
};

} // namespace

// Creates the stock objects through add, like ordinary ones; stock then recognises their handles
// so that DeleteObject refuses them.
Gdi::Gdi(DisplaySurface& display)
    : m_display(display)
{
    auto solid = [](Colour c) { return Brush{0, c}; };
    m_stock[stock::white_brush] = add(solid(0xFFFFFF));
    m_stock[stock::ltgray_brush] = add(solid(0xC0C0C0));
    m_stock[stock::gray_brush] = add(solid(0x808080));
    m_stock[stock::dkgray_brush] = add(solid(0x404040));
    m_stock[stock::black_brush] = add(solid(0x000000));
    m_stock[stock::null_brush] = add(Brush{1, 0});
    m_stock[stock::white_pen] = add(Pen{0, 1, 0xFFFFFF});
    m_stock[stock::black_pen] = add(Pen{0, 1, 0x000000});
    m_stock[stock::null_pen] = add(Pen{5, 1, 0});
    // The fonts get separate handles because stock_font_of finds out which stock font is meant by
    // comparing handles.
    for (int i : {stock::oem_fixed_font, stock::ansi_fixed_font, stock::ansi_var_font,
             stock::system_font, stock::device_default_font, stock::system_fixed_font})
        m_stock[i] = add(FontObject{});
    // Stored as the same empty value that marks a freed slot; is_object tells the two apart by
    // asking stock.
    m_stock[stock::default_palette] = add(std::monostate{});
    // Shares the null brush's handle, so it must come after that brush has been added.
    m_stock[9] = m_stock[stock::null_brush];
    // A single white pixel that new memory DCs start with, so they have a surface before a bitmap
    // is selected.
    BitmapObject one;
    one.pixels = Bitmap(1, 1, 0xFFFFFF);
    one.bits_per_pixel = 1;
    m_default_bitmap = add(std::move(one));
}

Gdi::~Gdi() = default;

// Freed slots are used before the table grows, and the handle freed last is given out first. A
// caller must therefore forget a handle once it is deleted: the same number may soon name another
// object.
std::uint16_t Gdi::add(Object object)
{
    if (!m_free.empty()) {
        std::uint16_t h = m_free.back();
        m_free.pop_back();
        m_objects[h - handle_base] = std::move(object);
        return h;
    }
    if (m_objects.size() >= max_objects)
        return 0;
    m_objects.push_back(std::move(object));
    return static_cast<std::uint16_t>(handle_base + m_objects.size() - 1);
}

// The default bitmap is not in m_stock and so is tested by itself. Unfilled entries of m_stock are
// 0, and the test for 0 keeps handle 0 from counting as stock.
bool Gdi::stock(std::uint16_t handle) const
{
    if (handle == m_default_bitmap)
        return true;
    for (std::uint16_t s : m_stock)
        if (s == handle && s != 0)
            return true;
    return false;
}

// DCs do not count, which keeps DeleteObject off them; DeleteDC is their way out. An empty slot
// counts only if it is the stock palette.
bool Gdi::is_object(std::uint16_t handle) const
{
    if (handle < handle_base || static_cast<std::size_t>(handle - handle_base) >= m_objects.size())
        return false;
    const Object& o = m_objects[handle - handle_base];
    return !std::holds_alternative<DeviceContext>(o)
        && !(std::holds_alternative<std::monostate>(o) && !stock(handle));
}

DeviceContext* Gdi::dc_of(std::uint16_t dc) { return get<DeviceContext>(dc); }
const DeviceContext* Gdi::dc_of(std::uint16_t dc) const
{
    // get exists for a non-const object; the pointer goes back to const on return, so the caller
    // cannot change the DC through it.
    return const_cast<Gdi*>(this)->get<DeviceContext>(dc);
}

std::uint16_t Gdi::GetStockObject(int index)
{
    if (index < 0 || index > stock::last)
        return 0;
    return m_stock[index];
}

// Builds the font at first use and keeps it. An index that is not in the table falls back to the
// first entry, and the cache is keyed by the entry's own index, so such calls share one font.
const FixedFont& Gdi::stock_font(int index)
{
    const StockFontEntry* entry = &stock_fonts[0];
    for (const StockFontEntry& s : stock_fonts)
        if (s.index == index)
            entry = &s;
    auto& slot = m_fonts[entry->index];
    if (!slot) {
        // The 8x13 file serves the other cell sizes too, shifted to their baselines. A glyph that
        // rises 11 rows starts at row 1 in the 8x15 cell with ascent 12; in the 8x12 cell with
        // ascent 10 it would start at row -1, so its top row is cropped.
        std::string file = find_bitmap_font(8, 13, entry->bold);
        slot = std::make_shared<FixedFont>(entry->metrics, entry->page, file);
    }
    return *slot;
}

// Answers from the table alone, without searching for a font file or rendering glyphs.
const TextMetrics& Gdi::stock_font_metrics(int index) const
{
    const StockFontEntry* entry = &stock_fonts[0];
    for (const StockFontEntry& s : stock_fonts)
        if (s.index == index)
            entry = &s;
    return entry->metrics;
}

// The mask drops the high byte and keeps the 24 bits of colour.
std::uint16_t Gdi::CreateSolidBrush(Colour colour) { return add(Brush{0, colour & 0xFFFFFF}); }

// The DC is checked but lends nothing to the bitmap. Negative sizes are refused and 0 becomes 1.
// The limit is on the area: 5000x3000 passes with 15,000,000 pixels, 5000x4000 does not, as the
// limit is 16,777,216.
std::uint16_t Gdi::CreateCompatibleBitmap(std::uint16_t dc, int width, int height)
{
    if (!dc_of(dc) || width < 0 || height < 0)
        return 0;
    // As large as a screen at most: a script's size never makes an unbounded allocation.
    if (static_cast<long long>(width) * height > 4096LL * 4096LL)
        return 0;
    BitmapObject b;
    // Black; its memory is taken when it is first drawn on or read.
    const int w = std::max(width, 1);
    const int h = std::max(height, 1);
    // Both forms start black. The deferred one is the reason BitBlt asks a source whether its
    // pixels exist yet.
    b.pixels = lazy_bitmaps ? Bitmap::deferred(w, h, 0x000000) : Bitmap(w, h, 0x000000);
    return add(std::move(b));
}

bool Gdi::DeleteObject(std::uint16_t object)
{
    if (stock(object) || !is_object(object))
        return false;
    // A bitmap records the one DC that holds it, so a look at the bitmap is enough.
    if (auto* b = get<BitmapObject>(object); b && b->selected_into)
        return false;
    // Pens, brushes and fonts may be selected into several DCs at once and keep no record of it,
    // so the whole table is searched for a user.
    for (const Object& o : m_objects)
        if (const auto* d = std::get_if<DeviceContext>(&o))
            if (d->state.pen == object || d->state.brush == object || d->state.font == object)
                return false;
    // Emptying the slot destroys the object and makes is_object reject the handle, which also
    // keeps a second delete from putting it on the free list twice.
    m_objects[object - handle_base] = std::monostate{};
    m_free.push_back(object);
    return true;
}

// The kind stored in the slot decides which setting of the DC changes. The former handle is
// returned so that the caller can select it back; 0 means nothing changed, as for a DC or an empty
// slot passed as object.
std::uint16_t Gdi::SelectObject(std::uint16_t dc, std::uint16_t object)
{
    DeviceContext* d = dc_of(dc);
    if (!d || object < handle_base || static_cast<std::size_t>(object - handle_base) >= m_objects.size())
        return 0;
    Object& o = m_objects[object - handle_base];
    std::uint16_t old = 0;
    if (std::holds_alternative<Pen>(o)) {
        old = d->state.pen;
        d->state.pen = object;
    } else if (std::holds_alternative<Brush>(o)) {
        old = d->state.brush;
        d->state.brush = object;
    } else if (std::holds_alternative<FontObject>(o)) {
        old = d->state.font;
        d->state.font = object;
    } else if (auto* b = std::get_if<BitmapObject>(&o)) {
        // Bitmaps go into memory DCs only, and into one at a time. Selecting one again into the DC
        // that already holds it is allowed.
        if (d->kind != DcKind::memory || (b->selected_into && b->selected_into != dc))
            return 0;
        old = d->state.bitmap;
        // The old bitmap is released before the new one is marked. If both are the same bitmap,
        // the reverse order would leave it marked as free while still selected.
        if (auto* prev = get<BitmapObject>(old))
            prev->selected_into = 0;
        // The default bitmap is shared by many memory DCs, so it is not marked as belonging to
        // one.
        b->selected_into = object == m_default_bitmap ? 0 : dc;
        d->state.bitmap = object;
    }
    return old;
}

// A dc of 0 is accepted. Another handle must name a DC, but its settings are not copied: the new
// DC starts from the stock defaults.
std::uint16_t Gdi::CreateCompatibleDC(std::uint16_t dc)
{
    if (dc != 0 && !dc_of(dc))
        return 0;
    DeviceContext d;
    d.kind = DcKind::memory;
    d.state.pen = m_stock[stock::black_pen];
    d.state.brush = m_stock[stock::white_brush];
    d.state.font = m_stock[stock::system_font];
    d.state.bitmap = m_default_bitmap;
    return add(d);
}

// For questions only: target_of refuses this kind, so drawing calls fail, while GetDeviceCaps and
// GetTextMetrics work.
std::uint16_t Gdi::CreateIC(std::string_view)
{
    DeviceContext d;
    d.kind = DcKind::information;
    d.state.font = m_stock[stock::system_font];
    return add(d);
}

// Stores the window's handle, not its place on the screen. target_of asks for the surface at each
// drawing call, so the DC follows a window that moves.
std::uint16_t Gdi::window_dc(std::uint16_t window, bool whole)
{
    DeviceContext d;
    d.kind = DcKind::window;
    d.window = window;
    d.whole_window = whole;
    d.state.pen = m_stock[stock::black_pen];
    d.state.brush = m_stock[stock::white_brush];
    d.state.font = m_stock[stock::system_font];
    return add(d);
}

bool Gdi::DeleteDC(std::uint16_t dc)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    // Kind and page are copied now because d points into the slot that is emptied below.
    const bool printer = d->kind == DcKind::printer;
    const std::uint16_t page = d->state.bitmap;
    // Frees the bitmap to be deleted or selected into another DC.
    if (auto* b = get<BitmapObject>(page))
        b->selected_into = 0;
    m_objects[dc - handle_base] = std::monostate{};
    m_free.push_back(dc);
    // The page bitmap of a printer DC goes with the DC, whereas a memory DC's bitmap stays and
    // remains the caller's to delete.
    if (printer && get<BitmapObject>(page)) {
        m_objects[page - handle_base] = std::monostate{};
        m_free.push_back(page);
    }
    return true;
}

int Gdi::GetDeviceCaps(std::uint16_t dc, int index)
{
    const DeviceContext* d = dc_of(dc);
    if (!d)
        return 0;
    if (d->kind == DcKind::printer)
        return printer_caps(*d, index);
    // The empty region asks for the screen's size without having held-back drawing carried out.
    // Memory and information DCs report the screen's values too.
    const Bitmap& s = m_display.screen_for(Region());
    switch (index) {
    case caps::horzres: return s.width();
    case caps::vertres: return s.height();
    case caps::bitspixel: return 24;
    case caps::planes: return 1;
    // -1 stands for more colours than the count is meant to express.
    case caps::numcolors: return -1;
    case caps::logpixelsx:
    case caps::logpixelsy: return 96;
    default: return 0;
    }
}

// Returns the former colour. The error value has its top bit set, which a stored colour cannot
// have after the mask to 24 bits.
Colour Gdi::SetTextColor(std::uint16_t dc, Colour colour)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return 0x80000000;
    return std::exchange(d->state.text_colour, colour & 0xFFFFFF);
}

Colour Gdi::SetBkColor(std::uint16_t dc, Colour colour)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return 0x80000000;
    return std::exchange(d->state.bk_colour, colour & 0xFFFFFF);
}

// An unknown mode leaves the setting alone and returns 0, so TextOut can rely on finding one of
// the two modes after a successful call.
int Gdi::SetBkMode(std::uint16_t dc, int mode)
{
    DeviceContext* d = dc_of(dc);
    if (!d || (mode != transparent_mode && mode != opaque_mode))
        return 0;
    return std::exchange(d->state.bk_mode, mode);
}

int Gdi::SetStretchBltMode(std::uint16_t dc, int mode)
{
    DeviceContext* d = dc_of(dc);
    if (!d || mode < 1 || mode > 4)
        return 0;
    return std::exchange(d->state.stretch_mode, mode);
}

// Accepts 1 to 16, one value for each of the 16 ways to combine a pen and a destination bit.
int Gdi::SetROP2(std::uint16_t dc, int mode)
{
    DeviceContext* d = dc_of(dc);
    if (!d || mode < 1 || mode > 16)
        return 0;
    return std::exchange(d->state.rop2, mode);
}

// Finds the stock number whose handle the DC holds. A font handle that matches none is treated as
// the system font.
const FixedFont& Gdi::stock_font_of(const DcState& s)
{
    int index = stock::system_font;
    for (int i = 0; i <= stock::last; ++i)
        if (m_stock[i] == s.font)
            index = i;
    return stock_font(index);
}

// An outline font answers for itself; otherwise the stock font does, and is built if this is its
// first use. metrics stays untouched when the DC is not valid.
bool Gdi::GetTextMetrics(std::uint16_t dc, TextMetrics& metrics)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    if (const FontObject* f = get<FontObject>(d->state.font); f && f->outline) {
        metrics = f->outline->metrics();
        return true;
    }
    metrics = stock_font_of(d->state).metrics();
    return true;
}

bool Gdi::IntersectClipRect(std::uint16_t dc, const Rect& rect)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    // No clip means no limit, so the first rectangle becomes the clip as it is. The coordinates
    // are relative to the DC; target_of moves them to the surface.
    if (!d->state.clip)
        d->state.clip = Region(rect);
    else
        d->state.clip->intersect(rect);
    return true;
}

bool Gdi::ExcludeClipRect(std::uint16_t dc, const Rect& rect)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    // Subtracting needs something to subtract from, so an unlimited clip first becomes the 16-bit
    // coordinate range.
    if (!d->state.clip)
        d->state.clip = Region(Rect{-32768, -32768, 32767, 32767});
    d->state.clip->subtract(rect);
    return true;
}

bool Gdi::SelectClipRgn(std::uint16_t dc, const Region* region)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    // A null region ends here and leaves the DC without a limit. Otherwise the region is copied,
    // so later changes to the caller's region have no effect on the DC.
    d->state.clip.reset();
    if (region)
        d->state.clip = *region;
    return true;
}

Bitmap* Gdi::bitmap_pixels(std::uint16_t bitmap)
{
    // Done before the pixels are handed out, as target_of does before drawing, since the caller
    // goes on to use the bitmap directly.
    m_display.settle_drawing();
    auto* b = get<BitmapObject>(bitmap);
    return b ? &b->pixels : nullptr;
}

// The common first step of drawing and reading. On success target holds the surface, where the
// DC's origin lies on it and the region that may be touched, in surface coordinates. On failure
// its content must not be used.
bool Gdi::target_of(std::uint16_t dc, DrawTarget& target)
{
    DeviceContext* d = dc_of(dc);
    if (!d)
        return false;
    m_display.settle_drawing();
    // Extents count in the anisotropic mode only; the others get 1 to 1, which makes the mapping
    // leave coordinates as they are.
    target.window_ext = d->state.map_mode == mm_anisotropic ? d->state.window_ext : Point{1, 1};
    target.viewport_ext = d->state.map_mode == mm_anisotropic ? d->state.viewport_ext : Point{1, 1};
    if (d->kind == DcKind::memory || d->kind == DcKind::printer) {
        auto* b = get<BitmapObject>(d->state.bitmap);
        if (!b)
            return false;
        target.surface = &b->pixels;
        target.origin = {};
        target.clip = Region(b->pixels.bounds());
    } else if (d->kind == DcKind::window) {
        if (!m_display.window_surface(d->window, d->whole_window, target.origin, target.clip))
            return false;
        // What the screen's owner holds back where this DC draws or reads is drawn first.
        target.surface = &m_display.screen_for(target.clip);
    } else {
        return false;
    }
    if (d->state.clip) {
        // The DC's clip region, moved to the surface, narrows what the surface allows.
        Region narrowed;
        // Intersects two regions piece by piece: each clip rectangle cuts its own copy of the
        // surface's region and the pieces are gathered. With origin (100, 50), a clip of 0,0 to
        // 10,10 becomes 100,50 to 110,60. An empty clip region gives an empty result, so nothing
        // is drawn.
        for (const Rect& c : d->state.clip->rects()) {
            Region part = target.clip;
            part.intersect(c.offset(target.origin.x, target.origin.y));
            for (const Rect& r : part.rects())
                narrowed.add(r);
        }
        target.clip = std::move(narrowed);
    }
    return true;
}

const UiFont& Gdi::ui_font() const
{
    // Made at the first request, even from a const method, and then kept for the life of the Gdi.
    if (!m_ui_font)
        m_ui_font = std::make_unique<UiFont>();
    return *m_ui_font;
}

// Returns the text's width even when the DC gives no surface, so it measures as well as draws. x
// and y are offset by the origin but not put through the DC's mapping.
int Gdi::draw_ui_text(std::uint16_t dc, int x, int y, std::string_view label, Colour colour, bool mnemonics)
{
    const UiFont& font = ui_font();
    MnemonicText m = mnemonics ? parse_mnemonic(label) : MnemonicText{std::string(label), -1};
    const int width = font.width(m.text);
    DrawTarget t;
    if (!target_of(dc, t))
        return width;
    const std::uint32_t pixel = pixel_of(colour);
    const int ox = t.origin.x + x;
    const int oy = t.origin.y + y;
    // Two pixels wider on either side than the measured width, so ink that overhangs by that much
    // is still marked dirty.
    const Rect drawn{ox - 2, oy, ox + width + 2, oy + font.height()};
    for (const Rect& clip : t.clip.rects()) {
        font.draw(*t.surface, ox, oy, m.text, pixel, clip);
        t.surface->mark_dirty(drawn.intersect(clip));
        if (m.mnemonic >= 0) {
            // The underline sits one pixel below the baseline, under the character's advance.
            const int ux = ox + font.width(std::string_view(m.text).substr(0, static_cast<std::size_t>(m.mnemonic)));
            // One pixel short of the character's advance, and at least one pixel wide through the
            // max below. The cast to an unsigned byte keeps characters above 0x7F from becoming
            // negative.
            const int uw = font.advance(static_cast<std::uint8_t>(m.text[static_cast<std::size_t>(m.mnemonic)])) - 1;
            const Rect line = Rect{ux, oy + font.ascent() + 1, ux + std::max(uw, 1), oy + font.ascent() + 2}.intersect(clip);
            for (int py = line.top; py < line.bottom; ++py)
                for (int px = line.left; px < line.right; ++px)
                    t.surface->row(py)[px] = pixel;
        }
    }
    return width;
}

bool Gdi::TextOut(std::uint16_t dc, int x, int y, std::string_view text)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    // Needs no null test: target_of has just succeeded with the same handle.
    const DcState& s = dc_of(dc)->state;
    const Point at = t.map(Point{x, y});
    x = at.x;
    y = at.y;
    if (FontObject* f = get<FontObject>(s.font); f && f->outline)
        return text_out_outline(t, s, font_for(*f, t), x, y, text);
    const FixedFont& font = stock_font_of(s);
    const int cw = font.cell_width();
    const int ch = font.cell_height();
    const std::uint32_t fg = pixel_of(s.text_colour);
    const std::uint32_t bg = pixel_of(s.bk_colour);
    const bool opaque = s.bk_mode == opaque_mode;
    // Empty text makes an empty rectangle, so the loop draws nothing and the call still succeeds.
    const Rect text_rect{t.origin.x + x, t.origin.y + y,
        t.origin.x + x + cw * static_cast<int>(text.size()), t.origin.y + y + ch};
    for (const Rect& clip : t.clip.rects()) {
        Rect area = text_rect.intersect(clip);
        if (area.empty())
            continue;
        // Cell by cell: the columns of the area that fall into each character's cell.
        const int first = (area.left - text_rect.left) / cw;
        // The right edge is exclusive, hence the -1: an area that ends at 16 in cells 8 wide has
        // its last column at 15 / 8 = 1, where 16 / 8 would name a cell beyond the text.
        const int last = (area.right - 1 - text_rect.left) / cw;
        for (int py = area.top; py < area.bottom; ++py) {
            std::uint32_t* row = t.surface->row(py);
            const int gy = py - text_rect.top;
            for (int column = first; column <= last; ++column) {
                const int cell_left = text_rect.left + column * cw;
                // The first and last cells may be cut by the clip; from and to keep the columns
                // inside the area.
                const int from = std::max(area.left, cell_left);
                const int to = std::min(area.right, cell_left + cw);
                // Moves to row gy of the glyph, which is stored row by row with cw bytes to a row.
                const std::uint8_t* g = font.glyph(static_cast<std::uint8_t>(text[column])) + gy * cw;
                for (int px = from; px < to; ++px) {
                    if (g[px - cell_left])
                        row[px] = fg;
                    else if (opaque)
                        row[px] = bg;
                }
            }
        }
        t.surface->mark_dirty(area);
    }
    return true;
}

// A hatch starts from the DC's origin, not from the filled rectangle, so neighbouring fills line
// up. Its gaps take the DC's background colour whatever the background mode is.
Gdi::Pattern Gdi::pattern_of(const Brush* brush, const DcState& s, const DrawTarget& t) const
{
    Pattern p;
    if (!brush)
        return p;
    p.pixel = pixel_of(brush->colour);
    if (brush->style == brush_style::hatched) {
        p.hatch = brush->hatch;
        p.bk_pixel = pixel_of(s.bk_colour);
        p.origin = t.origin;
    }
    return p;
}

// Combines pattern, source and destination pixel by pixel within the clip. The rectangle is
// already mapped, in spite of its name; only the origin is added here. src_origin is the source
// pixel for its top left corner: with dest.left 100 and src_origin.x 20, column 103 reads source
// column 23.
void Gdi::fill_with_rop(const DrawTarget& t, const Rect& logical, std::uint32_t rop,
    const Pattern& pattern, const Bitmap* src, Point src_origin)
{
    // Bits 16 to 23 hold the truth table of the operation, for example 0xCC for a plain source
    // copy.
    const std::uint8_t index = static_cast<std::uint8_t>(rop >> 16);
    const Rect dest = logical.offset(t.origin.x, t.origin.y);
    const bool hatched = pattern.hatch >= 0;
    for (const Rect& clip : t.clip.rects()) {
        Rect area = dest.intersect(clip);
        if (area.empty())
            continue;
        // The common solid fill needs neither the source nor the old pixels, so it goes to the
        // surface as a whole rectangle.
        if (rop == rop::patcopy && !hatched) {
            t.surface->fill(area, pattern.pixel);
            continue;
        }
        for (int py = area.top; py < area.bottom; ++py) {
            std::uint32_t* row = t.surface->row(py);
            const int sy = src_origin.y + (py - dest.top);
            for (int px = area.left; px < area.right; ++px) {
                std::uint32_t s = 0;
                if (src) {
                    const int sx = src_origin.x + (px - dest.left);
                    s = src->pixel(sx, sy);
                }
                const std::uint32_t p = !hatched ? pattern.pixel
                    : hatch_bit(pattern.hatch, px - pattern.origin.x, py - pattern.origin.y)
                    ? pattern.pixel
                    : pattern.bk_pixel;
                // The four frequent operations are written out; the rest look up the table with
                // pattern, source and the pixel already there.
                switch (rop) {
                case rop::patcopy: row[px] = p; break;
                case rop::srccopy: row[px] = s; break;
                case rop::blackness: row[px] = 0; break;
                case rop::whiteness: row[px] = 0xFFFFFF; break;
                default: row[px] = apply_rop3(index, p, s, row[px]); break;
                }
            }
        }
        t.surface->mark_dirty(area);
    }
}

bool Gdi::PatBlt(std::uint16_t dc, int x, int y, int width, int height, std::uint32_t rop)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    const DcState& s = dc_of(dc)->state;
    const Brush* brush = get<Brush>(s.brush);
    if (!brush)
        return false;
    // A negative size extends to the left or upwards: x 10 with width -4 becomes x 6 with width 4.
    if (width < 0) {
        x += width;
        width = -width;
    }
    if (height < 0) {
        y += height;
        height = -height;
    }
    // A null brush paints nothing where the pattern matters.
    const bool uses_pattern = ((rop >> 16) & 0xF0) != (((rop >> 16) & 0x0F) << 4);
    // The upper half of the table is the result for pattern bit 1, the lower half for 0; equal
    // halves mean that the pattern has no influence. 0xF0 differs, so a null brush skips it, while
    // 0x55, which inverts the destination, still runs.
    if (brush->style == brush_style::hollow && uses_pattern)
        return true;
    fill_with_rop(t, t.map(Rect{x, y, x + width, y + height}), rop, pattern_of(brush, s, t), nullptr, {});
    return true;
}

// Chooses the cheapest way that gives the right pixels: scaled DCs go to StretchBlt, operations
// without a source become a fill, two surfaces copy directly and a single surface goes through a
// copy.
bool Gdi::BitBlt(std::uint16_t dest, int x, int y, int width, int height, std::uint16_t src,
    int src_x, int src_y, std::uint32_t rop)
{
    DrawTarget t;
    if (!target_of(dest, t) || width <= 0 || height <= 0)
        return false;
    // A source that cannot be resolved is no error at this point, because an operation that
    // ignores the source may come without one.
    if (DrawTarget st; t.scaled() || (target_of(src, st) && st.scaled()))
        return StretchBlt(dest, x, y, width, height, src, src_x, src_y, width, height, rop);
    const DcState& ds = dc_of(dest)->state;
    const Brush* brush = get<Brush>(ds.brush);
    const Pattern pattern = pattern_of(brush, ds, t);
    const std::uint8_t index = static_cast<std::uint8_t>(rop >> 16);
    // The source is bit 1 of a table index, so entries two apart are compared. 0xCC gives 0x33
    // against 0x00 and needs the source; 0xF0 gives 0x30 on both sides and does not.
    const bool uses_source = ((index >> 2) & 0x33) != (index & 0x33);
    if (!uses_source) {
        fill_with_rop(t, {x, y, x + width, y + height}, rop, pattern, nullptr, {});
        return true;
    }
    DrawTarget st;
    if (!target_of(src, st))
        return false;
    // Only what the clip lets through is read; pixels beyond the source's edges read as
    // black.
    const Rect to = Rect{x, y, x + width, y + height}.offset(t.origin.x, t.origin.y);
    // Uses the bounding box of the clip to limit the work; the exact clipping follows rectangle by
    // rectangle.
    const Rect needed = to.intersect(t.clip.bounds());
    if (needed.empty())
        return true;
    // Moves the source start by as much as the clip cut off at the left and top: if to begins at
    // 100 and needed at 104, reading starts 4 pixels further right.
    const Point src_at{src_x + st.origin.x + (needed.left - to.left),
        src_y + st.origin.y + (needed.top - to.top)};
    const Rect src_rect{src_at.x, src_at.y, src_at.x + needed.width(), src_at.y + needed.height()};
    const Rect readable = src_rect.intersect(st.surface->bounds());
    if (st.surface != t.surface) {
        // Two surfaces: the pixels go straight across.
        if (rop != rop::srccopy) {
            // The origin is taken off again because fill_with_rop adds it.
            fill_with_rop(t, needed.offset(-t.origin.x, -t.origin.y), rop, pattern, st.surface, src_at);
            return true;
        }
        // Adding the shift to a destination coordinate gives the source coordinate; subtracting it
        // leads back.
        const int shift_x = src_rect.left - needed.left;
        const int shift_y = src_rect.top - needed.top;
        for (const Rect& clip : t.clip.rects()) {
            const Rect area = needed.intersect(clip);
            if (area.empty())
                continue;
            const Rect from = area.offset(shift_x, shift_y).intersect(readable);
            if (!from.empty() && st.surface->pixels_deferred()) {
                // A source without pixels yet goes across as its fills.
                if (from.offset(-shift_x, -shift_y) != area)
                    t.surface->fill(area, 0u);
                // Where the source covers part of the area only, the black fill above has to come
                // first, or it would wipe out what is copied here.
                st.surface->copy_deferred(from, *t.surface, {from.left - shift_x, from.top - shift_y});
                t.surface->mark_dirty(area);
                continue;
            }
            for (int py = area.top; py < area.bottom; ++py) {
                std::uint32_t* out = t.surface->row(py);
                const int sy = py + shift_y;
                if (from.empty() || sy < from.top || sy >= from.bottom) {
                    std::fill(out + area.left, out + area.right, 0u);
                    continue;
                }
                // A row is black, copied pixels, black, and either black part may have no width.
                // For an area of columns 10 to 30 and a shift of -10, a source that ends at 15
                // fills columns 10 to 25 and leaves 25 to 30 black.
                std::fill(out + area.left, out + (from.left - shift_x), 0u);
                std::memcpy(out + (from.left - shift_x), st.surface->row(sy) + from.left,
                    static_cast<std::size_t>(from.width()) * sizeof(std::uint32_t));
                std::fill(out + (from.right - shift_x), out + area.right, 0u);
            }
            t.surface->mark_dirty(area);
        }
        return true;
    }
    // Within one surface the source is copied first, as source and destination may overlap.
    Bitmap& copy = m_blit_copy;
    // A member rather than a local, so repeated blits can reuse it. Its top left pixel corresponds
    // to that of needed.
    copy.reshape(needed.width(), needed.height());
    // The copy may hold pixels from before. They are cleared when the source does not cover it
    // fully, since the loop below writes the readable part only.
    if (readable != src_rect)
        copy.fill(copy.bounds(), 0);
    for (int py = readable.top; py < readable.bottom; ++py)
        std::memcpy(copy.row(py - src_rect.top) + (readable.left - src_rect.left),
            st.surface->row(py) + readable.left,
            static_cast<std::size_t>(readable.width()) * sizeof(std::uint32_t));
    if (rop == rop::srccopy) {
        for (const Rect& clip : t.clip.rects()) {
            const Rect area = needed.intersect(clip);
            for (int py = area.top; py < area.bottom; ++py)
                std::memcpy(t.surface->row(py) + area.left,
                    copy.row(py - needed.top) + (area.left - needed.left),
                    static_cast<std::size_t>(area.width()) * sizeof(std::uint32_t));
            t.surface->mark_dirty(area);
        }
        return true;
    }
    // The copy stands in for the source, so pixels already written to the surface are not read
    // back as source pixels.
    fill_with_rop(t, needed.offset(-t.origin.x, -t.origin.y), rop, pattern, &copy, {0, 0});
    return true;
}

// Paints with the brush passed in, not the one selected into the DC; the DC supplies the
// background colour for a hatch. A hollow brush paints nothing and still counts as success.
bool Gdi::FillRect(std::uint16_t dc, const Rect& rect, std::uint16_t brush_handle)
{
    DrawTarget t;
    const Brush* brush = get<Brush>(brush_handle);
    if (!target_of(dc, t) || !brush)
        return false;
    if (brush->style == brush_style::hollow)
        return true;
    fill_with_rop(t, t.map(rect), rop::patcopy, pattern_of(brush, dc_of(dc)->state, t), nullptr, {});
    return true;
}

// Draws a 1x1 solid rectangle. A point outside the clip changes nothing, and the call still
// returns true.
bool Gdi::SetPixel(std::uint16_t dc, int x, int y, Colour colour)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return false;
    const Point at = t.map(Point{x, y});
    Pattern p;
    p.pixel = pixel_of(colour);
    fill_with_rop(t, {at.x, at.y, at.x + 1, at.y + 1}, rop::patcopy, p, nullptr, {});
    return true;
}

Colour Gdi::GetPixel(std::uint16_t dc, int x, int y)
{
    DrawTarget t;
    if (!target_of(dc, t))
        return 0xFFFFFFFF;
    const Point at = t.map(Point{x, y});
    const Point p{t.origin.x + at.x, t.origin.y + at.y};
    // The test against the clip comes before the read, so a point outside it is answered with the
    // error value instead of a pixel from another place.
    for (const Rect& clip : t.clip.rects())
        if (clip.contains(p))
            return colour_ref_of(t.surface->row(p.y)[p.x]);
    return 0xFFFFFFFF;
}

} // namespace zorv

namespace zorv {
// The object kinds the other parts of the GDI look up.
template BitmapObject* Gdi::get<BitmapObject>(std::uint16_t);
// Explicit instantiations give other source files a compiled get to link against for these two
// kinds.
template Brush* Gdi::get<Brush>(std::uint16_t);
} // namespace zorv
