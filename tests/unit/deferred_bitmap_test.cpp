// A deferred surface (the screen) takes its memory on first use and must read exactly as one
// made at once: through every accessor, after a whole fill that keeps it deferred, and after
// the first partial drawing. The window manager's screen is one: a fresh manager has not
// taken it, and what is read back is the desktop colour.

#include "platform/gdi/bitmap.h"
#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(DeferredBitmap, ReadsAndDrawsLikeASurfaceMadeAtOnce)
{
    const std::uint32_t teal = 0x008080;
    struct Case {
        const char* what;
        void (*draw)(Bitmap&);
    };
    const Case cases[] = {
        {"nothing drawn", [](Bitmap&) {}},
        {"a pixel", [](Bitmap& b) { b.set_pixel(3, 2, 0xFF0000); }},
        {"a part filled", [](Bitmap& b) { b.fill({1, 1, 5, 4}, 0x00FF00); }},
        {"the whole filled", [](Bitmap& b) { b.fill(b.bounds(), 0x0000FF); }},
        {"the whole filled, then a pixel", [](Bitmap& b) {
             b.fill({-5, -5, 50, 50}, 0x0000FF);
             b.set_pixel(0, 0, 0x123456);
         }},
        {"scrolled", [](Bitmap& b) {
             b.set_pixel(2, 2, 0xFF0000);
             b.scroll(b.bounds(), 1, 1);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Bitmap eager(8, 6, teal);
        Bitmap lazy = Bitmap::deferred(8, 6, teal);
        EXPECT_TRUE(lazy.pixels_deferred());
        EXPECT_EQ(lazy.bounds(), eager.bounds());
        c.draw(eager);
        c.draw(lazy);
        EXPECT_EQ(lazy.take_dirty(), eager.take_dirty());
        for (int y = 0; y < 6; ++y)
            for (int x = 0; x < 8; ++x)
                ASSERT_EQ(lazy.pixel(x, y), eager.pixel(x, y)) << x << "," << y;
        EXPECT_EQ(lazy.pixels(), eager.pixels());
        const Bitmap copy = Bitmap::deferred(8, 6, teal);
        EXPECT_EQ(copy.row(5)[7], teal);
    }
    // A whole fill needs no memory yet.
    Bitmap cleared = Bitmap::deferred(1024, 768, teal);
    cleared.fill(cleared.bounds(), 0xFFFFFF);
    EXPECT_TRUE(cleared.pixels_deferred());
    EXPECT_EQ(cleared.pixel(1023, 767), 0xFFFFFFu);
    EXPECT_FALSE(cleared.pixels_deferred());
}

TEST(DeferredBitmap, TheScreenIsTakenOnFirstUseAndShowsTheDesktop)
{
    WindowManager w(320, 200);
    EXPECT_TRUE(w.unsettled_screen().pixels_deferred());
    EXPECT_EQ(w.screen().width(), 320);
    EXPECT_EQ(w.screen().pixel(319, 199), 0x008080u);
}

} // namespace
} // namespace zorv
