#include "functions/function_families.h"

namespace zorv {

void register_function_families(HandlerTables& tables)
{
    register_arithmetic_functions(tables);
    register_string_functions(tables);
    register_date_functions(tables);
}

} // namespace zorv
