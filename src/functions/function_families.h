#pragma once
// The built-in function families (arithmetic, strings, dates, memory areas and arrays,
// profiles) and the statements that belong to their state (memory areas, arrays, FLIPKEY,
// SEEDRANDOM, WRITEINI).

#include "core/interpreter.h"

namespace zorv {

void register_function_families(HandlerTables& tables);

// The parts, each registered by register_function_families.
void register_arithmetic_functions(HandlerTables& tables);
void register_string_functions(HandlerTables& tables);
void register_date_functions(HandlerTables& tables);
void register_memory_functions(HandlerTables& tables);
void register_profile_functions(HandlerTables& tables);
void register_system_functions(HandlerTables& tables);
void register_system_info_variables(HandlerTables& tables);
void register_misc_statements(HandlerTables& tables);
void register_memory_area_statements(HandlerTables& tables);
void register_array_statements(HandlerTables& tables);

} // namespace zorv
