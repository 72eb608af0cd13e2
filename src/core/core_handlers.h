#pragma once

#include "core/interpreter.h"

namespace zorv {

// Statements of the interpreter core: control structures and ERRORMODE.
void register_core_handlers(HandlerTables& tables);

} // namespace zorv
