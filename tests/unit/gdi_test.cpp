// The rasterizer and text drawing of GDI on memory DCs: raster operations, clipping to the
// bitmap and to the DC's clip region, overlapping blits, the stock fonts' cells and glyphs,
// and handles that name no object.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

class GdiTest : public ::testing::Test {
protected:
    GdiTest()
    {
        dc = g.CreateCompatibleDC(0);
        bitmap = g.CreateCompatibleBitmap(dc, 64, 32);
        g.SelectObject(dc, bitmap);
        fill(0xFFFFFF);
    }
    Bitmap& pixels() { return *g.bitmap_pixels(bitmap); }
    void fill(std::uint32_t pixel) { pixels().fill(pixels().bounds(), pixel); }
    int count(std::uint32_t pixel)
    {
        int n = 0;
        for (std::uint32_t p : pixels().pixels())
            n += p == pixel;
        return n;
    }

    WindowManager wm{320, 200};
    Gdi& g = wm.gdi();
    std::uint16_t dc = 0;
    std::uint16_t bitmap = 0;
};

TEST_F(GdiTest, RasterOperationsCombineSourcePatternAndDestination)
{
    struct Case {
        std::uint32_t rop;
        std::uint32_t expected;
    };
    // Source 0x0F0F0F (pixel), destination 0x3C3C3C, pattern (brush) 0x550055.
    const Case cases[] = {
        {rop::srccopy, 0x0F0F0F}, {rop::srcpaint, 0x3F3F3F}, {rop::srcand, 0x0C0C0C},
        {rop::srcinvert, 0x333333}, {rop::notsrccopy, 0xF0F0F0}, {rop::patcopy, 0x550055},
        {rop::patinvert, 0x693C69}, {rop::dstinvert, 0xC3C3C3}, {rop::blackness, 0x000000},
        {rop::whiteness, 0xFFFFFF},
    };
    const std::uint16_t src_dc = g.CreateCompatibleDC(dc);
    const std::uint16_t src = g.CreateCompatibleBitmap(dc, 4, 4);
    g.SelectObject(src_dc, src);
    g.bitmap_pixels(src)->fill({0, 0, 4, 4}, 0x0F0F0F);
    g.SelectObject(dc, g.CreateSolidBrush(colour_ref_of(0x550055)));
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.rop));
        fill(0x3C3C3C);
        ASSERT_TRUE(g.BitBlt(dc, 1, 1, 2, 2, src_dc, 0, 0, c.rop));
        EXPECT_EQ(pixels().pixel(2, 2), c.expected);
        EXPECT_EQ(pixels().pixel(0, 0), 0x3C3C3Cu);
        EXPECT_EQ(pixels().pixel(3, 3), 0x3C3C3Cu);
    }
}

TEST_F(GdiTest, DrawingStaysInsideTheBitmapWhateverTheCoordinates)
{
    g.SelectObject(dc, g.GetStockObject(stock::black_brush));
    EXPECT_TRUE(g.PatBlt(dc, -5, -5, 10, 10, rop::patcopy));
    EXPECT_EQ(count(0x000000), 25);
    fill(0xFFFFFF);
    // A negative size counts back from the corner.
    g.PatBlt(dc, 64, 32, -2, -3, rop::patcopy);
    EXPECT_EQ(count(0x000000), 6);
    EXPECT_EQ(pixels().pixel(63, 31), 0u);
    for (int v : {-32768, -1, 63, 64, 32767}) {
        SCOPED_TRACE(v);
        g.PatBlt(dc, v, v, 32767, 32767, rop::dstinvert);
        g.TextOut(dc, v, v / 2, "Zeile mit Text");
        g.MoveTo(dc, -v, v);
        g.LineTo(dc, v, -v);
        g.Rectangle(dc, v, -v, -v, v);
        g.SetPixel(dc, v, v, 0x0000FF);
        g.BitBlt(dc, v, 0, 32767, 32767, dc, -v, v, rop::srccopy);
        EXPECT_EQ(g.GetPixel(dc, v, -100), 0xFFFFFFFFu);
    }
    EXPECT_EQ(g.CreateCompatibleBitmap(dc, 32767, 32767), 0);
}

TEST_F(GdiTest, BlitWithinOneBitmapMayOverlapItself)
{
    for (int x = 0; x < 8; ++x)
        pixels().set_pixel(x, 0, static_cast<std::uint32_t>(x + 1));
    ASSERT_TRUE(g.BitBlt(dc, 1, 0, 8, 1, dc, 0, 0, rop::srccopy));
    for (int x = 1; x < 9; ++x)
        EXPECT_EQ(pixels().pixel(x, 0), static_cast<std::uint32_t>(x)) << x;
    ASSERT_TRUE(g.BitBlt(dc, 0, 0, 8, 1, dc, 1, 0, rop::srccopy));
    for (int x = 0; x < 8; ++x)
        EXPECT_EQ(pixels().pixel(x, 0), static_cast<std::uint32_t>(x + 1)) << x;
}

// A blit from another surface reads it in place; within one surface the source is copied to a
// scratch surface kept from blit to blit. Either way pixels beyond the source read as black
// and only the clip is written.
TEST_F(GdiTest, BlitsReadBlackBeyondTheSourceAndWriteOnlyTheClip)
{
    const std::uint16_t src_dc = g.CreateCompatibleDC(dc);
    const std::uint16_t src = g.CreateCompatibleBitmap(dc, 4, 4);
    g.SelectObject(src_dc, src);
    for (int y = 0; y < 4; ++y)
        for (int x = 0; x < 4; ++x)
            g.bitmap_pixels(src)->set_pixel(x, y, static_cast<std::uint32_t>(0x100 + y * 4 + x));
    struct Case {
        const char* name;
        bool same_surface;
        std::uint32_t rop;
    } cases[] = {
        {"across, copy", false, rop::srccopy},
        {"across, invert", false, rop::srcinvert},
        {"within, copy", true, rop::srccopy},
        {"within, invert", true, rop::srcinvert},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fill(0x3C3C3C);
        if (c.same_surface) {
            // The same pattern at (60, 0) of the bitmap itself; a whole-bitmap blit first leaves the
            // scratch surface larger and filled with other pixels.
            ASSERT_TRUE(g.BitBlt(dc, 0, 0, 64, 32, dc, 0, 0, rop::srccopy));
            for (int y = 0; y < 4; ++y)
                for (int x = 0; x < 4; ++x)
                    pixels().set_pixel(60 + x, y, static_cast<std::uint32_t>(0x100 + y * 4 + x));
        }
        g.SelectClipRgn(dc, 0);
        ASSERT_TRUE(g.ExcludeClipRect(dc, {1, 1, 2, 2}));
        // The source from (2, 2): its lower right 2 x 2 pixels, then beyond its edges.
        ASSERT_TRUE(c.same_surface ? g.BitBlt(dc, 0, 0, 4, 4, dc, 62, 2, c.rop)
                                   : g.BitBlt(dc, 0, 0, 4, 4, src_dc, 2, 2, c.rop));
        auto expected = [&](int x, int y) -> std::uint32_t {
            if (x == 1 && y == 1)
                return 0x3C3C3C; // outside the clip
            std::uint32_t s = 0; // beyond the source's edges
            if (x < 2 && y < 2)
                s = static_cast<std::uint32_t>(0x100 + (y + 2) * 4 + x + 2);
            else if (c.same_surface && x < 2)
                s = 0x3C3C3C; // below the pattern, inside the bitmap
            return c.rop == rop::srccopy ? s : s ^ 0x3C3C3C;
        };
        for (int y = 0; y < 5; ++y)
            for (int x = 0; x < 5; ++x)
                EXPECT_EQ(pixels().pixel(x, y), x < 4 && y < 4 ? expected(x, y) : 0x3C3C3Cu)
                    << x << "," << y;
        g.SelectClipRgn(dc, 0);
    }
}

TEST_F(GdiTest, ClipRegionNarrowsEveryDrawing)
{
    g.SelectObject(dc, g.GetStockObject(stock::black_brush));
    ASSERT_TRUE(g.IntersectClipRect(dc, {10, 10, 20, 20}));
    ASSERT_TRUE(g.ExcludeClipRect(dc, {12, 12, 14, 14}));
    g.PatBlt(dc, 0, 0, 64, 32, rop::patcopy);
    EXPECT_EQ(count(0x000000), 100 - 4);
    EXPECT_EQ(pixels().pixel(13, 13), 0xFFFFFFu);
    EXPECT_EQ(g.GetPixel(dc, 13, 13), 0xFFFFFFFFu);
    fill(0xFFFFFF);
    g.TextOut(dc, 0, 0, "XXXXXXXX");
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            if (pixels().pixel(x, y) != 0xFFFFFF) {
                EXPECT_TRUE(Rect({10, 10, 20, 20}).contains({x, y})) << x << "," << y;
            }
        }
    ASSERT_TRUE(g.SelectClipRgn(dc, nullptr));
    g.PatBlt(dc, 0, 0, 64, 32, rop::patcopy);
    EXPECT_EQ(count(0x000000), 64 * 32);
    EXPECT_FALSE(g.IntersectClipRect(0x7777, {0, 0, 1, 1}));
}

TEST_F(GdiTest, TextFillsWholeCellsInItsColours)
{
    g.SelectObject(dc, g.GetStockObject(stock::system_fixed_font));
    TextMetrics tm;
    ASSERT_TRUE(g.GetTextMetrics(dc, tm));
    EXPECT_EQ(tm.max_char_width, 8);
    EXPECT_EQ(tm.height, 15);
    g.SetTextColor(dc, colour_ref_of(0xFF0000));
    g.SetBkColor(dc, colour_ref_of(0x00FF00));
    fill(0x123456);
    g.TextOut(dc, 0, 0, "Ab");
    int fg = 0;
    int bg = 0;
    for (int y = 0; y < 32; ++y)
        for (int x = 0; x < 64; ++x) {
            const std::uint32_t p = pixels().pixel(x, y);
            const bool in_cells = x < 16 && y < 15;
            if (!in_cells) {
                EXPECT_EQ(p, 0x123456u);
            }
            fg += in_cells && p == 0xFF0000;
            bg += in_cells && p == 0x00FF00;
        }
    EXPECT_GT(fg, 10);
    EXPECT_EQ(fg + bg, 16 * 15);
    // Transparent text leaves the background between the strokes.
    fill(0x123456);
    g.SetBkMode(dc, transparent_mode);
    g.TextOut(dc, 0, 0, "Ab");
    EXPECT_EQ(count(0xFF0000), fg);
    EXPECT_EQ(count(0x00FF00), 0);
}

TEST_F(GdiTest, BoxDrawingCharactersJoinAcrossCells)
{
    g.SelectObject(dc, g.GetStockObject(stock::oem_fixed_font));
    g.SetTextColor(dc, 0);
    g.SetBkColor(dc, 0xFFFFFF);
    // Three single horizontal lines in a row: one line through all 24 columns.
    g.TextOut(dc, 0, 0, "\xC4\xC4\xC4");
    int full_rows = 0;
    for (int y = 0; y < 12; ++y) {
        int black = 0;
        for (int x = 0; x < 24; ++x)
            black += pixels().pixel(x, y) == 0;
        full_rows += black == 24;
    }
    EXPECT_EQ(full_rows, 1);
    // A vertical line cell over another: one column through both rows.
    fill(0xFFFFFF);
    g.TextOut(dc, 0, 0, "\xB3");
    g.TextOut(dc, 0, 12, "\xB3");
    int full_columns = 0;
    for (int x = 0; x < 8; ++x) {
        int black = 0;
        for (int y = 0; y < 24; ++y)
            black += pixels().pixel(x, y) == 0;
        full_columns += black == 24;
    }
    EXPECT_EQ(full_columns, 1);
}

TEST_F(GdiTest, HandlesThatNameNoObjectFail)
{
    const std::uint16_t bad = 0x7777;
    EXPECT_FALSE(g.TextOut(bad, 0, 0, "x"));
    EXPECT_FALSE(g.PatBlt(bad, 0, 0, 1, 1, rop::patcopy));
    EXPECT_FALSE(g.BitBlt(dc, 0, 0, 1, 1, bad, 0, 0, rop::srccopy));
    EXPECT_EQ(g.SelectObject(dc, bad), 0);
    EXPECT_EQ(g.SelectObject(bad, g.GetStockObject(stock::black_pen)), 0);
    EXPECT_FALSE(g.DeleteObject(g.GetStockObject(stock::white_brush)));
    EXPECT_FALSE(g.DeleteObject(bitmap)); // still selected
    EXPECT_EQ(g.GetStockObject(-1), 0);
    EXPECT_EQ(g.GetStockObject(99), 0);
    EXPECT_FALSE(g.DeleteDC(bad));
    // A deleted DC's handle fails like any other.
    const std::uint16_t other = g.CreateCompatibleDC(dc);
    ASSERT_TRUE(g.DeleteDC(other));
    EXPECT_FALSE(g.TextOut(other, 0, 0, "x"));
}

} // namespace
} // namespace zorv
