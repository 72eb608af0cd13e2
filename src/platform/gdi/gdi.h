#pragma once
// GDI: device contexts with the classic drawing state, pens, brushes, fonts, bitmaps and the
// drawing calls on them. Every object is reached by a 16-bit handle that indexes a table; a
// handle that names no object of the right kind makes the call fail (0), never crash.
//
// A device context is a painter over a pixel surface: the screen (a window DC, with the
// window's client origin and visible region) or a bitmap (a memory DC).

#include "platform/gdi/bitmap.h"
#include "platform/gdi/font.h"
#include "platform/gdi/outline_font.h"
#include "platform/gdi/ui_font.h"

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <string_view>
#include <variant>
#include <vector>

namespace zorv {

using Colour = std::uint32_t; // a colour reference 0x00BBGGRR

namespace stock {
inline constexpr int white_brush = 0;
inline constexpr int ltgray_brush = 1;
inline constexpr int gray_brush = 2;
inline constexpr int dkgray_brush = 3;
inline constexpr int black_brush = 4;
inline constexpr int null_brush = 5;
inline constexpr int white_pen = 6;
inline constexpr int black_pen = 7;
inline constexpr int null_pen = 8;
inline constexpr int oem_fixed_font = 10;
inline constexpr int ansi_fixed_font = 11;
inline constexpr int ansi_var_font = 12;
inline constexpr int system_font = 13;
inline constexpr int device_default_font = 14;
inline constexpr int default_palette = 15;
inline constexpr int system_fixed_font = 16;
inline constexpr int last = 16;
} // namespace stock

namespace rop {
inline constexpr std::uint32_t srccopy = 0x00CC0020;
inline constexpr std::uint32_t srcpaint = 0x00EE0086;
inline constexpr std::uint32_t srcand = 0x008800C6;
inline constexpr std::uint32_t srcinvert = 0x00660046;
inline constexpr std::uint32_t notsrccopy = 0x00330008;
inline constexpr std::uint32_t patcopy = 0x00F00021;
inline constexpr std::uint32_t patinvert = 0x005A0049;
inline constexpr std::uint32_t dstinvert = 0x00550009;
inline constexpr std::uint32_t blackness = 0x00000042;
inline constexpr std::uint32_t whiteness = 0x00FF0062;
} // namespace rop

namespace caps {
inline constexpr int horzres = 8;
inline constexpr int vertres = 10;
inline constexpr int bitspixel = 12;
inline constexpr int planes = 14;
inline constexpr int numcolors = 24;
inline constexpr int logpixelsx = 88;
inline constexpr int logpixelsy = 90;
} // namespace caps

inline constexpr int transparent_mode = 1;
inline constexpr int opaque_mode = 2;
inline constexpr int r2_copypen = 13;

// What a window DC draws on: provided by the window manager.
class DisplaySurface {
public:
    virtual ~DisplaySurface() = default;
    // The screen's pixels. Drawing that the screen's owner holds back is done first.
    virtual Bitmap& screen() = 0;
    // Drawing that is held back (the console's deferred scrolls) is done now; called before
    // any DC draws or a bitmap's pixels are handed out.
    virtual void settle() {}
    // What a DC needs before it draws on or reads a bitmap: the clients' held-back drawing
    // (as settle() by default; the screen's own held-back painting may wait).
    virtual void settle_drawing() { settle(); }
    // The screen's pixels with everything held back that lies in `area` drawn.
    virtual Bitmap& screen_for(const Region& area)
    {
        (void)area;
        return screen();
    }
    // The screen position of the client area's (or with `whole` the window's) top-left
    // corner, and the part of it that is visible on the screen. False when `window` is no
    // window.
    virtual bool window_surface(std::uint16_t window, bool whole, Point& origin, Region& visible) = 0;
};

namespace pen_style {
inline constexpr int solid = 0;
inline constexpr int dash = 1;
inline constexpr int dot = 2;
inline constexpr int dash_dot = 3;
inline constexpr int dash_dot_dot = 4;
inline constexpr int null = 5;
inline constexpr int inside_frame = 6;
} // namespace pen_style

namespace brush_style {
inline constexpr int solid = 0;
inline constexpr int hollow = 1;
inline constexpr int hatched = 2;
} // namespace brush_style

// FloodFill's kinds (ExtFloodFill): up to a border colour, or the area of one colour.
inline constexpr int floodfill_border = 0;
inline constexpr int floodfill_surface = 1;

struct Pen {
    int style = 0; // pen_style
    int width = 1; // 0 and 1: one pixel
    Colour colour = 0;
};
struct Brush {
    int style = 0; // brush_style
    Colour colour = 0xFFFFFF;
    int hatch = 0; // 0..5 for hatched brushes
};
struct FontObject {
    std::shared_ptr<const FixedFont> font;
    std::shared_ptr<OutlineFont> outline; // fonts made by CreateFont
    // The font in the device units of a DC that maps its units (a printer's page), made on
    // first use there.
    std::shared_ptr<OutlineFont> mapped;
    Point mapped_window_ext;
    Point mapped_viewport_ext;
};
struct BitmapObject {
    Bitmap pixels;
    int bits_per_pixel = 32;
    std::uint16_t selected_into = 0; // the memory DC that holds it, 0 when none
};

enum class DcKind { window, memory, information, printer };

struct DcState {
    Colour text_colour = 0x000000;
    Colour bk_colour = 0xFFFFFF;
    int bk_mode = opaque_mode;
    int rop2 = r2_copypen;
    int stretch_mode = 1;
    std::uint16_t pen = 0;
    std::uint16_t brush = 0;
    std::uint16_t font = 0;
    std::uint16_t bitmap = 0;
    Point position; // the current position of MoveTo/LineTo
    std::optional<Region> clip; // the clip region in DC coordinates; none: everything
    // The mapping of logical to device units: MM_TEXT (1) is one to one; MM_ANISOTROPIC (8)
    // scales by viewport extent / window extent on each axis.
    int map_mode = 1;
    Point window_ext{1, 1};
    Point viewport_ext{1, 1};
};

inline constexpr int mm_text = 1;
inline constexpr int mm_anisotropic = 8;
inline constexpr int blackonwhite = 1;
inline constexpr int whiteonblack = 2;
inline constexpr int coloroncolor = 3;
inline constexpr int halftone = 4;

struct DeviceContext {
    DcKind kind = DcKind::memory;
    std::uint16_t window = 0;     // window DCs
    bool whole_window = false;    // GetWindowDC: the frame too
    int printer_dpi = 0;          // printer DCs: dots per inch; they draw on their page bitmap
    DcState state;
};

// Where a DC's drawing lands: a surface, the surface position of logical 0,0, and the clip.
struct DrawTarget {
    Bitmap* surface = nullptr;
    Point origin;
    Region clip;
    // The DC's mapping: logical units to the DC's device units (still without `origin`).
    // Every drawing call takes its coordinates through map() (and lengths such as pen widths
    // through map_length()) before it adds `origin`: a printer DC's logical page is far larger
    // than its page bitmap.
    Point window_ext{1, 1};
    Point viewport_ext{1, 1};
    bool scaled() const { return window_ext != viewport_ext; }
    Point map(Point logical) const;
    int map_length(int logical) const;
    // A logical rectangle given by its corners, in device units, ordered.
    Rect map(const Rect& logical) const;
};

class Gdi {
public:
    explicit Gdi(DisplaySurface& display);
    ~Gdi();
    Gdi(const Gdi&) = delete;
    Gdi& operator=(const Gdi&) = delete;

    // New bitmaps take their memory when they are first drawn on or read; off: at once (to
    // compare both ways).
    bool lazy_bitmaps = true;

    // Objects.
    std::uint16_t GetStockObject(int index);
    std::uint16_t CreateSolidBrush(Colour colour);
    // A pen; a style outside 0..6 gives a solid pen, a negative width 0 (one pixel).
    std::uint16_t CreatePen(int style, int width, Colour colour);
    // A brush of a style (brush_style; others give a solid brush); hatched brushes take a hatch
    // index 0..5 (others give a solid brush).
    std::uint16_t CreateBrushIndirect(int style, Colour colour, int hatch);
    std::uint16_t CreateHatchBrush(int hatch, Colour colour);
    // A font by its description: an outline font found by face name (0 when no outline font
    // is to be had at all).
    std::uint16_t CreateFont(const LogFont& request);
    std::uint16_t CreateCompatibleBitmap(std::uint16_t dc, int width, int height);
    // A stock font of the display by its stock index (the fixed fonts in their cell sizes).
    const FixedFont& stock_font(int index);
    // A stock font's metrics, without loading its glyphs.
    const TextMetrics& stock_font_metrics(int index) const;
    // Deletes a pen, brush, font or bitmap; stock objects and selected objects stay.
    bool DeleteObject(std::uint16_t object);
    // Selects a pen, brush, font or bitmap; returns the object it replaces, 0 on failure.
    std::uint16_t SelectObject(std::uint16_t dc, std::uint16_t object);
    bool is_object(std::uint16_t handle) const;

    // Device contexts.
    std::uint16_t CreateCompatibleDC(std::uint16_t dc);
    std::uint16_t CreateIC(std::string_view driver);
    std::uint16_t window_dc(std::uint16_t window, bool whole);
    bool DeleteDC(std::uint16_t dc);
    bool is_dc(std::uint16_t dc) const { return dc_of(dc) != nullptr; }
    int GetDeviceCaps(std::uint16_t dc, int index);

    // Drawing state. Each returns the previous value (0 / CLR_INVALID on a bad DC).
    Colour SetTextColor(std::uint16_t dc, Colour colour);
    Colour SetBkColor(std::uint16_t dc, Colour colour);
    int SetBkMode(std::uint16_t dc, int mode);
    int SetStretchBltMode(std::uint16_t dc, int mode);
    int SetROP2(std::uint16_t dc, int mode);
    bool GetTextMetrics(std::uint16_t dc, TextMetrics& metrics);
    // The size of `text` in the DC's font (width along the baseline, and the cell height).
    bool GetTextExtent(std::uint16_t dc, std::string_view text, int& width, int& height);
    // The clip region: narrowed to a rectangle, a rectangle taken out, or (SelectClipRgn
    // with no region) reset to everything. False on a bad DC.
    bool IntersectClipRect(std::uint16_t dc, const Rect& rect);
    bool ExcludeClipRect(std::uint16_t dc, const Rect& rect);
    bool SelectClipRgn(std::uint16_t dc, const Region* region);

    // Drawing.
    bool TextOut(std::uint16_t dc, int x, int y, std::string_view text);
    bool PatBlt(std::uint16_t dc, int x, int y, int width, int height, std::uint32_t rop);
    bool BitBlt(std::uint16_t dest, int x, int y, int width, int height, std::uint16_t src,
        int src_x, int src_y, std::uint32_t rop);
    bool FillRect(std::uint16_t dc, const Rect& rect, std::uint16_t brush);
    bool MoveTo(std::uint16_t dc, int x, int y);
    bool LineTo(std::uint16_t dc, int x, int y);
    // The shapes: outline with the pen, inside with the brush, right and bottom edges of the
    // bounding rectangle excluded. Arcs, pies and chords run counter-clockwise from the radial
    // through (x3, y3) to the radial through (x4, y4).
    bool Rectangle(std::uint16_t dc, int left, int top, int right, int bottom);
    bool Ellipse(std::uint16_t dc, int left, int top, int right, int bottom);
    bool RoundRect(std::uint16_t dc, int left, int top, int right, int bottom, int corner_width,
        int corner_height);
    bool Arc(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    bool Pie(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    bool Chord(std::uint16_t dc, int left, int top, int right, int bottom, int x3, int y3, int x4, int y4);
    // Fills with the brush from x, y: up to the border `colour` (FloodFill), or the area that
    // has `colour` (floodfill_surface). False when x, y is outside the clip or has the border
    // colour (or, for a surface fill, another colour).
    bool FloodFill(std::uint16_t dc, int x, int y, Colour colour);
    bool ExtFloodFill(std::uint16_t dc, int x, int y, Colour colour, int kind);
    bool SetPixel(std::uint16_t dc, int x, int y, Colour colour);
    Colour GetPixel(std::uint16_t dc, int x, int y);

    // A pen's description, or null.
    const Pen* pen_of(std::uint16_t pen) { return get<Pen>(pen); }
    // Mapping modes (MM_TEXT, MM_ANISOTROPIC). Each returns the previous value, 0 on a bad DC.
    int SetMapMode(std::uint16_t dc, int mode);
    bool SetWindowExt(std::uint16_t dc, int x, int y);
    bool SetViewportExt(std::uint16_t dc, int x, int y);

    // Copies src_w x src_h of `src` onto width x height of `dest`, stretched or shrunk by the
    // destination's stretch mode (a negative size mirrors), combined by the ternary `rop`.
    bool StretchBlt(std::uint16_t dest, int x, int y, int width, int height, std::uint16_t src,
        int src_x, int src_y, int src_w, int src_h, std::uint32_t rop);
    // The same from pixels that belong to no DC (a device-independent bitmap's).
    bool StretchDIBits(std::uint16_t dest, int x, int y, int width, int height, int src_x,
        int src_y, int src_w, int src_h, const Bitmap& picture, std::uint32_t rop);
    // A bitmap object holding `pixels` (CreateDIBitmap of a DIB once read); 0 when the table
    // is full.
    std::uint16_t create_bitmap(Bitmap pixels, int bits_per_pixel);
    // Bits per pixel of a bitmap object (GetObject), 0 for no bitmap.
    int bitmap_bits_per_pixel(std::uint16_t bitmap);

    // A printer DC: it draws on a white page bitmap of the given size. Its page is what the
    // printer's driver takes at the end of each page.
    std::uint16_t create_printer_dc(int width_px, int height_px, int dpi);
    Bitmap* printer_page(std::uint16_t dc);

    // The window system's own proportional font (captions, menus, message boxes), and text
    // in it with an underlined mnemonic ("&" marks; "&&" draws "&"). Returns the width drawn.
    const UiFont& ui_font() const;
    int draw_ui_text(std::uint16_t dc, int x, int y, std::string_view label, Colour colour, bool mnemonics = true);

    // The pixels of a bitmap object, or null.
    Bitmap* bitmap_pixels(std::uint16_t bitmap);
    // Where drawing on `dc` lands; false for a DC that cannot draw.
    bool target_of(std::uint16_t dc, DrawTarget& target);
    DeviceContext* dc_of(std::uint16_t dc);
    const DeviceContext* dc_of(std::uint16_t dc) const;

private:
    using Object = std::variant<std::monostate, Pen, Brush, FontObject, BitmapObject, DeviceContext>;
    static constexpr std::uint16_t handle_base = 0x0100;
    std::uint16_t add(Object object);
    template <typename T> T* get(std::uint16_t handle);
    bool stock(std::uint16_t handle) const;
    // The pattern of a blit: a brush's colour, or its hatch over the DC's background colour,
    // aligned to the DC's origin.
    struct Pattern {
        std::uint32_t pixel = 0xFFFFFF;
        int hatch = -1;
        std::uint32_t bk_pixel = 0xFFFFFF;
        Point origin;
    };
    Pattern pattern_of(const Brush* brush, const DcState& s, const DrawTarget& t) const;
    void fill_with_rop(const DrawTarget& t, const Rect& logical, std::uint32_t rop,
        const Pattern& pattern, const Bitmap* src, Point src_origin);
    void draw_line(const DrawTarget& t, const DcState& s, Point a, Point b);
    enum class ShapeKind { rectangle, round_rect, ellipse, arc, pie, chord };
    struct ShapeRequest {
        ShapeKind kind = ShapeKind::rectangle;
        Rect box;
        int corner_width = 0;
        int corner_height = 0;
        Point start; // the radials of arcs, pies and chords
        Point end;
    };
    bool draw_shape(std::uint16_t dc, const ShapeRequest& shape);
    bool text_out_outline(const DrawTarget& t, const DcState& s, OutlineFont& font, int x, int y,
        std::string_view text);
    const FixedFont& stock_font_of(const DcState& s);
    OutlineFont& font_for(FontObject& font, const DrawTarget& t);
    int printer_caps(const DeviceContext& d, int index) const;
    // Stretches the source rectangle from s0 to s1 (surface pixels of `src`; s1 may lie left
    // of or above s0, which mirrors) onto the device rectangle d0..d1 of `t`.
    void stretch_pixels(const DrawTarget& t, const DcState& s, Point d0, Point d1, const Bitmap& src,
        Point s0, Point s1, std::uint32_t rop);

    DisplaySurface& m_display;
    // A deque: objects made while a call holds pointers to others (held-back painting done
    // on the way) leave those pointers valid.
    std::deque<Object> m_objects;
    std::vector<std::uint16_t> m_free;
    std::uint16_t m_stock[stock::last + 1] = {};
    std::uint16_t m_default_bitmap = 0;
    std::shared_ptr<FixedFont> m_fonts[stock::last + 1];
    mutable std::unique_ptr<UiFont> m_ui_font;
    // What a blit within one surface copies first, kept from blit to blit: a repaint copies
    // the whole screen, and a new bitmap each time cost most of the time of a warning box.
    Bitmap m_blit_copy;
};

template <typename T> T* Gdi::get(std::uint16_t handle)
{
    if (handle < handle_base || static_cast<std::size_t>(handle - handle_base) >= m_objects.size())
        return nullptr;
    return std::get_if<T>(&m_objects[handle - handle_base]);
}

} // namespace zorv
