// Icons: every named picture exists, unknown names and ids fail, icon files are read whole or
// not at all, and drawing stays inside the surface.

#include "platform/user/window_manager.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

namespace zorv {
namespace {

TEST(WindowIcons, NamedAndSystemIconsLoadOthersFail)
{
    WindowManager wm(320, 200);
    for (const char* name : {"BAUM", "COMPUTER", "DOS", "DRUCKER", "EDITOR", "EIMER", "EIS",
             "FILEICON", "GESICHT", "KNOPF1", "KNOPF2", "MUELL", "MUENZE", "ZORVAN", "SAND",
             "STEIN", "TEXT", "WASSER", "WEG", "WINDOWS", "zorvan"}) {
        const std::uint16_t icon = wm.LoadIcon(program_instance, name);
        ASSERT_NE(icon, 0) << name;
        const IconImage* image = wm.icon_of(icon);
        int opaque = 0;
        for (std::uint8_t o : image->opaque)
            opaque += o;
        EXPECT_GT(opaque, 100) << name;
        EXPECT_TRUE(wm.DestroyIcon(icon));
        EXPECT_FALSE(wm.DestroyIcon(icon));
    }
    for (int id = 32512; id <= 32516; ++id)
        EXPECT_NE(wm.LoadIcon(0, id), 0) << id;
    EXPECT_EQ(wm.LoadIcon(0, 32517), 0);
    EXPECT_EQ(wm.LoadIcon(program_instance, 3), 0);
    EXPECT_EQ(wm.LoadIcon(program_instance, "BAUMHAUS"), 0);
    EXPECT_EQ(wm.LoadIcon(0x1234, "BAUM"), 0);
    EXPECT_FALSE(wm.DrawIcon(wm.GetDC(0), 0, 0, 0x7777));
}

TEST(WindowIcons, IconFilesAreReadWholeOrNotAtAll)
{
    std::ifstream f(std::string(ZORV_SOURCE_DIR) + "/tests/programs/window/icons/setup/RAUTE.ICO",
        std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 100u);
    const auto icon = icon_from_file(bytes, 0);
    ASSERT_TRUE(icon);
    // The file's top-left corner is red, its middle green, its corner outside transparent.
    EXPECT_EQ(icon->pixels[5 * icon_size + 5], 0xFF0000u);
    EXPECT_EQ(icon->pixels[16 * icon_size + 16], 0x00C800u);
    EXPECT_EQ(icon->opaque[0], 0);
    EXPECT_FALSE(icon_from_file(bytes, 1));
    for (std::size_t length = 0; length < bytes.size(); ++length)
        EXPECT_FALSE(icon_from_file(bytes.substr(0, length), 0)) << length;
    // A directory that points past the end, and one with an absurd picture size.
    std::string damaged = bytes;
    damaged[18] = '\x7F';
    EXPECT_FALSE(icon_from_file(damaged, 0));
    damaged = bytes;
    damaged[22 + 4] = '\x10';
    damaged[22 + 5] = '\x27';
    EXPECT_FALSE(icon_from_file(damaged, 0));
}

TEST(WindowIcons, DrawingIsClippedToTheSurface)
{
    WindowManager wm(320, 200);
    Gdi& g = wm.gdi();
    const std::uint16_t dc = g.CreateCompatibleDC(0);
    const std::uint16_t bitmap = g.CreateCompatibleBitmap(dc, 40, 40);
    g.SelectObject(dc, bitmap);
    g.bitmap_pixels(bitmap)->fill({0, 0, 40, 40}, 0x123456);
    const std::uint16_t icon = wm.LoadIcon(0, 32513);
    for (int v : {-32768, -31, -16, 20, 39, 32767})
        EXPECT_TRUE(wm.DrawIcon(dc, v, v, icon)) << v;
    // Only the transparent pixels of the hand were left alone at the corners it reached.
    EXPECT_NE(g.bitmap_pixels(bitmap)->pixel(30, 30), 0x123456u);
}

} // namespace
} // namespace zorv
