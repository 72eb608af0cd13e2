// The classic look of the window system, drawn by itself: menus (mnemonics underlined, check
// marks, the arrow of a nested drop-down, "&&"), the sizing frame, and the message box with
// its keyboard and mouse. Pictures are compared with reference PNGs in golden/ (a missing one
// is written as a candidate, to be looked at before it is committed).

#include "platform/user/window_manager.h"

#include "support/golden_picture.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace zorv {
namespace {

class ClassicLook : public ::testing::Test {
protected:
    ClassicLook()
    {
        WindowClass c;
        c.name = "Probe";
        c.proc = [this](std::uint16_t w, std::uint16_t m, std::uint16_t wp, std::int32_t lp) -> std::int32_t {
            if (m == wm::command || m == wm::syscommand)
                commands.push_back({m, wp});
            if (m == wm::syscommand)
                return 0;
            return wm_.DefWindowProc(w, m, wp, lp);
        };
        c.background = wm_.gdi().GetStockObject(stock::white_brush);
        wm_.RegisterClass(c);
        // Each time a modal loop waits, the next step runs: a look at the screen or input.
        wm_.wait_for_input = [this] {
            // As the platform's wait does: input held behind a press comes first.
            wm_.release_held_input();
            if (!wm_.queue_empty())
                return true;
            if (step >= steps.size())
                return false;
            steps[step++]();
            return true;
        };
    }
    std::uint16_t window_with_menu()
    {
        const std::uint16_t bar = wm_.CreateMenu();
        const std::uint16_t file = wm_.CreateMenu();
        const std::uint16_t nested = wm_.CreateMenu();
        wm_.AppendMenu(bar, mf::popup, file, "&Datei");
        wm_.AppendMenu(bar, mf::string, 7, "A&&B");
        wm_.AppendMenu(bar, mf::string | mf::grayed, 8, "&Grau");
        wm_.AppendMenu(file, mf::string, 5, "&Neu");
        wm_.AppendMenu(file, mf::string | mf::checked, 6, "&Offen");
        wm_.AppendMenu(file, mf::popup, nested, "&Export");
        wm_.AppendMenu(file, mf::separator, 0, "");
        wm_.AppendMenu(file, mf::string | mf::grayed, 9, "&Drucken");
        wm_.AppendMenu(file, mf::string, 10, "&Beenden\tAlt+F4");
        wm_.AppendMenu(nested, mf::string, 11, "Als &Text");
        const std::uint16_t w = wm_.CreateWindow("probe", "Fenster mit Men\xFC",
            ws::sysmenu | ws::thickframe | ws::minimizebox | ws::maximizebox | ws::visible, 20, 10,
            400, 260, 0, bar);
        wm_.SetActiveWindow(w);
        drain();
        return w;
    }
    void drain()
    {
        Message m;
        while (wm_.PeekMessage(m, true))
            wm_.DispatchMessage(m);
    }
    void key(std::uint8_t vk)
    {
        wm_.input_key(vk, true);
        wm_.input_key(vk, false);
    }
    std::function<void()> look(const std::string& name)
    {
        return [this, name] { expect_picture(wm_.screen(), name); };
    }

    WindowManager wm_{480, 320};
    std::vector<std::function<void()>> steps;
    std::size_t step = 0;
    std::vector<std::pair<std::uint16_t, std::uint16_t>> commands;
};

TEST_F(ClassicLook, MenusShowMnemonicsCheckMarksNestedArrowsAndTheSizingFrame)
{
    const std::uint16_t w = window_with_menu();
    const Bitmap before = wm_.screen();
    steps = {
        [this] { key(vk::down); },  // the first item is marked
        [this] { key(vk::down); },  // ... the second
        [this] { key(vk::down); },  // ... the nested drop-down's item
        [this] { key(vk::right); }, // which opens it
        look("menu_open.png"),
        [this] { key(vk::escape); },
        [this] { key(vk::escape); },
    };
    wm_.track_menu_bar(w, 0, true);
    EXPECT_EQ(step, steps.size());
    // The menus leave the screen as they found it.
    const Bitmap& after = wm_.screen();
    int differing = 0;
    for (int y = 0; y < after.height(); ++y)
        for (int x = 0; x < after.width(); ++x)
            differing += after.pixel(x, y) != before.pixel(x, y);
    EXPECT_EQ(differing, 0);
}

TEST_F(ClassicLook, SystemMenuOffersTheWindowCommands)
{
    const std::uint16_t w = window_with_menu();
    steps = {look("system_menu.png"), [this] { key('S'); }};
    // A click on the box left of the caption.
    wm_.input_mouse_button({30, 20}, 0, true);
    wm_.input_mouse_button({30, 20}, 0, false);
    drain();
    wm_.release_held_input();
    drain();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::pair<std::uint16_t, std::uint16_t>{wm::syscommand, sc::close}));

    // A double click on the box: the first click opens the menu, the second closes the window.
    commands.clear();
    step = 0;
    steps = {[this] {
        wm_.input_mouse_button({30, 20}, 0, true, true);
        wm_.input_mouse_button({30, 20}, 0, false);
    }};
    wm_.input_mouse_button({30, 20}, 0, true);
    wm_.input_mouse_button({30, 20}, 0, false);
    drain();
    wm_.release_held_input();
    drain();
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0], (std::pair<std::uint16_t, std::uint16_t>{wm::syscommand, sc::close}));
    EXPECT_TRUE(wm_.IsWindow(w));
}

TEST_F(ClassicLook, MessageBoxLooksClassicAndAnswersKeysAndClicks)
{
    const std::uint16_t w = window_with_menu();
    // What the window has still to paint is painted before the box shows: the stale red
    // is gone from the picture.
    wm_.screen().fill({30, 60, 400, 250}, 0x0000FF);
    wm_.InvalidateRect(w, nullptr, true);
    steps = {look("message_box.png"), [this] { key(vk::return_); }};
    EXPECT_EQ(wm_.message_box("Die Datei KUNDEN.DBF wurde nicht gefunden. Soll sie neu angelegt werden?",
                  "Kunden", 0x33, {6, 7, 2}, 6),
        6);

    struct Case {
        const char* what;
        std::vector<std::uint8_t> keys;
        std::vector<int> buttons;
        int answer;
    };
    const Case cases[] = {
        {"Escape takes Cancel", {vk::escape}, {6, 7, 2}, 2},
        {"Tab moves the focus", {vk::tab, vk::return_}, {6, 7, 2}, 7},
        {"arrows move it round", {vk::left, vk::return_}, {6, 7, 2}, 2},
        {"space takes the focused button", {vk::right, vk::space}, {1, 2}, 2},
        {"a mnemonic takes its button", {'N'}, {6, 7, 2}, 7},
        {"Escape in a box with OK alone", {vk::escape}, {1}, 1},
        {"Escape without Cancel does nothing", {vk::escape, vk::return_}, {6, 7}, 6},
    };
    for (const Case& c : cases) {
        steps.clear();
        step = 0;
        for (std::uint8_t k : c.keys)
            steps.push_back([this, k] { key(k); });
        EXPECT_EQ(wm_.message_box("Text", "Titel", 0x20, c.buttons, c.buttons[0]), c.answer) << c.what;
    }

    // A click: press and release on the same button; a press that leaves the button is no
    // choice.
    // The box is centred on the screen and its two buttons on its bottom row: "Nein" is the
    // right one.
    const Point no_button{285, 194};
    steps = {
        [&] {
            EXPECT_EQ(wm_.screen().pixel(no_button.x, no_button.y), 0xC0C0C0u);
            wm_.input_mouse_button(no_button, 0, true);
        },
        [&] { wm_.input_mouse_button({0, 0}, 0, false); },
        [&] { wm_.input_mouse_button(no_button, 0, true); },
        [&] { wm_.input_mouse_button(no_button, 0, false); },
    };
    step = 0;
    EXPECT_EQ(wm_.message_box("Text", "Titel", 0x20, {6, 7}, 6), 7);
}

TEST_F(ClassicLook, SizingFrameShowsTheArrowsOfItsDirections)
{
    window_with_menu(); // 400 x 260 at 20,10, a frame of 4 pixels
    struct Case {
        Point at;
        std::uint16_t cursor;
    } const cases[] = {
        {{21, 100}, 32644}, {{418, 100}, 32644},  // left, right: west-east
        {{200, 11}, 32645}, {{200, 268}, 32645},  // top, bottom: north-south
        {{22, 12}, 32642}, {{417, 267}, 32642},   // top left, bottom right
        {{417, 12}, 32643}, {{22, 267}, 32643},   // top right, bottom left
        {{30, 20}, 0}, {{200, 150}, 0},           // system-menu box, client area
    };
    const std::uint16_t set = wm_.current_cursor();
    for (const Case& c : cases) {
        wm_.input_mouse_move(c.at);
        EXPECT_EQ(wm_.current_cursor(), c.cursor ? c.cursor : set) << c.at.x << "," << c.at.y;
    }
}

TEST(UiFontTest, BoldFaceIsProportionalWithSixteenPixelCells)
{
    // The bitmap face, and the sans face that stands in when the bitmap one is missing.
    const std::vector<std::vector<std::string>> sources = {
        {}, {"/usr/share/fonts/truetype/liberation/LiberationSans-Bold.ttf"}};
    for (const auto& files : sources) {
        if (!files.empty() && !std::filesystem::exists(files[0]))
            continue;
        const UiFont font(files);
        const std::string what = files.empty() ? "default" : files[0];
        EXPECT_TRUE(font.loaded()) << what;
        EXPECT_EQ(font.height(), 16) << what;
        EXPECT_LT(font.width("iiii"), font.width("WWWW")) << what;
        EXPECT_GT(font.advance(static_cast<std::uint8_t>('\xE4')), 0) << what; // ä
        const MnemonicText t = parse_mnemonic("A&&B &Datei");
        EXPECT_EQ(t.text, "A&B Datei");
        EXPECT_EQ(t.mnemonic, 4);
    }
}

TEST_F(ClassicLook, CharactersTypedWithAltAreTheMenusNotTheWindows)
{
    const std::uint16_t w = window_with_menu();
    wm_.SetFocus(w);
    struct Case {
        bool alt, ctrl;
        std::uint8_t code;
        std::uint16_t message;
    } cases[] = {
        {false, false, 'd', wm::char_},
        {true, false, 'd', wm::syschar}, // "&Datei"
        {true, false, 'x', wm::char_},   // no drop-down of that letter
        {true, true, 'd', wm::char_},    // Alt Gr
    };
    for (const Case& c : cases) {
        if (c.ctrl)
            wm_.input_key(vk::control, true);
        if (c.alt)
            wm_.input_key(vk::menu, true);
        drain();
        wm_.input_char(c.code);
        Message m;
        ASSERT_TRUE(wm_.PeekMessage(m, true));
        EXPECT_EQ(m.message, c.message) << c.alt << c.ctrl << c.code;
        if (c.alt)
            wm_.input_key(vk::menu, false);
        if (c.ctrl)
            wm_.input_key(vk::control, false);
        drain();
    }
}

} // namespace
} // namespace zorv
