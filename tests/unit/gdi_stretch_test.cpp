// Stretched copies and the page mapping of GDI: the four stretch modes when a picture shrinks,
// mirroring by negative sizes, huge targets clipped first, and an anisotropic mapping that
// scales every drawing call.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

class StretchTest : public ::testing::Test {
protected:
    StretchTest()
    {
        dc = g.CreateCompatibleDC(0);
        bitmap = g.CreateCompatibleBitmap(dc, 8, 8);
        g.SelectObject(dc, bitmap);
        pixels(bitmap).fill(pixels(bitmap).bounds(), 0xFFFFFF);
        src_dc = g.CreateCompatibleDC(0);
        src = g.CreateCompatibleBitmap(dc, 4, 2);
        g.SelectObject(src_dc, src);
        // Columns: black, white, 0x808080, 0x204060 in both rows.
        const std::uint32_t row[4] = {0x000000, 0xFFFFFF, 0x808080, 0x204060};
        for (int y = 0; y < 2; ++y)
            for (int x = 0; x < 4; ++x)
                pixels(src).set_pixel(x, y, row[x]);
    }
    Bitmap& pixels(std::uint16_t b) { return *g.bitmap_pixels(b); }

    WindowManager wm{320, 200};
    Gdi& g = wm.gdi();
    std::uint16_t dc = 0, bitmap = 0, src_dc = 0, src = 0;
};

TEST_F(StretchTest, ShrinkingCombinesByTheStretchMode)
{
    struct Case {
        int mode;
        std::uint32_t first, second; // the two pixels of 4 -> 2 columns
    };
    const Case cases[] = {
        {blackonwhite, 0x000000, 0x808080 & 0x204060},
        {whiteonblack, 0xFFFFFF, 0x808080 | 0x204060},
        {halftone, 0x7F7F7F, 0x506070},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        g.SetStretchBltMode(dc, c.mode);
        ASSERT_TRUE(g.StretchBlt(dc, 0, 0, 2, 1, src_dc, 0, 0, 4, 2, rop::srccopy));
        EXPECT_EQ(pixels(bitmap).pixel(0, 0), c.first);
        EXPECT_EQ(pixels(bitmap).pixel(1, 0), c.second);
    }
    // COLORONCOLOR keeps one of the pixels each destination pixel covers.
    g.SetStretchBltMode(dc, coloroncolor);
    ASSERT_TRUE(g.StretchBlt(dc, 0, 0, 2, 1, src_dc, 0, 0, 4, 2, rop::srccopy));
    EXPECT_EQ(pixels(bitmap).pixel(0, 0), 0x000000u);
    EXPECT_EQ(pixels(bitmap).pixel(1, 0), 0x808080u);
}

TEST_F(StretchTest, EnlargesAndMirrors)
{
    ASSERT_TRUE(g.StretchBlt(dc, 0, 0, 8, 4, src_dc, 0, 0, 4, 2, rop::srccopy));
    EXPECT_EQ(pixels(bitmap).pixel(0, 3), 0x000000u);
    EXPECT_EQ(pixels(bitmap).pixel(3, 0), 0xFFFFFFu);
    EXPECT_EQ(pixels(bitmap).pixel(7, 3), 0x204060u);
    // A negative width mirrors: the last source column comes first.
    ASSERT_TRUE(g.StretchBlt(dc, 4, 4, -4, 2, src_dc, 0, 0, 4, 2, rop::srccopy));
    EXPECT_EQ(pixels(bitmap).pixel(0, 4), 0x204060u);
    EXPECT_EQ(pixels(bitmap).pixel(3, 5), 0x000000u);
}

TEST_F(StretchTest, HugeTargetCostsNoMoreThanTheSurface)
{
    ASSERT_TRUE(g.StretchBlt(dc, -1000000, -1000000, 2000000, 2000000, src_dc, 0, 0, 4, 2, rop::srccopy));
    // The middle of the target is the source's middle, columns 1..2 of 4.
    EXPECT_EQ(pixels(bitmap).pixel(4, 4), 0x808080u);
}

TEST_F(StretchTest, AnisotropicMappingScalesEveryCall)
{
    // 4 x 4 logical units onto 8 x 8 dots: every unit is two dots.
    ASSERT_TRUE(g.SetMapMode(dc, mm_anisotropic));
    g.SetWindowExt(dc, 4, 4);
    g.SetViewportExt(dc, 8, 8);
    g.SelectObject(dc, g.GetStockObject(stock::black_brush));
    ASSERT_TRUE(g.PatBlt(dc, 0, 0, 2, 2, rop::patcopy));
    EXPECT_EQ(pixels(bitmap).pixel(3, 3), 0x000000u);
    EXPECT_EQ(pixels(bitmap).pixel(4, 4), 0xFFFFFFu);
    // A plain BitBlt from an unmapped DC onto the mapped one stretches the source's pixels.
    ASSERT_TRUE(g.BitBlt(dc, 2, 2, 2, 1, src_dc, 0, 0, rop::srccopy));
    EXPECT_EQ(pixels(bitmap).pixel(5, 5), 0x000000u);
    EXPECT_EQ(pixels(bitmap).pixel(6, 4), 0xFFFFFFu);
    EXPECT_EQ(g.GetPixel(dc, 3, 2), colour_ref_of(0xFFFFFF));
    EXPECT_EQ(g.GetPixel(dc, 2, 2), colour_ref_of(0x000000));
}

} // namespace
} // namespace zorv
