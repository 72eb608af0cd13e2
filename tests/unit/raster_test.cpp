// The classic rules of the rasterizer, pixel by pixel, on a memory DC: end points of lines,
// right and bottom edges of shapes, pen styles and widths, hatches, the arcs' direction,
// flood fill, the binary raster operations, clipping of huge shapes, and the checks of every
// argument that makes a pen, brush or font.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace zorv {
namespace {

constexpr std::uint32_t white = 0xFFFFFF;
constexpr std::uint32_t black = 0x000000;
constexpr std::uint32_t red = 0xFF0000;   // pixels are 0x00RRGGBB
constexpr std::uint32_t blue = 0x0000FF;

class RasterTest : public ::testing::Test {
protected:
    RasterTest()
    {
        dc = g.CreateCompatibleDC(0);
        bitmap = g.CreateCompatibleBitmap(dc, 64, 48);
        g.SelectObject(dc, bitmap);
        clear();
    }
    Bitmap& pixels() { return *g.bitmap_pixels(bitmap); }
    std::uint32_t at(int x, int y) { return pixels().pixel(x, y); }
    void clear() { pixels().fill(pixels().bounds(), white); }
    int count(std::uint32_t pixel)
    {
        int n = 0;
        for (std::uint32_t p : pixels().pixels())
            n += p == pixel;
        return n;
    }
    // The pixels of one colour as "x,y" texts, for readable failures.
    std::set<std::pair<int, int>> where(std::uint32_t pixel)
    {
        std::set<std::pair<int, int>> out;
        for (int y = 0; y < pixels().height(); ++y)
            for (int x = 0; x < pixels().width(); ++x)
                if (at(x, y) == pixel)
                    out.insert({x, y});
        return out;
    }
    Rect bounds_of(std::uint32_t pixel)
    {
        Rect b;
        for (auto [x, y] : where(pixel))
            b = b.unite({x, y, x + 1, y + 1});
        return b;
    }
    void use_pen(int style, int width, std::uint32_t pixel)
    {
        g.SelectObject(dc, g.CreatePen(style, width, colour_ref_of(pixel)));
    }
    void use_brush(int style, std::uint32_t pixel, int hatch = 0)
    {
        g.SelectObject(dc, g.CreateBrushIndirect(style, colour_ref_of(pixel), hatch));
    }

    WindowManager wm{320, 200};
    Gdi& g = wm.gdi();
    std::uint16_t dc = 0;
    std::uint16_t bitmap = 0;
};

TEST_F(RasterTest, LinesLeaveOutTheirLastPixel)
{
    struct Case {
        Point from, to;
        int pixels;
    };
    const Case cases[] = {
        {{2, 3}, {12, 3}, 10}, {{12, 3}, {2, 3}, 10}, {{5, 1}, {5, 9}, 8},
        {{1, 1}, {9, 9}, 8}, {{9, 1}, {1, 9}, 8}, {{0, 0}, {20, 7}, 20}, {{4, 4}, {4, 4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from.x) + "," + std::to_string(c.from.y) + " - "
            + std::to_string(c.to.x) + "," + std::to_string(c.to.y));
        clear();
        g.MoveTo(dc, c.from.x, c.from.y);
        g.LineTo(dc, c.to.x, c.to.y);
        EXPECT_EQ(count(black), c.pixels);
        EXPECT_EQ(at(c.to.x, c.to.y), white);
        if (c.pixels) {
            EXPECT_EQ(at(c.from.x, c.from.y), black);
        }
    }
    // A diagonal is one pixel per step, and LineTo moves the current position on.
    clear();
    g.MoveTo(dc, 0, 0);
    g.LineTo(dc, 5, 5);
    g.LineTo(dc, 10, 0);
    EXPECT_EQ(where(black), (std::set<std::pair<int, int>>{{0, 0}, {1, 1}, {2, 2}, {3, 3}, {4, 4},
                                {5, 5}, {6, 4}, {7, 3}, {8, 2}, {9, 1}}));
}

TEST_F(RasterTest, RectanglesExcludeTheirRightAndBottomEdge)
{
    use_brush(brush_style::solid, red);
    g.Rectangle(dc, 2, 3, 8, 7);
    EXPECT_EQ(bounds_of(black), (Rect{2, 3, 8, 7}));
    EXPECT_EQ(count(black), 2 * 6 + 2 * 2);
    EXPECT_EQ(bounds_of(red), (Rect{3, 4, 7, 6}));
    EXPECT_EQ(count(red), 4 * 2);
    // Rectangles one and two pixels wide or high are all outline.
    for (Rect r : {Rect{2, 3, 3, 7}, Rect{2, 3, 4, 7}, Rect{2, 3, 8, 4}, Rect{2, 3, 8, 5}}) {
        clear();
        g.Rectangle(dc, r.left, r.top, r.right, r.bottom);
        EXPECT_EQ(count(black), r.width() * r.height()) << r.width() << "x" << r.height();
        EXPECT_EQ(count(red), 0);
    }
    // Corners given the other way round make the same rectangle.
    clear();
    g.Rectangle(dc, 8, 7, 2, 3);
    EXPECT_EQ(bounds_of(black), (Rect{2, 3, 8, 7}));
    // Without a pen the inside ends one pixel earlier to the right and below.
    clear();
    g.SelectObject(dc, g.GetStockObject(stock::null_pen));
    g.Rectangle(dc, 2, 3, 8, 7);
    EXPECT_EQ(bounds_of(red), (Rect{2, 3, 7, 6}));
    // A hollow brush leaves the inside alone.
    clear();
    use_pen(pen_style::solid, 1, black);
    use_brush(brush_style::hollow, red);
    g.Rectangle(dc, 2, 3, 8, 7);
    EXPECT_EQ(count(red), 0);
    EXPECT_EQ(count(black), 16);
}

TEST_F(RasterTest, PenStylesDrawTheirPatternWithGapsInTheBackground)
{
    struct Case {
        int style;
        std::string first; // the first 24 pixels of a horizontal line: # pen, . gap
    };
    const Case cases[] = {
        {pen_style::solid, "########################"},
        {pen_style::dash, "##################......"},
        {pen_style::dot, "###...###...###...###..."},
        {pen_style::dash_dot, "#########......###......"},
        {pen_style::dash_dot_dot, "#########...###...###..."},
        {pen_style::null, "........................"},
        {pen_style::inside_frame, "########################"},
        {17, "########################"}, // an unknown style is solid
    };
    g.SetBkColor(dc, colour_ref_of(blue));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.style);
        for (int mode : {opaque_mode, transparent_mode}) {
            clear();
            g.SetBkMode(dc, mode);
            use_pen(c.style, 1, black);
            g.MoveTo(dc, 0, 5);
            g.LineTo(dc, 40, 5);
            std::string seen;
            for (int x = 0; x < 24; ++x) {
                const std::uint32_t p = at(x, 5);
                seen += p == black ? '#' : p == blue ? 'o' : '.';
            }
            std::string expected = c.first;
            if (mode == opaque_mode && c.style >= 1 && c.style <= 4)
                for (char& ch : expected)
                    ch = ch == '.' ? 'o' : ch;
            EXPECT_EQ(seen, expected) << (mode == opaque_mode ? "opaque" : "transparent");
        }
    }
}

TEST_F(RasterTest, StyledOutlinesKeepTheirPatternWhereverTheClipCuts)
{
    // The window DC and the shadow DC clip the same shape differently: the dots must agree.
    use_pen(pen_style::dot, 1, black);
    g.SelectObject(dc, g.GetStockObject(stock::null_brush));
    g.SetBkMode(dc, transparent_mode);
    g.Ellipse(dc, 2, 2, 60, 46);
    const auto whole = where(black);
    clear();
    g.IntersectClipRect(dc, {0, 20, 64, 48});
    g.Ellipse(dc, 2, 2, 60, 46);
    std::set<std::pair<int, int>> lower;
    for (auto p : whole)
        if (p.second >= 20)
            lower.insert(p);
    EXPECT_EQ(where(black), lower);
}

TEST_F(RasterTest, WidePensAreCentredAndInsideFramePensStayInTheRectangle)
{
    use_pen(pen_style::solid, 5, black);
    g.MoveTo(dc, 10, 20);
    g.LineTo(dc, 40, 20);
    const Rect line = bounds_of(black);
    EXPECT_EQ(line.top, 18);
    EXPECT_EQ(line.bottom, 23); // five rows, centred on the line
    EXPECT_LT(line.left, 10);   // round ends
    clear();
    g.SelectObject(dc, g.GetStockObject(stock::null_brush));
    g.Rectangle(dc, 10, 10, 30, 30);
    EXPECT_EQ(bounds_of(black), (Rect{8, 8, 32, 32}));
    clear();
    use_pen(pen_style::inside_frame, 5, black);
    g.Rectangle(dc, 10, 10, 30, 30);
    EXPECT_EQ(bounds_of(black), (Rect{10, 10, 30, 30}));
    EXPECT_EQ(at(14, 20), black);
    EXPECT_EQ(at(15, 20), white);
    clear();
    g.Ellipse(dc, 10, 10, 30, 30);
    EXPECT_EQ(bounds_of(black), (Rect{10, 10, 30, 30}));
    // Styled pens wider than one pixel are solid.
    clear();
    use_pen(pen_style::dot, 3, black);
    g.MoveTo(dc, 0, 5);
    g.LineTo(dc, 30, 5);
    for (int x = 0; x < 30; ++x)
        EXPECT_EQ(at(x, 5), black) << x;
}

TEST_F(RasterTest, HatchBrushesRepeatEightByEightFromTheOrigin)
{
    struct Case {
        int hatch;
        int per_cell; // set pixels in an 8 x 8 cell
    };
    const Case cases[] = {{0, 8}, {1, 8}, {2, 8}, {3, 8}, {4, 15}, {5, 16}};
    g.SelectObject(dc, g.GetStockObject(stock::null_pen));
    g.SetBkColor(dc, colour_ref_of(blue));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hatch);
        clear();
        use_brush(brush_style::hatched, red, c.hatch);
        g.SetBkMode(dc, opaque_mode);
        g.Rectangle(dc, 0, 0, 17, 17); // 16 x 16 inside: four cells
        EXPECT_EQ(count(red), 4 * c.per_cell);
        EXPECT_EQ(count(blue), 4 * (64 - c.per_cell));
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x)
                EXPECT_EQ(at(x, y), at(x + 8, y + 8));
        clear();
        g.SetBkMode(dc, transparent_mode);
        g.Rectangle(dc, 0, 0, 17, 17);
        EXPECT_EQ(count(blue), 0);
        EXPECT_EQ(count(red), 4 * c.per_cell);
    }
    // The diagonals run as their names say: forward down to the right, backward up.
    clear();
    use_brush(brush_style::hatched, red, 2);
    g.PatBlt(dc, 0, 0, 8, 8, rop::patcopy);
    EXPECT_EQ(at(0, 0), red);
    EXPECT_EQ(at(7, 7), red);
    clear();
    use_brush(brush_style::hatched, red, 3);
    g.PatBlt(dc, 0, 0, 8, 8, rop::patcopy);
    EXPECT_EQ(at(7, 0), red);
    EXPECT_EQ(at(0, 7), red);
    // A hatch index outside 0..5 gives a solid brush.
    for (int bad : {-1, 6, 1000}) {
        clear();
        use_brush(brush_style::hatched, red, bad);
        g.PatBlt(dc, 0, 0, 8, 8, rop::patcopy);
        EXPECT_EQ(count(red), 64) << bad;
    }
}

TEST_F(RasterTest, EllipsesTouchEverySideOfTheirBoxButNotTheRightAndBottomEdge)
{
    use_brush(brush_style::solid, red);
    for (Rect box : {Rect{4, 4, 24, 14}, Rect{4, 4, 9, 30}, Rect{10, 10, 13, 13}}) {
        SCOPED_TRACE(std::to_string(box.width()) + "x" + std::to_string(box.height()));
        clear();
        g.Ellipse(dc, box.left, box.top, box.right, box.bottom);
        EXPECT_EQ(bounds_of(black).unite(bounds_of(red)), box);
        // Mirror images left to right and top to bottom.
        for (int y = box.top; y < box.bottom; ++y)
            for (int x = box.left; x < box.right; ++x) {
                EXPECT_EQ(at(x, y), at(box.left + box.right - 1 - x, y)) << x << "," << y;
                EXPECT_EQ(at(x, y), at(x, box.top + box.bottom - 1 - y)) << x << "," << y;
            }
    }
    // The corners of a rounded rectangle are cut, its sides are straight.
    clear();
    g.RoundRect(dc, 4, 4, 40, 30, 12, 12);
    EXPECT_EQ(bounds_of(black), (Rect{4, 4, 40, 30}));
    EXPECT_EQ(at(4, 4), white);
    EXPECT_EQ(at(4, 17), black);
    EXPECT_EQ(at(22, 29), black);
}

TEST_F(RasterTest, ArcsPiesAndChordsRunCounterClockwiseFromStartToEnd)
{
    use_brush(brush_style::solid, red);
    // Start radial to the right, end radial upwards: the upper right quarter.
    g.Pie(dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(at(28, 12), red);
    EXPECT_EQ(at(12, 12), white);
    EXPECT_EQ(at(12, 28), white);
    EXPECT_EQ(at(28, 28), white);
    EXPECT_EQ(at(30, 20), black); // the radial to the right
    // The other way round: three quarters, all but the upper right.
    clear();
    g.Pie(dc, 0, 0, 40, 40, 20, 0, 40, 20);
    EXPECT_EQ(at(28, 12), white);
    EXPECT_EQ(at(12, 12), red);
    EXPECT_EQ(at(12, 28), red);
    EXPECT_EQ(at(28, 28), red);
    // A chord from right to left through the top: the upper half up to the straight edge.
    clear();
    g.Chord(dc, 0, 0, 40, 40, 40, 20, 0, 20);
    EXPECT_EQ(at(20, 10), red);
    EXPECT_EQ(at(20, 30), white);
    EXPECT_EQ(at(20, 20), black); // the chord itself
    // An arc only draws the outline of its part and never fills.
    clear();
    g.Arc(dc, 0, 0, 40, 40, 40, 20, 20, 0);
    EXPECT_EQ(count(red), 0);
    const Rect arc = bounds_of(black);
    EXPECT_GE(arc.left, 19);
    EXPECT_LE(arc.bottom, 21);
    // Start and end on the same radial: the whole ellipse.
    clear();
    g.Arc(dc, 0, 0, 40, 40, 40, 20, 40, 20);
    EXPECT_EQ(bounds_of(black), (Rect{0, 0, 40, 40}));
}

TEST_F(RasterTest, FloodFillStopsAtTheBorderOrFillsOneColour)
{
    g.SelectObject(dc, g.GetStockObject(stock::null_brush));
    g.Rectangle(dc, 10, 10, 30, 30); // a black frame
    pixels().set_pixel(20, 20, blue); // an island of another colour inside
    use_brush(brush_style::solid, red);
    ASSERT_TRUE(g.FloodFill(dc, 15, 15, colour_ref_of(black)));
    EXPECT_EQ(count(red), 18 * 18); // the island is filled too: only black stops
    EXPECT_EQ(at(5, 5), white);
    EXPECT_EQ(count(black), 76);
    // A surface fill takes only the colour it starts on.
    clear();
    g.SelectObject(dc, g.GetStockObject(stock::null_brush));
    g.Rectangle(dc, 10, 10, 30, 30);
    pixels().set_pixel(20, 20, blue);
    use_brush(brush_style::solid, red);
    ASSERT_TRUE(g.ExtFloodFill(dc, 15, 15, colour_ref_of(white), floodfill_surface));
    EXPECT_EQ(at(20, 20), blue);
    EXPECT_EQ(at(5, 5), white); // outside the frame: not connected
    EXPECT_EQ(count(red), 18 * 18 - 1);
    // Starting on the border colour, or outside the bitmap, fills nothing.
    EXPECT_FALSE(g.FloodFill(dc, 10, 10, colour_ref_of(black)));
    EXPECT_FALSE(g.FloodFill(dc, -1, 5, colour_ref_of(black)));
    EXPECT_FALSE(g.FloodFill(dc, 64, 5, colour_ref_of(black)));
}

TEST_F(RasterTest, TheSixteenBinaryRasterOperationsCombinePenAndDestination)
{
    const std::uint32_t p = 0x0F0F0F;
    const std::uint32_t d = 0x3C3C3C;
    const std::uint32_t m = 0xFFFFFF;
    const std::uint32_t expected[17] = {0,
        0,                  // R2_BLACK
        ~(p | d) & m,       // R2_NOTMERGEPEN
        ~p & d & m,         // R2_MASKNOTPEN
        ~p & m,             // R2_NOTCOPYPEN
        p & ~d & m,         // R2_MASKPENNOT
        ~d & m,             // R2_NOT
        (p ^ d) & m,        // R2_XORPEN
        ~(p & d) & m,       // R2_NOTMASKPEN
        p & d,              // R2_MASKPEN
        ~(p ^ d) & m,       // R2_NOTXORPEN
        d,                  // R2_NOP
        (~p | d) & m,       // R2_MERGENOTPEN
        p,                  // R2_COPYPEN
        (p | ~d) & m,       // R2_MERGEPENNOT
        p | d,              // R2_MERGEPEN
        m};                 // R2_WHITE
    use_pen(pen_style::solid, 1, p);
    use_brush(brush_style::solid, p);
    for (int mode = 1; mode <= 16; ++mode) {
        SCOPED_TRACE(mode);
        pixels().fill(pixels().bounds(), d);
        ASSERT_TRUE(g.SetROP2(dc, mode));
        g.MoveTo(dc, 0, 0);
        g.LineTo(dc, 4, 0);
        EXPECT_EQ(at(1, 0), expected[mode]);
        g.Ellipse(dc, 10, 10, 30, 30); // the brush follows the same operation
        EXPECT_EQ(at(20, 20), expected[mode]);
        EXPECT_EQ(at(10, 20), expected[mode]);
    }
    EXPECT_EQ(g.SetROP2(dc, 0), 0);
    EXPECT_EQ(g.SetROP2(dc, 17), 0);
}

TEST_F(RasterTest, HugeShapesAreCutToTheSurface)
{
    use_brush(brush_style::solid, red);
    // An ellipse far larger than the surface covers it (its middle), at the cost of the surface.
    g.Ellipse(dc, -30000, -30000, 30000, 30000);
    EXPECT_EQ(count(red), 64 * 48);
    clear();
    g.Ellipse(dc, -2000000000, -2000000000, 2000000000, 2000000000);
    g.Rectangle(dc, -2000000000, 10, 2000000000, 20);
    g.RoundRect(dc, -2000000000, 0, 2000000000, 48, 2000000000, -2000000000);
    g.Pie(dc, -2000000000, -2000000000, 2000000000, 2000000000, 0, 0, 1, 1);
    use_pen(pen_style::solid, 4096, black);
    g.MoveTo(dc, -2000000000, -2000000000);
    g.LineTo(dc, 2000000000, 2000000000);
    use_pen(pen_style::dot, 1, black);
    g.MoveTo(dc, -2000000000, 3);
    g.LineTo(dc, 2000000000, 2000000000);
    g.Arc(dc, -30000, -30000, 30000, 30000, 0, 0, 0, 0);
    EXPECT_GT(count(black), 0);
}

TEST_F(RasterTest, NothingIsDrawnOutsideTheClip)
{
    ASSERT_TRUE(g.IntersectClipRect(dc, {10, 8, 50, 40}));
    ASSERT_TRUE(g.ExcludeClipRect(dc, {20, 15, 30, 25}));
    const int big = 1 << 30;
    const Rect boxes[] = {{0, 0, 64, 48}, {-big, -big, big, big}, {25, 20, 26, 21}, {45, 35, -big, big}};
    for (int style : {pen_style::solid, pen_style::dot, pen_style::inside_frame}) {
        for (int width : {1, 3, 30}) {
            use_pen(style, width, black);
            use_brush(brush_style::hatched, red, 4);
            for (const Rect& b : boxes) {
                g.Rectangle(dc, b.left, b.top, b.right, b.bottom);
                g.Ellipse(dc, b.left, b.top, b.right, b.bottom);
                g.RoundRect(dc, b.left, b.top, b.right, b.bottom, 40, big);
                g.Pie(dc, b.left, b.top, b.right, b.bottom, 0, 0, 64, 0);
                g.Chord(dc, b.left, b.top, b.right, b.bottom, 64, 48, 0, 0);
                g.Arc(dc, b.left, b.top, b.right, b.bottom, 5, 5, 5, 6);
                g.MoveTo(dc, b.left, b.top);
                g.LineTo(dc, b.right, b.bottom);
            }
        }
    }
    EXPECT_GT(count(black), 0);
    g.FloodFill(dc, 12, 12, colour_ref_of(blue));
    for (int y = 0; y < 48; ++y)
        for (int x = 0; x < 64; ++x) {
            const bool inside = Rect{10, 8, 50, 40}.contains({x, y}) && !Rect{20, 15, 30, 25}.contains({x, y});
            if (!inside) {
                ASSERT_EQ(at(x, y), white) << x << "," << y;
            }
        }
}

TEST_F(RasterTest, SelectedObjectsCannotBeDeleted)
{
    const std::uint16_t pen = g.CreatePen(pen_style::solid, 1, colour_ref_of(red));
    const std::uint16_t other = g.CreateCompatibleDC(dc);
    g.SelectObject(other, pen);
    EXPECT_FALSE(g.DeleteObject(pen)); // selected into another DC
    g.SelectObject(dc, pen);
    g.MoveTo(dc, 0, 0);
    g.LineTo(dc, 5, 0);
    EXPECT_EQ(count(red), 5);
    g.SelectObject(other, g.GetStockObject(stock::black_pen));
    EXPECT_FALSE(g.DeleteObject(pen)); // still in dc
    g.SelectObject(dc, g.GetStockObject(stock::black_pen));
    EXPECT_TRUE(g.DeleteObject(pen));
    EXPECT_FALSE(g.is_object(pen));
    // A negative width is one pixel.
    use_pen(pen_style::solid, -7, red);
    clear();
    g.MoveTo(dc, 0, 5);
    g.LineTo(dc, 5, 5);
    EXPECT_EQ(count(red), 5);
}

// --- outline fonts ---

class OutlineTextTest : public RasterTest {
protected:
    std::uint16_t font(LogFont f)
    {
        const std::uint16_t h = g.CreateFont(f);
        if (h)
            g.SelectObject(dc, h);
        return h;
    }
    LogFont arial(int height)
    {
        LogFont f;
        f.face = "Arial";
        f.height = height;
        return f;
    }
};

TEST_F(OutlineTextTest, FacesMapToMetricCompatibleFonts)
{
    struct Case {
        const char* face;
        const char* family;
    };
    const Case cases[] = {{"Arial", "Liberation Sans"}, {"helvetica", "Liberation Sans"},
        {"Times New Roman", "Liberation Serif"}, {"Courier New", "Liberation Mono"}};
    for (const Case& c : cases) {
        const FontFile f = find_outline_font(c.face, 400, false);
        EXPECT_EQ(f.family, c.family) << c.face;
    }
    // Weights and slants pick the face's own bold and italic files.
    EXPECT_NE(find_outline_font("Arial", 700, false).path.find("Bold"), std::string::npos);
    EXPECT_NE(find_outline_font("Times New Roman", 400, true).path.find("Italic"), std::string::npos);
    EXPECT_EQ(find_outline_font("Arial", 400, false).path.find("Bold"), std::string::npos);
    // Any other name gets the nearest font there is.
    EXPECT_FALSE(find_outline_font("Keine solche Schrift", 400, false).path.empty());
    // Fixed pitch where the face is.
    LogFont courier;
    courier.face = "Courier New";
    courier.height = 20;
    ASSERT_TRUE(font(courier));
    int w1 = 0;
    int w2 = 0;
    int h = 0;
    g.GetTextExtent(dc, "iiii", w1, h);
    g.GetTextExtent(dc, "WWWW", w2, h);
    EXPECT_EQ(w1, w2);
}

TEST_F(OutlineTextTest, HeightsAreCellsOrCharactersAndSizesAreCapped)
{
    TextMetrics tm;
    ASSERT_TRUE(font(arial(20)));
    g.GetTextMetrics(dc, tm);
    EXPECT_EQ(tm.height, 20);
    EXPECT_GT(tm.internal_leading, 0);
    ASSERT_TRUE(font(arial(-20)));
    g.GetTextMetrics(dc, tm);
    EXPECT_EQ(tm.height - tm.internal_leading, 20);
    ASSERT_TRUE(font(arial(32767)));
    g.GetTextMetrics(dc, tm);
    EXPECT_LE(tm.height, max_font_pixels + 1);
    g.TextOut(dc, -200, -1000, "H"); // a glyph larger than the bitmap: its stem covers it
    EXPECT_GT(count(black), 0);
    LogFont narrow = arial(20);
    narrow.width = 5;
    ASSERT_TRUE(font(narrow));
    g.GetTextMetrics(dc, tm);
    EXPECT_EQ(tm.ave_char_width, 5);
    // Face names count up to 31 characters.
    LogFont long_name = arial(20);
    long_name.face = std::string(31, 'x') + "Arial";
    ASSERT_TRUE(g.CreateFont(long_name));
}

TEST_F(OutlineTextTest, StylesAndAnglesChangeWhatIsDrawn)
{
    auto ink = [&](LogFont f) {
        clear();
        font(f);
        g.SetBkMode(dc, transparent_mode);
        g.TextOut(dc, 2, 2, "Hx");
        return std::make_pair(count(black), bounds_of(black));
    };
    const auto plain = ink(arial(24));
    EXPECT_GT(plain.first, 20);
    LogFont bold = arial(24);
    bold.weight = 700;
    EXPECT_GT(ink(bold).first, plain.first);
    LogFont underline = arial(24);
    underline.underline = true;
    EXPECT_GT(ink(underline).second.bottom, plain.second.bottom);
    LogFont strike = arial(24);
    strike.strike_out = true;
    EXPECT_GT(ink(strike).first, plain.first);
    LogFont italic = arial(24);
    italic.italic = true;
    EXPECT_NE(ink(italic).second, plain.second);
    // Turned by 90 degrees the text runs upwards from its corner.
    LogFont up = arial(24);
    up.escapement = up.orientation = 900;
    clear();
    font(up);
    g.SetBkMode(dc, transparent_mode);
    g.TextOut(dc, 2, 40, "Hg");
    const Rect turned = bounds_of(black);
    EXPECT_GT(turned.height(), turned.width());
    EXPECT_LE(turned.bottom, 41);
    // Opaque text paints its cell in the background colour first.
    clear();
    font(arial(20));
    g.SetBkMode(dc, opaque_mode);
    g.SetBkColor(dc, colour_ref_of(blue));
    g.TextOut(dc, 0, 0, "Hg");
    int width = 0;
    int height = 0;
    g.GetTextExtent(dc, "Hg", width, height);
    EXPECT_EQ(bounds_of(blue).unite(bounds_of(black)), (Rect{0, 0, width, height}));
}

TEST_F(OutlineTextTest, CharacterSetsPickTheCodePage)
{
    // 0x84 is "ä" in the OEM code page and a low quotation mark in the ANSI one; 0xE4 is "ä"
    // in ANSI.
    auto drawn = [&](int charset, const char* text) {
        LogFont f = arial(24);
        f.charset = charset;
        clear();
        font(f);
        g.TextOut(dc, 0, 0, text);
        return where(black);
    };
    EXPECT_EQ(drawn(oem_charset, "\x84"), drawn(ansi_charset, "\xE4"));
    EXPECT_NE(drawn(ansi_charset, "\x84"), drawn(ansi_charset, "\xE4"));
}

} // namespace
} // namespace zorv
