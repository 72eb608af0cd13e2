#pragma once

#include "core/interpreter.h"

namespace zorv {

// The handler tables of every subsystem built into the runtime.
const HandlerTables& runtime_handler_tables();

} // namespace zorv
