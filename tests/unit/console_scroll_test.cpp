// The console holds its drawing back (text and scrolls) and draws it when something looks at
// the surfaces or draws on them: the screen and the shadow must come out pixel for pixel as
// when every text is drawn and every line scrolls at once.

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"
#include "support/test_interpreter.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

namespace zorv {
namespace {

// Runs each drawing script on two interpreters of its own, one drawing at once and one holding
// back, and compares what they end up with. The flag given to the constructor is the sole
// difference between the two, so a mismatch comes from the holding back. A script takes just an
// interpreter and must be deterministic, because it is run once for each mode. Both accessors
// return copies of the pixels, taken when they are called.
struct Console {
    test::TestInterpreter t;
    explicit Console(bool defer)
    {
        EnsureMainWindow(t.in);
        ui(t.in).console.defer_scrolls = defer;
    }
    Interpreter& in() { return t.in; }
    std::vector<std::uint32_t> screen() { return user_of(t.in).screen().pixels(); }
    std::vector<std::uint32_t> shadow()
    {
        return gdi_of(t.in).bitmap_pixels(ui(t.in).shadow_bitmap)->pixels();
    }
};

// Each line differs from its neighbours in colour, font and length, so a row drawn at the wrong
// place or with a later line's settings shows in the pixels. The attribute wraps at a byte: from
// 0xF0 the second line gets 0x103 & 0xFF = 0x03. Attribute and font stay as the last line left
// them.
void lines(Interpreter& in, int count, int first_attribute = 0xF0)
{
    for (int i = 0; i < count; ++i) {
        ui(in).console.attribute = static_cast<std::uint8_t>((first_attribute + i * 0x13) & 0xFF);
        ui(in).console.font = static_cast<std::uint8_t>(i % 3);
        ConsoleWrite(in, "Zeile " + std::to_string(i) + std::string(static_cast<std::size_t>(i % 70), '#'));
        ConsoleWrite(in, "\r\n");
    }
}

struct Case {
    const char* name;
    std::function<void(Interpreter&)> run;
};

TEST(ConsoleScroll, HeldBackScrollsGiveTheSamePixels)
{
    const Case cases[] = {
        {"a few lines past the bottom", [](Interpreter& in) { lines(in, 40); }},
        {"more lines than the console has", [](Interpreter& in) { lines(in, 300); }},
        {"text without a line end, then lines",
            [](Interpreter& in) {
                lines(in, 33);
                ConsoleWrite(in, "ohne Ende");
                SetConsoleCursor(in, 5, 32);
                ConsoleWrite(in, "unten\r\nnoch eine");
            }},
        {"drawing between the lines",
            [](Interpreter& in) {
                lines(in, 35);
                UiState& u = ui(in);
                // Inverting depends on the pixels already there: text still held back at this
                // point and drawn afterwards would come out uninverted. The shadow gets the same
                // inversion as the window, since both are compared.
                gdi_of(in).PatBlt(u.window_dc, 10, 10, 200, 300, rop::dstinvert);
                gdi_of(in).PatBlt(u.shadow_dc, 10, 10, 200, 300, rop::dstinvert);
                lines(in, 12);
            }},
        {"a new background and a moved window",
            [](Interpreter& in) {
                lines(in, 34);
                ClearConsole(in);
                // Changed after the clear and before more lines, so the rows cleared earlier and
                // those exposed by later scrolls meet different backgrounds.
                ui(in).background_pixel = 0x00FF00;
                lines(in, 36, 0x2E);
                user_of(in).SetWindowPos(ui(in).main_window, 0, 30, 20, 500, 300, swp::nozorder);
                lines(in, 20);
            }},
        {"a pixel read between lines that do not scroll",
            [](Interpreter& in) {
                lines(in, 5);
                UiState& u = ui(in);
                EXPECT_EQ(gdi_of(in).GetPixel(u.shadow_dc, 2, 3), gdi_of(in).GetPixel(u.window_dc, 2, 3));
                lines(in, 3);
                gdi_of(in).PatBlt(u.window_dc, 0, 0, 40, 40, rop::dstinvert);
                lines(in, 2);
            }},
        {"one row written again and again",
            [](Interpreter& in) {
                for (int i = 0; i < 3000; ++i) {
                    // Attribute and font change in the middle of the run, at different counts:
                    // 0xF0 to 0xF4 in steps of 700 writes, fonts 0 to 2 in steps of 1000.
                    ui(in).console.attribute = static_cast<std::uint8_t>(0xF0 + i / 700);
                    ui(in).console.font = static_cast<std::uint8_t>(i / 1000);
                    SetConsoleCursor(in, 1 + i % 7, 3);
                    ConsoleWrite(in, "Stand " + std::to_string(i));
                }
                lines(in, 2);
            }},
        {"cell texts beside scrolling lines",
            [](Interpreter& in) {
                for (int i = 0; i < 400; ++i) {
                    // A count of one keeps the text at "Zeile 0" in font 0; only the attribute
                    // changes with i.
                    lines(in, 1, i);
                    DrawCellText(in, 1 + i % 60, 1 + i % 32, "Feld", 6, i % 3);
                }
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Fresh for each case, so no colours, cursor or window position carry over.
        Console at_once(false);
        Console held_back(true);
        c.run(at_once.in());
        c.run(held_back.in());
        EXPECT_TRUE(at_once.screen() == held_back.screen());
        EXPECT_TRUE(at_once.shadow() == held_back.shadow());
        EXPECT_EQ(console_rows(at_once.in()), console_rows(held_back.in()));
    }
}

} // namespace
} // namespace zorv
