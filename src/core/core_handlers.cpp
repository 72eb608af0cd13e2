/*
 * Enters the control statements, the error state variables and ERRORMODE in the handler tables.
 */
#include "core/core_handlers.h"

#include "core/control.h"
#include "core/errors.h"

namespace zorv {

void register_core_handlers(HandlerTables& tables)
{
    register_control_handlers(tables);
    register_error_state_variables(tables);
    tables.statements[239] = st_errormode;
}

} // namespace zorv
