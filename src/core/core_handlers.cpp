#include "core/core_handlers.h"

#include "core/errors.h"

namespace zorv {

void register_core_handlers(HandlerTables& tables)
{
    tables.statements[239] = st_errormode;
}

} // namespace zorv
