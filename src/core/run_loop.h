#pragma once
// The run loop: executes the program image line by line.

#include "core/interpreter.h"

namespace zorv {

// Runs the loaded program until it ends; ends by unwinding with ProgramExit.
[[noreturn]] void Run(Interpreter& in);

// Dispatches the statement token of the current line (after the one-line conditionals).
void dispatch_statement(Interpreter& in);

} // namespace zorv
