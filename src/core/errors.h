#pragma once
// Runtime errors and warnings. The language's errors are not exceptions: ReportError returns
// in error mode -1 and the statement goes on; otherwise the program ends through ShutDown.

#include "core/interpreter.h"

#include <string_view>

namespace zorv {

// Message text + detail; a runtime error: fatal unless the error mode is -1.
void ReportError(Interpreter& in, int number, std::string_view detail);
// Message text + detail; a warning: OK/Cancel in error mode 1, fatal in mode 2, recorded
// otherwise.
void ReportWarning(Interpreter& in, int number, std::string_view detail);

// The common end path: every module writes what it holds, then the run unwinds to the top
// with the exit code. Never returns.
[[noreturn]] void ShutDown(Interpreter& in, int exit_code);
// The immediate end (main window closed, Ctrl+C, Ctrl+Break, statement limit): exit code 255.
// Open files and tables still write what they hold; no script code runs. Never returns.
[[noreturn]] void EndImmediately(Interpreter& in);
// Ends the program as EndImmediately does when the user has interrupted the process (Ctrl+C
// in a terminal, SIGTERM). The run loop asks before every statement; loops that may run long
// inside one statement (reading a long line, a long search) ask as they go.
void EndIfInterrupted(Interpreter& in);

// A statement, function or system variable whose handler this build does not have: a loud,
// fatal report that names it, whatever the error mode.
[[noreturn]] void ReportNotAvailable(Interpreter& in, std::string_view what, std::string_view name);

// One line on standard error: "zorvrun: PROGRAM.ZVC line N: " and the Windows-1252 text in
// UTF-8. The place is left out where there is none yet (no program, no line run).
void TellTerminal(Interpreter& in, std::string_view text);

// ERRORMODE (token 239).
void st_errormode(Interpreter& in);

} // namespace zorv
