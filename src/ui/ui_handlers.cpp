#include "ui/ui_handlers.h"

#include "platform/gdi/bitmap.h"
#include "platform/host/backend.h"
#include "platform/host/scripted_input.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "ui/console.h"
#include "ui/controls.h"
#include "ui/dialogs/builtin_dialogs.h"
#include "ui/drawing.h"
#include "ui/three_d_controls.h"

#include <cstdio>

namespace zorv {

namespace {

void pump_between_statements(Interpreter& in)
{
    // A headless run whose host is no window (and none waits to be opened) brings no input of
    // its own: with nothing queued, held back or waiting to be painted the pump has nothing to
    // deliver (the run loop asks for interrupts before every statement).
    WindowManager& w = in.platform.user();
    if (in.platform.options().headless && !in.platform.host().interactive() && !w.input_held() &&
        w.queue_empty())
        return;
    KeyAvailable(in);
}

void deliver_due_events(Interpreter& in)
{
    ScriptedInput& s = in.platform.scripted();
    for (const ScriptEvent& e : s.take_due(in.statements_run))
        ScriptedInput::deliver(e, in.platform.user(), ui(in).main_window);
    in.scripted_event_at = s.next_at();
}

bool write_console_dump(Interpreter& in, const std::string& path)
{
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = true;
    for (const std::string& row : console_rows(in)) {
        std::string line = ansi_to_utf8(row);
        line.push_back('\n');
        ok = std::fwrite(line.data(), 1, line.size(), f) == line.size() && ok;
    }
    return std::fclose(f) == 0 && ok;
}

} // namespace

void UiState::on_end(Interpreter& in, int)
{
    if (!options.console_dump.empty() && !write_console_dump(in, options.console_dump)) {
        std::fprintf(stderr, "zorvrun: cannot write the console dump %s\n", options.console_dump.c_str());
        in.end_output_failed = true;
    }
    if (!options.screenshot.empty()) {
        const Bitmap& screen = window_created || !screen_snapshot ? in.platform.user().screen()
                                                                  : *screen_snapshot;
        if (!write_png(screen, options.screenshot.c_str())) {
            std::fprintf(stderr, "zorvrun: cannot write the screenshot %s\n", options.screenshot.c_str());
            in.end_output_failed = true;
        }
    }
    // Headless and without a screenshot nothing shows the surfaces after the end: the text
    // the console holds back need not be drawn when the window goes.
    if (options.screenshot.empty() && in.platform.options().headless)
        ForgetHeldBackConsoleDrawing(in);
    // The script's pen, brush and fonts go before the window and its DCs.
    ReleaseScriptObjects(in);
    if (terminal)
        terminal->end();
    // The window does not stay open after the program.
    if (window_created && main_window)
        in.platform.user().DestroyWindow(main_window);
}

void configure_ui(Interpreter& in, const UiOptions& options)
{
    ui(in).options = options;
    if (options.ansi)
        ui(in).terminal = std::make_unique<TerminalView>(1);
    in.pump_messages = pump_between_statements;
    in.repaint_main_window = RepaintMainWindow;
    in.scripted_event_due = deliver_due_events;
    in.open_file_dialog = ChooseProgramFile;
    in.scripted_event_at = in.platform.scripted().next_at();
    RegisterRuntimeClasses(in);
    Start3D(in);
}

void register_ui_handlers(HandlerTables& t)
{
    register_builtin_dialog_handlers(t);
    t.statements[162] = st_print;
    t.statements[205] = st_input;
    t.statements[144] = st_cls;
    t.statements[145] = st_repaint;
    t.statements[218] = st_color;
    t.statements[219] = st_font;
    t.statements[226] = st_tbox;
    t.statements[190] = st_cursorpos;
    t.statements[163] = st_decimals;
    t.statements[164] = st_textwidth;
    t.statements[165] = st_numwidth;
    t.statements[191] = st_end;
    t.statements[192] = st_waitkey;
    t.statements[193] = st_waitinput;
    t.statements[194] = st_waitmouse;
    t.statements[195] = st_waitevent;
    t.statements[94] = st_setcommand;
    register_window_statements(t);
    register_menu_statements(t);
    register_icon_statements(t);
    register_event_variables(t);
    register_drawing_statements(t);
    register_system_statements(t);
    register_control_functions(t);
    register_window_functions(t);
    register_input_functions(t);
}

} // namespace zorv
