// The class "STATIC": icons sized to themselves and changed by STM_SETICON or a new name, the
// parent's colours, wrapping, and a control that neither takes the focus nor the mouse.

#include "control_harness.h"

namespace zorv::test {
namespace {

using StaticTest = ControlHarness;

TEST_F(StaticTest, AnIconNamedByItsTextSizesTheControlToIt)
{
    const std::uint16_t icon = make("STATIC", "zorvan", ss::icon, 20, 30, 0, 0, 0);
    Rect r;
    wm_.GetClientRect(icon, r);
    EXPECT_EQ(r, (Rect{0, 0, 32, 32}));
    const std::uint16_t first = static_cast<std::uint16_t>(send(icon, stm::geticon));
    ASSERT_NE(first, 0);
    const std::uint16_t other = wm_.LoadIcon(0, 32513);
    EXPECT_EQ(send(icon, stm::seticon, other), first);
    EXPECT_EQ(send(icon, stm::geticon), other);
    // A name that names no icon leaves the control empty but in place.
    const std::uint16_t none = make("STATIC", "GIBTSNICHT", ss::icon, 80, 30, 0, 0, 0);
    EXPECT_EQ(send(none, stm::geticon), 0);
    // A text static answers no icon.
    const std::uint16_t label = make("STATIC", "Text", ss::left, 20, 80, 60, 16, 0);
    EXPECT_EQ(send(label, stm::seticon, other), 0);
    EXPECT_EQ(send(label, stm::geticon), 0);
    EXPECT_EQ(send(label, wm::getdlgcode), dlgc::static_);
}

TEST_F(StaticTest, TheParentChoosesTheBackgroundAndTheMousePassesThrough)
{
    colour_brush = wm_.gdi().CreateSolidBrush(0x0000FF);
    const std::uint16_t label = make("STATIC", "Hallo", ss::left, 20, 80, 60, 16, 0);
    drain();
    bool asked = false;
    for (const Received& r : received)
        asked = asked || (r.message == wm::ctlcolor && (r.lparam >> 16) == ctlcolor::static_);
    EXPECT_TRUE(asked);
    EXPECT_EQ(pixel(at(label, 58, 14)), 0xFF0000u) << "red";
    // Without an answer: the parent class's background.
    colour_brush = 0;
    wm_.InvalidateRect(label, nullptr, true);
    drain();
    EXPECT_EQ(pixel(at(label, 58, 14)), 0xFFFFFFu);
    taken();
    click(at(label, 5, 5));
    const auto got = taken();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].message, wm::lbuttondown) << "the click reaches the parent";
    EXPECT_NE(wm_.GetFocus(), label);
}

TEST_F(StaticTest, LabelsWrapAtBlanksUnlessTheyAreToldNot)
{
    // Ink below the first line shows a second one.
    auto ink_below_first_line = [&](std::uint32_t style, const char* text) {
        const std::uint16_t s = make("STATIC", text, style, 20, 20, 70, 60, 0);
        drain();
        bool ink = false;
        for (int y = 18; y < 60; ++y)
            for (int x = 0; x < 70; ++x)
                ink = ink || pixel(at(s, x, y)) == 0;
        wm_.DestroyWindow(s);
        drain();
        return ink;
    };
    EXPECT_TRUE(ink_below_first_line(ss::left, "Ein Text in zwei Zeilen"));
    EXPECT_TRUE(ink_below_first_line(ss::right, "Ein Text in zwei Zeilen"));
    EXPECT_FALSE(ink_below_first_line(ss::leftnowordwrap, "Ein Text in zwei Zeilen"));
    EXPECT_FALSE(ink_below_first_line(ss::left, "Kurz"));
    EXPECT_TRUE(ink_below_first_line(ss::leftnowordwrap, "Erste\nZweite"));
    EXPECT_FALSE(ink_below_first_line(ss::simple, "Erste\nZweite"));
}

} // namespace
} // namespace zorv::test
