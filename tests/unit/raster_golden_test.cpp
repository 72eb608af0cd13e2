// Reference pictures of the raster operations: the 16 binary operations of pens and brushes,
// and all 256 ternary operations of blits (pattern: a hatch brush, source: stripes,
// destination: stripes the other way). A missing reference is written as a candidate, a
// picture that differs is written beside it as -ACTUAL.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace zorv {
namespace {

const std::string golden_dir = std::string(ZORV_SOURCE_DIR) + "/tests/unit/golden/";

// The file name must end in a four-character extension, as it is cut off by length. FAIL returns
// from here, so a run that has just written a candidate still fails, and the next run compares
// against that candidate.
void expect_picture(const Bitmap& picture, const std::string& name)
{
    const std::string path = golden_dir + name;
    const std::string actual = golden_dir + name.substr(0, name.size() - 4) + "-ACTUAL.png";
    if (!std::filesystem::exists(path)) {
        write_png(picture, path.c_str());
        FAIL() << "no reference " << path << ": a candidate was written, look at it";
    }
    const Bitmap reference = read_png(path.c_str());
    if (reference.pixels() != picture.pixels()) {
        write_png(picture, actual.c_str());
        FAIL() << "the picture differs from " << path << ", see " << actual;
    }
    // Reached only when the pixels match: drops the picture left by an earlier failure. Removing a
    // file that does not exist is no error.
    std::filesystem::remove(actual);
}

class RasterGoldenTest : public ::testing::Test {
protected:
    // Hands the bitmap back through the last parameter, because the tests read and write its
    // pixels directly.
    std::uint16_t memory_dc(int width, int height, std::uint16_t& bitmap)
    {
        const std::uint16_t dc = g.CreateCompatibleDC(0);
        bitmap = g.CreateCompatibleBitmap(dc, width, height);
        g.SelectObject(dc, bitmap);
        return dc;
    }
    // Vertical stripes of four colours, four pixels each.
    void stripes(Bitmap& b, bool vertical)
    {
        // The index wraps after 16 pixels: x = 21 gives 21 / 4 = 5, and 5 & 3 = 1, the second
        // colour.
        const std::uint32_t colours[4] = {0x000000, 0xFF0000, 0x00FF00, 0xFFFFFF};
        for (int y = 0; y < b.height(); ++y)
            for (int x = 0; x < b.width(); ++x)
                b.row(y)[x] = colours[((vertical ? x : y) / 4) & 3];
    }

    // Must stay declared before g, which is bound to it during construction.
    WindowManager wm{320, 200};
    Gdi& g = wm.gdi();
};

TEST_F(RasterGoldenTest, BinaryRasterOperations)
{
    std::uint16_t bitmap = 0;
    const std::uint16_t dc = memory_dc(16 * 36, 36, bitmap);
    Bitmap& picture = *g.bitmap_pixels(bitmap);
    stripes(picture, true);
    // Pen and brush colours have red in the low byte, the reverse of the pixels written by
    // stripes.
    g.SelectObject(dc, g.CreatePen(pen_style::solid, 5, 0xFF0000)); // blue
    g.SelectObject(dc, g.CreateSolidBrush(0x00FFFF));                // yellow
    for (int mode = 1; mode <= 16; ++mode) {
        const int x = (mode - 1) * 36;
        g.SetROP2(dc, mode);
        // The line is drawn after the ellipse and crosses it, so the pen also combines with pixels
        // the same mode has already changed.
        g.Ellipse(dc, x + 4, 4, x + 32, 32);
        g.MoveTo(dc, x + 2, 34);
        g.LineTo(dc, x + 34, 2);
    }
    expect_picture(picture, "rop2.png");
}

TEST_F(RasterGoldenTest, TernaryRasterOperations)
{
    std::uint16_t bitmap = 0;
    const std::uint16_t dc = memory_dc(16 * 20, 16 * 20, bitmap);
    Bitmap& picture = *g.bitmap_pixels(bitmap);
    std::uint16_t source_bitmap = 0;
    const std::uint16_t source = memory_dc(16, 16, source_bitmap);
    stripes(*g.bitmap_pixels(source_bitmap), false);
    g.SelectObject(dc, g.CreateHatchBrush(5, 0xFF00FF));
    g.SetBkColor(dc, 0x00FFFF);
    // Cells are 16 pixels wide at a pitch of 20, so grey stays between them and shows a blit that
    // spills over.
    picture.fill(picture.bounds(), 0x808080);
    for (int rop = 0; rop < 256; ++rop) {
        const int x = (rop % 16) * 20 + 2;
        const int y = (rop / 16) * 20 + 2;
        Bitmap cell(16, 16);
        // Each cell needs fresh stripes before its blit, since an operation may read the
        // destination. They are built apart so that they start at the cell's own corner.
        stripes(cell, true);
        for (int row = 0; row < 16; ++row)
            for (int col = 0; col < 16; ++col)
                picture.row(y + row)[x + col] = cell.row(row)[col];
        // The operation's index goes in bits 16 to 23: 0xCC becomes 0x00CC0000, drawn at column
        // 12, row 12.
        g.BitBlt(dc, x, y, 16, 16, source, 0, 0, static_cast<std::uint32_t>(rop) << 16);
    }
    expect_picture(picture, "rop3.png");
}

} // namespace
} // namespace zorv
