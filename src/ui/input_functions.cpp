// The input functions: keys typed into windows, the last key and character, waiting for a
// key, and the tests of the keyboard, mouse and command state that the window procedures
// record.

#include "platform/host/german_keys.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/handle_arguments.h"
#include "values/scanner.h"

#include <array>
#include <string_view>

namespace zorv {

namespace {

namespace args = handle_args;

constexpr std::uint8_t vk_capital = 20;
constexpr std::uint8_t vk_alt = 18;
constexpr std::uint8_t vk_f10 = 121;

// One key press into `window` (0: the window with the focus now): key-down, the character
// the key types with the keyboard's Shift and Caps Lock as they are, key-up. The keyboard
// state follows the key as the messages are taken from the queue. A code outside 1..254 is
// no key: nothing happens and the result is false.
bool press_key(WindowManager& w, std::uint16_t window, std::int32_t vk)
{
    if (vk < 1 || vk > 254)
        return false;
    if (window == 0)
        window = w.GetFocus();
    if (vk == vk_alt)
        vk = vk_f10;
    const std::uint8_t key = static_cast<std::uint8_t>(vk);
    w.PostMessage(window, wm::keydown, key, 1);
    const bool shifted = (w.GetKeyState(vk::shift) < 0) != ((w.GetKeyState(vk_capital) & 1) != 0);
    if (w.GetKeyState(vk::control) >= 0)
        if (const std::uint8_t c = german_character(key, shifted))
            w.PostMessage(window, wm::char_, c, 1);
    return w.PostMessage(window, wm::keyup, key, static_cast<std::int32_t>(0xC0000001u));
}

// A key of a typed text: Caps Lock set for a shifted key and clear for a plain one while it is
// handled, then the person's own Caps Lock state again, so the text comes out as written
// whatever the keyboard's state was.
void press_text_key(Interpreter& in, std::uint16_t window, const GermanKeystroke& k)
{
    WindowManager& w = user_of(in);
    std::array<std::uint8_t, 256> state = w.GetKeyboardState();
    const std::uint8_t own = state[vk_capital];
    state[vk_capital] = static_cast<std::uint8_t>(k.shifted ? own | 1 : own & ~1);
    w.SetKeyboardState(state);
    press_key(w, window, k.vk);
    PumpMessages(in);
    state = w.GetKeyboardState();
    state[vk_capital] = own;
    w.SetKeyboardState(state);
}

// The target of typed keys: the window given, or 0 (whatever has the focus at each key) when
// it is the focused window now.
std::uint16_t key_target(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    const std::uint16_t window = static_cast<std::uint16_t>(in.reg.long_int);
    return window == user_of(in).GetFocus() ? 0 : window;
}

void fn_sendkeys(Interpreter& in)
{
    const std::uint16_t window = key_target(in);
    ScanArgument(in, ')', kind_any);
    const Text text = in.reg.text;
    // Keys pressed before (Caps Lock among them) reach the keyboard state first.
    PumpMessages(in);
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (const auto k = german_keystroke(text[i]))
            press_text_key(in, window, *k);
        PumpMessages(in);
    }
    args::integer_result(in, 1);
}

void fn_presskey(Interpreter& in)
{
    const std::uint16_t window = key_target(in);
    ScanArgument(in, ')', kind_any);
    args::integer_result(in, press_key(user_of(in), window, in.reg.long_int) ? 1 : 0);
}

void fn_keychar(Interpreter& in)
{
    EventState& e = ui(in).events;
    const char c = static_cast<char>(e.last_character);
    args::text_result(in, e.last_character ? std::string_view(&c, 1) : std::string_view());
    e.last_character = 0;
}

void fn_waitkey(Interpreter& in)
{
    EventState& e = ui(in).events;
    e.last_character = 0;
    e.last_key = 0;
    for (;;) {
        PumpMessages(in);
        if (e.last_key != 0)
            break;
        PumpMessages(in);
        if (e.last_character != 0)
            break;
        WaitForInput(in);
    }
    e.waited_character = e.last_character;
    const char c = static_cast<char>(e.waited_character);
    args::text_result(in, std::string_view(&c, 1));
}

void fn_keyin(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    const char c = static_cast<char>(ui(in).events.waited_character);
    args::integer_result(in, in.reg.text.view().find(c) != std::string_view::npos ? 1 : 0);
}

// Four bounds: first ",", second "-", third ",", fourth ")"; signed numbers.
struct Bounds {
    int a1, b1, a2, b2;
};

Bounds bounds_arguments(Interpreter& in)
{
    Bounds b{};
    ScanArgument(in, ',', kind_any);
    b.a1 = in.reg.integer;
    ScanArgument(in, '-', kind_any);
    b.b1 = in.reg.integer;
    ScanArgument(in, ',', kind_any);
    b.a2 = in.reg.integer;
    ScanArgument(in, ')', kind_any);
    b.b2 = in.reg.integer;
    return b;
}

void fn_mouseinrect(Interpreter& in)
{
    const Bounds b = bounds_arguments(in);
    const EventState& e = ui(in).events;
    // The mouse position as unsigned numbers.
    const int x = static_cast<std::uint16_t>(e.mouse_x);
    const int y = static_cast<std::uint16_t>(e.mouse_y);
    args::integer_result(in, b.a1 <= x && x <= b.a2 && b.b1 <= y && y <= b.b2 ? 1 : 0);
}

void fn_mouseincells(Interpreter& in)
{
    const Bounds b = bounds_arguments(in);
    const EventState& e = ui(in).events;
    // Cells of 8 x 13 pixels, whatever the console's font.
    const int row = static_cast<std::uint16_t>(e.mouse_y) / 13 + 1;
    const int column = static_cast<std::uint16_t>(e.mouse_x) / 8 + 1;
    args::integer_result(in, b.a1 <= row && row <= b.a2 && b.b1 <= column && column <= b.b2 ? 1 : 0);
}

void fn_commandis(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    args::integer_result(in, in.last_command == in.reg.integer ? 1 : 0);
}

void fn_keycodeis(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    args::integer_result(in, ui(in).events.last_key == in.reg.integer ? 1 : 0);
}

} // namespace

void register_input_functions(HandlerTables& t)
{
    t.functions[76] = fn_sendkeys;
    t.functions[252] = fn_presskey;
    t.functions[175] = fn_keychar;
    t.functions[176] = fn_waitkey;
    t.functions[177] = fn_keyin;
    t.functions[178] = fn_mouseinrect;
    t.functions[179] = fn_mouseincells;
    t.functions[180] = fn_commandis;
    t.functions[181] = fn_keycodeis;
}

} // namespace zorv
