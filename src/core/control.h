#pragma once
// Control structures: block conditionals, loops, labels, subroutines and procedures.

#include "core/interpreter.h"

namespace zorv {

// A line whose statement no handler claimed: a call of the procedure whose PROC line index
// the argument text begins with.
void CallUserProcedure(Interpreter& in);

} // namespace zorv
