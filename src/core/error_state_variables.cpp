// System variables of the error state and the command line.

#include "core/core_handlers.h"

namespace zorv {

namespace {

// %LASTERROR: the last error number, which reading clears; the value kind is text, whatever
// type character the script wrote.
void sv_lasterror(Interpreter& in)
{
    in.reg.integer = in.error.last_number;
    in.error.last_number = 0;
    in.reg.kind = ValueKind::text;
}

// &ERRORKIND: 1 after a warning, 2 after an error, 0 before any report.
void sv_errorkind(Interpreter& in) { in.reg.long_int = in.error.last_kind; }

// %PARAMCOUNT: the number of command-line parameters after the runtime's own options.
void sv_paramcount(Interpreter& in)
{
    in.reg.integer = static_cast<std::int16_t>(in.arguments.empty() ? 0 : in.arguments.size() - 1);
}

} // namespace

void register_error_state_variables(HandlerTables& tables)
{
    tables.system_variables[148] = sv_lasterror;
    tables.system_variables[187] = sv_errorkind;
    tables.system_variables[176] = sv_paramcount;
}

} // namespace zorv
