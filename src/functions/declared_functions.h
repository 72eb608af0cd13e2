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

} // namespace zorv
