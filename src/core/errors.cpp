/*
 * Reports errors and warnings to the terminal and a message box, with error.mode deciding whether
 * the script goes on. A report that returns leaves its kind and number in in.error; one that ends
 * the program goes through ShutDown, which throws ProgramExit once the modules have ended.
 */
#include "core/errors.h"

#include "core/messages.h"
#include "core/program_exit.h"
#include "platform/kernel/codepage.h"
#include "platform/platform.h"
#include "values/scanner.h"

#include <cstdio>
#include <string>

namespace zorv {

namespace {

// "Zeile " and the line index right-aligned in 6 characters, then "!".
std::string line_box_text(int line_index)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "Zeile %6d!", line_index);
    return buf;
}

void FatalReport(Interpreter& in, std::string_view text)
{
    // ShowCursor returns a display count, so a cursor hidden several times needs as many calls
    // before it shows, even in mode -1.
    while (in.platform.ShowCursor(true) < 0) {
    }
    // Recorded before the mode test, so a script continuing in mode -1 can still read it.
    in.error.last_kind = 2;
    if (in.error.mode == -1)
        return;
    TellTerminal(in, text);
    in.platform.MessageBox(in.main_window, line_box_text(in.line_index), text, mb::icon_error);
    // A fatal report ends the program: a failure the caller can tell from a normal end.
    ShutDown(in, exit_runtime_error);
}

void WarningReport(Interpreter& in, std::string_view text)
{
    in.error.last_kind = 1;
    // Mode 2 turns the warning into an error, and last_kind goes from 1 to 2.
    if (in.error.mode == 2) {
        FatalReport(in, text);
        return;
    }
    // Other modes, such as 0 or -1, stay silent and keep just the kind and number.
    if (in.error.mode != 1)
        return;
    TellTerminal(in, std::string("Warnung: ") + std::string(text));
    int answer = in.platform.MessageBox(in.main_window, in.current_line.view(), text,
        mb::icon_exclamation | mb::ok_cancel);
    // Mode 1 makes error 999 fatal, so Cancel ends the program.
    if (answer == button::cancel) {
        ReportError(in, 999, "");
        return;
    }
    if (in.repaint_main_window)
        in.repaint_main_window(in);
}

std::string message_with_detail(int number, std::string_view detail)
{
    Text text(MessageText(number));
    text.append(detail);
    return text.str();
}

} // namespace

void ReportError(Interpreter& in, int number, std::string_view detail)
{
    FatalReport(in, message_with_detail(number, detail));
    // Reached only in mode -1, since otherwise FatalReport throws.
    in.error.last_number = static_cast<std::int16_t>(number);
}

void ReportWarning(Interpreter& in, int number, std::string_view detail)
{
    WarningReport(in, message_with_detail(number, detail));
    in.error.last_number = static_cast<std::int16_t>(number);
}

void ShutDown(Interpreter& in, int exit_code)
{
    // Modules end first because on_end may set end_write_failed, which turns a normal exit into a
    // runtime error below.
    in.end_modules(exit_code);
    if (exit_code == exit_normal && in.end_write_failed)
        exit_code = exit_runtime_error;
    throw ProgramExit{exit_code, exit_code == exit_normal ? EndKind::normal : EndKind::fatal};
}

void EndImmediately(Interpreter& in)
{
    in.end_modules(exit_closed);
    throw ProgramExit{exit_closed, EndKind::immediate};
}

void EndIfInterrupted(Interpreter& in)
{
    if (in.interrupt_flag && *in.interrupt_flag) [[unlikely]]
        EndImmediately(in);
}

void ReportNotAvailable(Interpreter& in, std::string_view what, std::string_view name)
{
    std::string caption = std::string(what) + " nicht verf\xFC" "gbar: " + std::string(name);
    const char* kind = what == "Befehl" ? "statement" : what == "Funktion" ? "function" : "system variable";
    TellTerminal(in, std::string(kind) + " " + std::string(name) + " is not available in this build");
    in.platform.MessageBox(in.main_window, line_box_text(in.line_index), caption, mb::icon_error);
    in.error.last_kind = 2;
    ShutDown(in, exit_runtime_error);
}

void TellTerminal(Interpreter& in, std::string_view text)
{
    // The program's name is a host name as it was given (UTF-8); the text is the runtime's.
    std::string line = in.program.file_name;
    if (in.line_index > 0)
        line += (line.empty() ? "line " : " line ") + std::to_string(in.line_index);
    if (!line.empty())
        line += ": ";
    line += ansi_to_utf8(text);
    in.platform.automation().tell(line);
}

void st_errormode(Interpreter& in)
{
    ScanArgument(in, ' ', 0);
    // With 0, warnings are only recorded while errors stay fatal.
    in.error.mode = in.reg.integer;
    in.handled = true;
}

} // namespace zorv
