/*
 * Collects the handlers of the subsystems into one set of tables for the interpreter. The first
 * call fills the tables through one registration function per subsystem; later calls return the
 * same object.
 */
#include "app/handler_registry.h"

#include "core/core_handlers.h"
#include "data/file_handles.h"
#include "ui/ui_handlers.h"
#include "values/variable_statements.h"
#include "functions/function_families.h"
#include "data/table_functions.h"
#include "media/bitmaps.h"
#include "media/printing.h"
#include "media/sound_handlers.h"
#include "data/odbc.h"
#include "functions/library_calls.h"

namespace zorv {

namespace {

HandlerTables build()
{
    HandlerTables t;
    register_core_handlers(t);
    register_ui_handlers(t);
    register_values_handlers(t);
    register_function_families(t);
    register_file_handlers(t);
    register_table_handlers(t);
    register_printing_handlers(t);
    register_bitmap_handlers(t);
    register_sound_handlers(t);
    register_odbc_handlers(t);
    register_library_handlers(t);
    return t;
}

} // namespace

const HandlerTables& runtime_handler_tables()
{
    // A function-local static is built once and lives until exit, so the returned reference stays
    // valid.
    static const HandlerTables tables = build();
    return tables;
}

} // namespace zorv
