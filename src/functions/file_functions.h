#pragma once
// The file and directory functions (@FILEBYTE, @FINDFIRST$, @DISKFREE, ...) and the system
// variables %FILEERROR and %LONGNAMESOK.

#include "core/interpreter.h"

namespace zorv {

// Called by register_file_handlers.
void register_file_functions(HandlerTables& tables);

} // namespace zorv
