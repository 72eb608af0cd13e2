// The drawing statements' objects and print mode, driven statement by statement on the main
// window: replaced script objects are deleted and the displaced ones come back, a script font
// handed to a control lives until shutdown, and print-mode coordinates are ten times larger,
// saturated to 16 bits.

#include "control_fixture.h"

#include "media/printing.h"
#include "platform/gdi/gdi.h"
#include "ui/console.h"
#include "ui/drawing.h"
#include "ui/ui_handlers.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

class DrawingStatementsTest : public ::testing::Test {
protected:
    DrawingStatementsTest()
    {
        EnsureMainWindow(in);
    }
    void run(std::uint8_t token, const char* args)
    {
        in.args = std::string_view(args);
        in.handlers.statements[token](in);
    }
    Gdi& g() { return gdi_of(in); }
    std::uint16_t selected_pen(std::uint16_t dc) { return g().dc_of(dc)->state.pen; }
    std::uint16_t selected_font(std::uint16_t dc) { return g().dc_of(dc)->state.font; }

    test::TestRun r{{}};
    Interpreter& in = r.in;
    UiState& u = ui(in);
};

constexpr std::uint8_t pen = 170;
constexpr std::uint8_t brush = 169;
constexpr std::uint8_t usefont = 167;
constexpr std::uint8_t line = 177;

TEST_F(DrawingStatementsTest, ReplacedScriptObjectsAreDeletedAndTheDisplacedOnesComeBack)
{
    const std::uint16_t stock_pen = selected_pen(u.window_dc);
    run(pen, "0,1,31");
    const std::uint16_t first = u.drawing.screen.pen;
    ASSERT_NE(first, 0);
    EXPECT_EQ(selected_pen(u.window_dc), first);
    EXPECT_EQ(selected_pen(u.shadow_dc), first);
    EXPECT_EQ(u.drawing.screen.displaced_pen, stock_pen);
    run(pen, "1,1,0");
    EXPECT_FALSE(g().is_object(first));
    EXPECT_EQ(selected_pen(u.window_dc), u.drawing.screen.pen);
    run(brush, "3,31");
    run(brush, "-1,992"); // keeps the hatch, takes the colour
    EXPECT_EQ(u.script_brush, u.drawing.screen.brush);
    ReleaseScriptObjects(in);
    EXPECT_EQ(selected_pen(u.window_dc), stock_pen);
    EXPECT_EQ(selected_pen(u.shadow_dc), stock_pen);
    EXPECT_EQ(u.drawing.screen.pen, 0);
    EXPECT_EQ(u.script_brush, 0);
}

TEST_F(DrawingStatementsTest, AFontHandedToAControlLivesUntilShutdown)
{
    run(usefont, "\"Arial\",20,0,0,0,0");
    const std::uint16_t first = u.drawing.screen.font;
    ASSERT_NE(first, 0);
    EXPECT_EQ(u.script_font, first); // %SCRIPTFONT
    EXPECT_EQ(selected_font(u.shadow_dc), first);
    EXPECT_EQ(HandOutScriptFont(in), first);
    run(usefont, "\"Courier New\",20,0,0,0,0");
    EXPECT_TRUE(g().is_object(first)); // a control may still draw with it
    const std::uint16_t second = u.drawing.screen.font;
    run(usefont, "\"Times New Roman\",20,0,0,0,0");
    EXPECT_FALSE(g().is_object(second)); // never handed out: deleted at once
    ReleaseScriptObjects(in);
    EXPECT_EQ(u.script_font, 0);
    EXPECT_FALSE(g().is_object(first));
    EXPECT_TRUE(u.drawing.retired_fonts.empty());
}

TEST_F(DrawingStatementsTest, TextColoursAndFontOptions)
{
    struct Case {
        const char* args;
        int mode;
        std::uint32_t background; // checked when not 0
    };
    // Only -1 is transparent; the background is the colour of the second value (15 bits).
    for (const Case& c : {Case{"0,-1", transparent_mode, 0}, Case{"0,-2", opaque_mode, 0},
             Case{"0,31", opaque_mode, 0x0000FF}, Case{"31,32767", opaque_mode, 0xFFFFFF}}) {
        run(217, c.args);
        for (std::uint16_t dc : {u.window_dc, u.shadow_dc}) {
            EXPECT_EQ(g().dc_of(dc)->state.bk_mode, c.mode) << c.args;
            if (c.background) {
                EXPECT_EQ(g().dc_of(dc)->state.bk_colour, c.background) << c.args;
            }
        }
    }
    EXPECT_EQ(g().dc_of(u.window_dc)->state.text_colour, 0x0000FFu);
    struct Charset {
        const char* args;
        int charset;
    };
    // 3 and above leave the character set as it was.
    for (const Charset& c : {Charset{"1", oem_charset}, Charset{"3", oem_charset}, Charset{"2", symbol_charset},
             Charset{"-1", symbol_charset}, Charset{"0", ansi_charset}}) {
        run(168, c.args);
        EXPECT_EQ(u.drawing.charset, c.charset) << c.args;
    }
    run(240, "900");
    EXPECT_EQ(u.drawing.text_angle, 900);
}

TEST_F(DrawingStatementsTest, PrintModeMultipliesCoordinatesAndSaturates)
{
    // A memory DC stands in for the printer's.
    const std::uint16_t page = g().CreateCompatibleDC(0);
    const std::uint16_t bitmap = g().CreateCompatibleBitmap(page, 200, 100);
    g().SelectObject(page, bitmap);
    Bitmap& pixels = *g().bitmap_pixels(bitmap);
    pixels.fill(pixels.bounds(), 0xFFFFFF);
    const std::uint16_t window_dc = u.window_dc;
    const std::uint16_t shadow_dc = u.shadow_dc;
    u.window_dc = u.shadow_dc = page;
    u.print_mode = true;
    print_state(in).printer_dc = page;
    EXPECT_EQ(PageCoordinate(in, 12), 120);
    EXPECT_EQ(PageCoordinate(in, 3277), 32767);
    EXPECT_EQ(PageCoordinate(in, -3277), -32768);
    EXPECT_EQ(PageCoordinate(in, 32767), 32767);
    run(line, "1,1-5,1");
    EXPECT_EQ(pixels.pixel(10, 10), 0u);
    EXPECT_EQ(pixels.pixel(49, 10), 0u);
    EXPECT_EQ(pixels.pixel(50, 10), 0xFFFFFFu);
    // Widths: solid and wide pens grow tenfold, thin dashed ones stay.
    struct Case {
        const char* args;
        int width;
    };
    for (const Case& c : {Case{"0,1,0", 10}, Case{"0,5,0", 50}, Case{"1,1,0", 1}, Case{"1,5,0", 50},
             Case{"2,0,0", 0}, Case{"0,4000,0", 4096}, Case{"3,-2,0", 0}, Case{"9,1,0", 1}}) {
        run(pen, c.args);
        const Pen* p = g().pen_of(g().dc_of(page)->state.pen);
        ASSERT_NE(p, nullptr) << c.args;
        EXPECT_EQ(p->width, c.width) << c.args;
    }
    // Objects made during the job are the printer's: the screen's stay as they were.
    run(pen, "0,2,0");
    EXPECT_NE(print_state(in).objects[0], 0);
    EXPECT_EQ(u.drawing.screen.pen, 0);
    print_state(in).printer_dc = 0;
    u.print_mode = false;
    u.window_dc = window_dc;
    u.shadow_dc = shadow_dc;
}

} // namespace
} // namespace zorv
