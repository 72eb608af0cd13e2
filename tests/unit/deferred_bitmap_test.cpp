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
        {"parts filled over each other", [](Bitmap& b) {
             b.fill({1, 1, 5, 4}, 0x00FF00);
             b.fill({3, 0, 8, 2}, 0xFF00FF);
             b.fill({-3, 5, 2, 9}, 0x111111);
         }},
        {"more parts filled than are remembered", [](Bitmap& b) {
             for (int i = 0; i < 100; ++i)
                 b.fill({i % 8, i % 6, i % 8 + 2, i % 6 + 1}, 0x010101u * static_cast<std::uint32_t>(i));
         }},
        {"a part filled, then the whole", [](Bitmap& b) {
             b.fill({1, 1, 5, 4}, 0x00FF00);
             b.fill(b.bounds(), 0x0000FF);
             b.fill({0, 0, 1, 1}, 0x00FF00);
         }},
        {"copied from a surface without pixels", [](Bitmap& b) {
             Bitmap source = Bitmap::deferred(5, 5, 0xABCDEF);
             source.fill({1, 1, 3, 3}, 0x102030);
             if (!source.copy_deferred({1, 0, 5, 4}, b, {2, 1}))
                 for (int y = 0; y < 4; ++y)
                     for (int x = 1; x < 5; ++x)
                         b.set_pixel(x + 1, y + 1, source.pixel(x, y));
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
    // Parts filled need no memory yet either; a real surface is copied pixel by pixel.
    Bitmap parts = Bitmap::deferred(1024, 768, teal);
    parts.fill({10, 10, 500, 300}, 0xFFFFFF);
    EXPECT_TRUE(parts.pixels_deferred());
    Bitmap target = Bitmap::deferred(1024, 768, 0);
    EXPECT_TRUE(parts.copy_deferred({0, 0, 600, 400}, target, {5, 5}));
    EXPECT_TRUE(target.pixels_deferred());
    EXPECT_EQ(target.pixel(15, 15), 0xFFFFFFu);
    EXPECT_EQ(target.pixel(14, 14), teal);
    EXPECT_EQ(target.pixel(700, 700), 0u);
    EXPECT_FALSE(target.copy_deferred({0, 0, 1, 1}, parts, {0, 0}));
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
