// The window manager holds the frames, captions and menu bars of top-level windows back, and
// the console's shadow bitmap takes its memory only when it is first drawn on or read. Both
// must come out pixel for pixel as when everything is painted and made at once: after a
// pixel read, a blit, a drawing statement, changes of the windows and their menus, and at a
// screenshot (the screen as it is read at the end).

#include "platform/gdi/gdi.h"
#include "platform/user/window_manager.h"
#include "support/test_interpreter.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace zorv {
namespace {

// One interpreter with its own window manager and GDI, set up either to paint at once or to hold
// back. Two of these never share a window or a bitmap, so a case can run on both and be compared
// afterwards.
struct Surfaces {
    test::TestInterpreter t;
    std::vector<std::uint32_t> observed; // what the case read on the way
    explicit Surfaces(bool lazy)
    {
        // Both switches are set before EnsureMainWindow, so what that call creates and paints
        // already falls under the chosen mode.
        user_of(t.in).hold_frames = lazy;
        gdi_of(t.in).lazy_bitmaps = lazy;
        EnsureMainWindow(t.in);
    }
    // Reads through screen(), as a screenshot would, and not through unsettled_screen(), which the
    // last test uses to look at the state still held back. The result is a copy, unaffected by
    // later drawing.
    std::vector<std::uint32_t> screen() { return user_of(t.in).screen().pixels(); }
    std::vector<std::uint32_t> shadow()
    {
        return gdi_of(t.in).bitmap_pixels(ui(t.in).shadow_bitmap)->pixels();
    }
};

std::uint16_t other_window(Interpreter& in, const char* title, std::uint32_t style)
{
    WindowManager& w = user_of(in);
    const std::uint16_t bar = w.CreateMenu();
    w.AppendMenu(bar, mf::string, 1, "&Datei");
    w.AppendMenu(bar, mf::string | mf::grayed, 2, "&Grau");
    return w.CreateWindow("FENSTER", title, style | ws::visible, 60, 40, 300, 200, 0, bar);
}

// run is called once per mode, so it must take its state from its argument alone and push the same
// number of observed values in both.
struct Case {
    const char* name;
    std::function<void(Surfaces&)> run;
};

TEST(HeldBackFrames, GiveTheSamePixelsAsPaintingAtOnce)
{
    constexpr std::uint32_t framed = ws::caption | ws::sysmenu | ws::thickframe | ws::minimizebox;
    const Case cases[] = {
        {"text only, then a screenshot", [](Surfaces& r) { ConsoleWrite(r.t.in, "Hallo\r\nWelt"); }},
        {"pixels read on the caption, the menu bar and the client",
            [](Surfaces& r) {
                ConsoleWrite(r.t.in, "Hallo");
                Gdi& g = gdi_of(r.t.in);
                const std::uint16_t whole = user_of(r.t.in).GetWindowDC(ui(r.t.in).main_window);
                // The window DC counts from the window's outer corner, so these rows go down from
                // the top edge through the caption and the menu bar.
                for (int y : {1, 5, 12, 30, 45})
                    r.observed.push_back(g.GetPixel(whole, 40, y));
                r.observed.push_back(g.GetPixel(ui(r.t.in).window_dc, 3, 3));
                r.observed.push_back(g.GetPixel(ui(r.t.in).shadow_dc, 3, 3));
                g.DeleteDC(whole);
            }},
        {"the screen blitted into a bitmap and back",
            [](Surfaces& r) {
                Gdi& g = gdi_of(r.t.in);
                const std::uint16_t screen_dc = user_of(r.t.in).GetDC(0);
                const std::uint16_t memory = g.CreateCompatibleDC(screen_dc);
                const std::uint16_t bitmap = g.CreateCompatibleBitmap(screen_dc, 200, 80);
                const std::uint16_t old = g.SelectObject(memory, bitmap);
                // Reads the top left 200 x 80 pixels of the screen while frames may still be held
                // back; the next blit makes the shadow bitmap a destination.
                g.BitBlt(memory, 0, 0, 200, 80, screen_dc, 0, 0, rop::srccopy);
                g.BitBlt(ui(r.t.in).shadow_dc, 10, 10, 200, 80, memory, 0, 0, rop::srccopy);
                r.observed.push_back(g.GetPixel(memory, 50, 10));
                // The old bitmap goes back first, because DeleteObject refuses a bitmap that is
                // still selected.
                g.SelectObject(memory, old);
                g.DeleteObject(bitmap);
                g.DeleteDC(memory);
            }},
        {"drawing on the window and the shadow",
            [](Surfaces& r) {
                Gdi& g = gdi_of(r.t.in);
                for (std::uint16_t dc : {ui(r.t.in).window_dc, ui(r.t.in).shadow_dc}) {
                    // Starts left of and above the DC's origin, so on the window it must be
                    // clipped and leave the frame alone in both modes.
                    g.Rectangle(dc, -20, -30, 120, 40);
                    // dstinvert computes from the pixels already there, so anything held back
                    // beneath it has to be in place before it runs.
                    g.PatBlt(dc, 5, 5, 300, 10, rop::dstinvert);
                }
            }},
        {"a title, a menu bar and a style changed",
            [](Surfaces& r) {
                WindowManager& w = user_of(r.t.in);
                const std::uint16_t main = ui(r.t.in).main_window;
                w.SetWindowText(main, "Neuer Titel");
                w.AppendMenu(w.GetMenu(main), mf::string, 3, "&Hilfe");
                w.EnableMenuItem(w.GetMenu(main), 3, mf::grayed);
                w.SetWindowLong(main, -16, static_cast<std::int32_t>(framed | ws::maximizebox));
                w.DrawMenuBar(main);
            }},
        {"a second window over the main one, activated, moved and closed",
            [](Surfaces& r) {
                WindowManager& w = user_of(r.t.in);
                const std::uint16_t second = other_window(r.t.in, "Zweites", framed);
                w.SetActiveWindow(second);
                // Written while the second window is active above the main one, so the text must
                // not show through it.
                ConsoleWrite(r.t.in, "darunter\r\n");
                w.SetActiveWindow(ui(r.t.in).main_window);
                // With nozorder the 0 is ignored: the window moves and shrinks to 250 x 150 but
                // keeps its place behind the main one.
                w.SetWindowPos(second, 0, 90, 70, 250, 150, swp::nozorder);
                w.SetActiveWindow(second);
                w.DestroyWindow(second);
                ConsoleWrite(r.t.in, "danach");
            }},
        {"an owned window raised with its owner",
            [](Surfaces& r) {
                WindowManager& w = user_of(r.t.in);
                const std::uint16_t main = ui(r.t.in).main_window;
                w.CreateWindow("FENSTER", "Eigen", ws::popup | ws::caption | ws::visible, 80, 60, 220, 140, main, 0);
                const std::uint16_t other = other_window(r.t.in, "Dazwischen", framed);
                w.SetActiveWindow(main);
                // Without nozorder, 0 means the top: this window rises above the main one and its
                // owned popup, and activating the main window next has to bring both back up.
                w.SetWindowPos(other, 0, 0, 0, 0, 0, swp::nomove | swp::nosize);
                w.SetActiveWindow(main);
            }},
        {"a window shown under another and hidden",
            [](Surfaces& r) {
                WindowManager& w = user_of(r.t.in);
                const std::uint16_t second = other_window(r.t.in, "Unten", framed);
                w.SetActiveWindow(ui(r.t.in).main_window);
                w.ShowWindow(second, sw::hide);
                w.ShowWindow(second, sw::shownormal);
                // Position 0 is "&Datei", so only the grayed item is left in the bar.
                w.RemoveMenu(w.GetMenu(second), 0, mf::byposition);
                w.InvalidateRect(0, nullptr, true);
            }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Surfaces at_once(false);
        Surfaces lazy(true);
        c.run(at_once);
        c.run(lazy);
        // Values read on the way catch a difference that later painting would have covered by the
        // end.
        EXPECT_EQ(at_once.observed, lazy.observed);
        EXPECT_TRUE(at_once.shadow() == lazy.shadow());
        EXPECT_TRUE(at_once.screen() == lazy.screen());
    }
}

TEST(HeldBackFrames, AConsoleProgramTakesNeitherTheScreenNorTheShadow)
{
    // Made without Surfaces, so neither switch is set here and the test relies on holding back
    // being the default.
    test::TestInterpreter t;
    ConsoleWrite(t.in, "Hallo\r\nWelt\r\n");
    // As at a headless end without a screenshot.
    ForgetHeldBackConsoleDrawing(t.in);
    EXPECT_TRUE(user_of(t.in).unsettled_screen().pixels_deferred());
    // Fetching the bitmap object must not make its memory; reading its pixels(), as
    // Surfaces::shadow() does, would need it.
    Bitmap* shadow = gdi_of(t.in).bitmap_pixels(ui(t.in).shadow_bitmap);
    ASSERT_NE(shadow, nullptr);
    EXPECT_TRUE(shadow->pixels_deferred());
}

} // namespace
} // namespace zorv
