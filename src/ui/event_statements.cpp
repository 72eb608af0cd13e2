// The waiting statements and the system variables of the event state, the main window and the
// console's input.

#include "platform/gdi/gdi.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/ui_handlers.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// One wait: run the checks (each pumps first) until one holds, sleeping in between.
template <typename Check> void wait_until(Interpreter& in, Check check)
{
    for (;;) {
        // Messages already queued are handled before the test, so an event that is waiting ends
        // the loop without a sleep.
        PumpMessages(in);
        if (check())
            return;
        WaitForInput(in);
    }
}

// The cast keeps the low 16 bits as a signed number, so a handle of 40000 reads as -25536 and
// 65535 as -1.
void set_integer(Interpreter& in, int value) { in.reg.integer = static_cast<std::int16_t>(value); }

// Before the main window exists every edge reads 0.
Rect main_window_rect(Interpreter& in)
{
    Rect r;
    if (ui(in).main_window)
        user_of(in).GetWindowRect(ui(in).main_window, r);
    return r;
}

// The left button wins when both flags are set: the result is then 1, not 2.
int mouse_button_value(const EventState& e) { return e.left_button ? 1 : e.right_button ? 2 : 0; }

void sv_inputint(Interpreter& in) { set_integer(in, ui(in).input_integer); }
void sv_inputlong(Interpreter& in) { in.reg.long_int = ui(in).input_long; }
void sv_inputfloat(Interpreter& in) { in.reg.floating = ui(in).input_float; }
void sv_inputtext(Interpreter& in) { in.reg.text = ui(in).input_text; }
void sv_mousex(Interpreter& in) { set_integer(in, ui(in).events.mouse_x); }
void sv_mousey(Interpreter& in) { set_integer(in, ui(in).events.mouse_y); }
void sv_mousebutton(Interpreter& in)
{
    // Pumping first lets a click still in the queue count for this read.
    PumpMessages(in);
    EventState& e = ui(in).events;
    set_integer(in, mouse_button_value(e));
    // Reading uses up the press: the next read gives 0 unless a new button-down message has come
    // in.
    e.left_button = e.right_button = false;
}
// Unlike sv_mousebutton this leaves the flags alone, so a held button keeps reading 1 or 2 until
// main_window_proc sees its release.
void sv_buttondown(Interpreter& in)
{
    PumpMessages(in);
    set_integer(in, mouse_button_value(ui(in).events));
}
void sv_command(Interpreter& in) { set_integer(in, in.last_command); }
void sv_waitedchar(Interpreter& in) { set_integer(in, ui(in).events.waited_character); }
void sv_lastkey(Interpreter& in) { set_integer(in, ui(in).events.last_key); }
void sv_windowdc(Interpreter& in) { set_integer(in, ui(in).window_dc); }
void sv_shadowdc(Interpreter& in) { set_integer(in, ui(in).shadow_dc); }
void sv_mainwindow(Interpreter& in) { set_integer(in, ui(in).main_window); }
void sv_wintop(Interpreter& in) { set_integer(in, main_window_rect(in).top); }
void sv_winbottom(Interpreter& in) { set_integer(in, main_window_rect(in).bottom); }
void sv_winleft(Interpreter& in) { set_integer(in, main_window_rect(in).left); }
void sv_winright(Interpreter& in) { set_integer(in, main_window_rect(in).right); }
void sv_focus(Interpreter& in) { set_integer(in, user_of(in).GetFocus()); }
int display_caps(Interpreter& in, int index)
{
    // The information context is made and deleted within the call, so the screen can be queried
    // before the main window and its DC exist.
    Gdi& g = gdi_of(in);
    std::uint16_t ic = g.CreateIC("DISPLAY");
    int value = g.GetDeviceCaps(ic, index);
    g.DeleteDC(ic);
    return value;
}
void sv_screenwidth(Interpreter& in) { set_integer(in, display_caps(in, caps::horzres)); }
void sv_screenheight(Interpreter& in) { set_integer(in, display_caps(in, caps::vertres)); }
void sv_colorbits(Interpreter& in)
{
    // Colour depth is planes times bits per pixel: 1 plane of 8 bits gives 8, 4 planes of 1 bit
    // give 4.
    set_integer(in, display_caps(in, caps::planes) * display_caps(in, caps::bitspixel));
}
void sv_desktop(Interpreter& in) { set_integer(in, user_of(in).GetDesktopWindow()); }
void sv_scriptfont(Interpreter& in) { set_integer(in, ui(in).script_font); }
void sv_ddepartner(Interpreter& in) { in.reg.long_int = ui(in).events.dde_partner; }
void sv_inputseen(Interpreter& in)
{
    EventState& e = ui(in).events;
    set_integer(in, e.input_seen ? 1 : 0);
    // The flag is cleared by reading it, so the next read tells whether input came since this one.
    e.input_seen = false;
}

} // namespace

void st_waitkey(Interpreter& in)
{
    in.handled = true;
    EventState& e = ui(in).events;
    // An earlier key press must not end the wait. The check refers to the same EventState that
    // main_window_proc writes while messages are pumped.
    e.last_key = 0;
    wait_until(in, [&] { return e.last_key != 0; });
    // This takes last_character as it stands; the statement clears last_key alone before waiting.
    e.waited_character = e.last_character;
}

void st_waitinput(Interpreter& in)
{
    in.handled = true;
    EventState& e = ui(in).events;
    e.last_character = 0;
    e.last_key = 0;
    // An accepted wm::dde_ack sets last_character to 255, so this wait can end without a key
    // press.
    wait_until(in, [&] { return e.last_key != 0 || e.last_character != 0; });
    e.waited_character = e.last_character;
}

void st_waitmouse(Interpreter& in)
{
    in.handled = true;
    EventState& e = ui(in).events;
    e.left_button = e.right_button = false;
    in.last_command = 0;
    // What ended the wait is left in place, so sv_mousebutton or sv_command can tell a click from
    // a command afterwards.
    wait_until(in, [&] { return e.left_button || e.right_button || in.last_command != 0; });
}

void st_waitevent(Interpreter& in)
{
    in.handled = true;
    EventState& e = ui(in).events;
    e.left_button = e.right_button = false;
    in.last_command = 0;
    // Clicks on child windows arrive through wm::parentnotify and have their own flags, separate
    // from the main window's buttons.
    e.left_child_click = e.right_child_click = false;
    e.last_character = 0;
    e.last_key = 0;
    // The command test is for nonzero, not positive: a control with id 5 sets last_command to -5
    // and ends the wait too.
    wait_until(in, [&] {
        return e.right_child_click || e.left_child_click || e.right_button || e.last_character != 0
            || e.left_button || e.last_key != 0 || in.last_command != 0;
    });
    // Stays 0 when the wait ended without a character, since last_character was cleared above.
    e.waited_character = e.last_character;
}

void st_setcommand(Interpreter& in)
{
    in.handled = true;
    ScanArgument(in, sep_rest, kind_number);
    // The value reads back like a real menu or control command until the next wm::command replaces
    // it, or until st_waitmouse or st_waitevent resets it to 0.
    in.last_command = in.reg.integer;
}

void register_event_variables(HandlerTables& t)
{
    // Must be a reference: with a copy the entries below would be lost. Slots not named here, such
    // as 134 to 136, keep what they hold.
    auto& v = t.system_variables;
    v[130] = sv_inputint;
    v[131] = sv_inputlong;
    v[132] = sv_inputfloat;
    v[133] = sv_inputtext;
    v[137] = sv_mousex;
    v[138] = sv_mousey;
    v[139] = sv_mousebutton;
    v[140] = sv_command;
    v[142] = sv_waitedchar;
    v[143] = sv_lastkey;
    v[144] = sv_windowdc;
    v[145] = sv_shadowdc;
    v[146] = sv_mainwindow;
    v[155] = sv_wintop;
    v[156] = sv_winbottom;
    v[157] = sv_winleft;
    v[158] = sv_winright;
    v[159] = sv_focus;
    v[173] = sv_screenwidth;
    v[174] = sv_screenheight;
    v[175] = sv_desktop;
    v[177] = sv_inputseen;
    v[178] = sv_buttondown;
    v[188] = sv_colorbits;
    v[190] = sv_scriptfont;
    v[193] = sv_ddepartner;
}

} // namespace zorv
