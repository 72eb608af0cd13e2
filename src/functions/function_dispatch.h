#pragma once
// The function dispatcher: "@" and a token byte in the argument text.

#include "core/interpreter.h"

namespace zorv {

// Called by ScanArgument after it removed "@" and the token. Runs the built-in handler (or a
// parameter function, or a declared-function call) and completes the registers.
void CallFunction(Interpreter& in, std::uint8_t token);

} // namespace zorv
