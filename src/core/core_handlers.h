#pragma once

#include "core/interpreter.h"

namespace zorv {

// Statements of the interpreter core: control structures and ERRORMODE.
void register_core_handlers(HandlerTables& tables);
// %LASTERROR, &ERRORKIND, %PARAMCOUNT.
void register_error_state_variables(HandlerTables& tables);

} // namespace zorv
