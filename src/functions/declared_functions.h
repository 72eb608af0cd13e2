#pragma once
// Declared functions: a call of a function that the program declares on a line of its own.

#include "core/interpreter.h"

namespace zorv {

// Continues CallFunction when no built-in handler ran; the argument text starts with the
// two line-index bytes of the declaration.
void CallDeclaredFunction(Interpreter& in);

} // namespace zorv
