/*
 * The one call that fills the handler tables from these families: each adds its entries to the
 * same tables object before the next runs.
 */
#include "functions/function_families.h"

namespace zorv {

void register_function_families(HandlerTables& tables)
{
    register_arithmetic_functions(tables);
    register_string_functions(tables);
    register_date_functions(tables);
    register_memory_functions(tables);
    register_memory_area_statements(tables);
    register_array_statements(tables);
    register_profile_functions(tables);
    register_system_functions(tables);
    register_system_info_variables(tables);
    register_misc_statements(tables);
}

} // namespace zorv
