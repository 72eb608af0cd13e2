// The message pump and the waits: queued window messages are delivered at fixed points of the
// run, and window procedures only record what happened.

#include "core/errors.h"
#include "platform/host/scripted_input.h"
#include "platform/platform.h"
#include "platform/user/window_manager.h"
#include "platform/user/dialogs/dialog_manager.h"
#include "ui/console.h"

namespace zorv {

void RecordCharacter(Interpreter& in, std::uint8_t code)
{
    if (code == 3)
        EndImmediately(in);
    UiState& u = ui(in);
    if (code == 0)
        code = 1;
    u.events.last_character = code;
    if (u.console.key_buffer.size() < 64)
        u.console.key_buffer.push_back(code);
}

void PumpMessages(Interpreter& in)
{
    // Every wait pumps: an interrupt ends a statement that waits for input or reads a long line.
    EndIfInterrupted(in);
    UiState& u = ui(in);
    WindowManager& w = user_of(in);
    in.platform.poll_host();
    Message m;
    while (w.PeekMessage(m, true)) {
        if (wm::is_keyboard(m.message) || wm::is_mouse(m.message))
            u.events.input_seen = true;
        if (m.message == wm::quit) {
            w.DestroyCaret();
            EndImmediately(in);
        }
        // The current dialog handles its keyboard messages (Tab, Enter, Escape, ...).
        std::uint16_t& dialog = u.events.current_dialog;
        if (dialog && !w.IsWindow(dialog))
            dialog = 0;
        if (dialog && IsDialogMessage(w, dialog, m))
            continue;
        if ((u.block_system_keys && (m.message == wm::syskeydown || m.message == wm::syscommand))
            || (u.block_system_commands && m.message == wm::syscommand)) {
            m.message = wm::command;
            m.wparam = 0;
            m.lparam = 0;
        }
        w.TranslateMessage(m);
        w.DispatchMessage(m);
    }
    in.platform.poll_host();
}

bool KeyAvailable(Interpreter& in)
{
    PumpMessages(in);
    return !ui(in).console.key_buffer.empty();
}

void WaitForInput(Interpreter& in)
{
    UiState& u = ui(in);
    if (in.platform.WaitMessage(u.main_window))
        return;
    // Nothing can come any more: the main window is closed for the program, which then ends
    // with the exit code of a closed window.
    WindowManager& w = user_of(in);
    if (!u.told_no_input) {
        u.told_no_input = true;
        TellTerminal(in, in.platform.options().stdin_input
                ? "the program waits for input, and no scripted input is left and standard "
                  "input has ended: its window is closed (exit code 255)"
                : "the program waits for input and no scripted input is left: its window is "
                  "closed (exit code 255)");
    }
    if (u.main_window && w.IsWindow(u.main_window) && !u.exhausted_once) {
        u.exhausted_once = true;
        w.PostMessage(u.main_window, wm::close, 0, 0);
        return;
    }
    w.PostQuitMessage(255);
}

} // namespace zorv
