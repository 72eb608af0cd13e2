#pragma once
// The one unwinding of the interpreter: the end of the program. Thrown by ShutDown and by the
// immediate end paths, caught at the top of Run.

namespace zorv {

enum class EndKind {
    normal,    // end of the program image or END: the common shut-down
    fatal,     // a runtime error ended the program
    loader,    // the loader refused the program before it ran
    immediate, // the main window was closed, Ctrl+C, Ctrl+Break, the statement limit
};

struct ProgramExit {
    int code;
    EndKind kind;
};

// Exit codes of the process.
inline constexpr int exit_normal = 0;
inline constexpr int exit_bad_program = 1;
inline constexpr int exit_program_not_found = 2;
inline constexpr int exit_runtime_error = 3;
inline constexpr int exit_closed = 255;

} // namespace zorv
