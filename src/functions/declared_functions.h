#pragma once
// Declared functions: a call of a function that the program declares on a line of its own.

#include "core/interpreter.h"

namespace zorv {

// Declared-function calls nest at most this deep (message 114 beyond), so that a function
// that calls itself ends with a report instead of exhausting the stack.
inline constexpr int max_declared_nesting = 256;

// Continues CallFunction when no built-in handler ran; the argument text starts with the
// two line-index bytes of the declaration.
void CallDeclaredFunction(Interpreter& in);

// A call of a declared function whose arguments are literals, numbers or variables and whose
// function's body is a remembered call, read once for its place in the program.
struct DirectCall;
// The call whose "@" is at byte `offset` of program line `line`, with the bytes the call takes
// off the argument text there (its ")" with it); nullptr when the scans have to run it. The
// record stays in place while the program runs.
DirectCall* declared_call_at(Interpreter& in, int line, std::size_t offset, std::size_t& consumed);
// Runs the call as ScanArgument(in, sep_rest, kind_any) runs it where it ends the line (the
// argument text aside): true with the registers and the slots as the scan leaves them; false
// when the scan has to run it (the registers and the slots may have changed; the scan sets
// them again the same way).
bool run_declared_call(Interpreter& in, DirectCall& call);

} // namespace zorv
