#pragma once
// Calls of functions in libraries: the DLL body of a declared function and @KEEPLIBRARY.

#include "core/interpreter.h"

namespace zorv {

// The DLL body of a declared function with `count` parameters, already bound to the slots;
// the argument text is the body after its "*".
void CallLibraryFunction(Interpreter& in, int count);

void register_library_handlers(HandlerTables& tables);

} // namespace zorv
