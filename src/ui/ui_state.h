#pragma once
// The state of the main window, its text console and the event state: one module of the
// interpreter, reached with in.module<UiState>().

#include "core/interpreter.h"
#include "platform/gdi/bitmap.h"
#include "ui/drawing.h"
#include "ui/terminal_view.h"

#include <array>
#include <memory>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zorv {

struct UiOptions {
    std::string console_dump; // written at the end: the console's rows as UTF-8
    std::string screenshot;   // written at the end: the screen as PNG
    bool stdio = false;       // console output also to standard output
    bool ansi = false;        // ... drawn as a full-screen terminal program (--stdio=ansi)
};

struct EventState {
    std::uint8_t last_key = 0;
    std::uint8_t last_character = 0;
    std::uint8_t waited_character = 0;
    std::int16_t mouse_x = 0;
    std::int16_t mouse_y = 0;
    bool left_button = false;
    bool right_button = false;
    bool left_child_click = false;
    bool right_child_click = false;
    std::uint16_t focus_window = 0;
    std::uint16_t dde_partner = 0;
    bool dde_broadcast = false; // an initiate is being sent: any server's answer counts
    bool input_seen = false;
    std::uint16_t current_dialog = 0;
    bool console_focus = false;
};

// Text written while scrolls are held back, drawn when they are done: a span that reaches into
// the scrolled area (what lies outside it is drawn at once, as it does not scroll).
struct DeferredText {
    int x = 0;
    int y = 0;        // client position when it was written
    int bottom = 0;   // y + the font's cell height
    int right = 0;    // x + the text's width
    std::string text;
    std::uint32_t text_colour = 0;
    std::uint32_t bk_colour = 0;
    std::uint16_t font = 0; // the stock font object
    int scrolls_before = 0; // held-back scrolls when it was written
};

struct ConsoleState {
    int columns = 80;           // console size
    int rows = 32;
    int capacity_columns = 0;   // buffer capacity
    int capacity_rows = 0;
    std::vector<std::uint8_t> buffer;
    int first_line = 0;
    int cursor_column = 0;
    int cursor_row = 0;
    std::uint8_t attribute = 0xF0;
    std::uint8_t font = 2;
    std::uint8_t tallest_font = 2;
    int cell_width = 1;
    int cell_height = 1;
    int cell_ascent = 0;
    std::vector<std::uint8_t> key_buffer; // at most 64 codes
    std::int16_t text_width = 0;

    // Drawing is held back: the cells are the console's truth, and the surfaces are drawn
    // when something looks at them or draws (the window manager's settle): first every
    // held-back scroll at once, then the text written meanwhile at its scrolled place, in
    // the order it was written. The pixels come out as if each text had been drawn and each
    // line scrolled at once.
    bool defer_scrolls = true;
    int deferred_scrolls = 0;
    std::uint32_t deferred_background = 0;
    Rect deferred_area; // what the held-back scrolls move
    std::uint16_t deferred_window_dc = 0; // the surfaces' DCs then (the slots may later
    std::uint16_t deferred_shadow_dc = 0; // hold a printer's DC)
    std::vector<DeferredText> deferred_text;
    bool holding_back = false; // the outside part of a span is being drawn
};

class UiState : public Module {
public:
    void on_end(Interpreter& in, int exit_code) override;

    UiOptions options;

    // Main window settings.
    int window_x = 0;
    int window_y = 0;
    int window_width = 640;
    int window_height = 480;
    // Set once the program gives the window a size (WINDOW). Until then the window is made
    // large enough for its client area to hold the whole console of 80 x 32 cells.
    bool window_size_set = false;
    std::uint32_t style = 0x000F0000;
    std::string title = "QXT-ZORVAN\xB2 RUNTIME 4.2";
    bool no_menu = false;
    bool hollow_background = false;
    bool block_system_keys = false;
    bool block_system_commands = false;
    bool window_created = false;
    bool classes_registered = false;
    bool painting = false;
    int surface_width = 640;  // the drawing surface that a hard copy prints
    int surface_height = 480;

    std::uint16_t main_window = 0;
    std::uint16_t window_dc = 0;   // the DC slots: the printer DC while a print job is open
    std::uint16_t shadow_dc = 0;
    std::uint16_t shadow_bitmap = 0;
    std::uint16_t shadow_old_bitmap = 0;
    std::uint16_t script_brush = 0;
    std::uint16_t script_font = 0; // the font the drawing statements chose, 0 for none
    std::uint32_t background_pixel = 0xFFFFFF; // what CLS filled the surfaces with
    bool print_mode = false;       // set by the printing subsystem while a job is open
    std::uint16_t saved_window_dc = 0; // the screen's DCs while the slots hold the printer's
    std::uint16_t saved_shadow_dc = 0;
    Handler end_print_job = nullptr;   // finishes an open print job (set by the printing subsystem)
    int screen_width = 0;
    int screen_height = 0;

    ConsoleState console;
    EventState events;
    DrawingState drawing; // the script's pen, brush and font, and the font options

    // Menus.
    std::uint16_t main_menu = 0;
    std::uint16_t current_popup = 0;
    std::uint16_t saved_parent = 0;
    bool nesting = false;
    bool popup_from_newpopup = false;

    // Values of the last INPUT per type.
    std::int16_t input_integer = 0;
    std::int32_t input_long = 0;
    double input_float = 0.0;
    Text input_text;

    // The console and screen as they were when the main window went away, for the dumps.
    std::optional<std::vector<std::string>> console_snapshot;
    std::optional<Bitmap> screen_snapshot;
    bool exhausted_once = false;
    bool told_no_input = false; // said once on standard error
    bool stdio_echo_suppressed = false;
    // The console's picture on the terminal (--stdio=ansi), or none.
    std::unique_ptr<TerminalView> terminal;
};

inline UiState& ui(Interpreter& in) { return in.module<UiState>(); }

} // namespace zorv
