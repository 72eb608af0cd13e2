#pragma once
// Declarations and assignments: DECLARE, PARAMETERS, ASSIGN, INC, DEC, ADDINT, SUBINT.

#include "core/interpreter.h"

namespace zorv {

void st_declare(Interpreter& in);
void st_parameters(Interpreter& in);
void st_assign(Interpreter& in);
void st_inc(Interpreter& in);
void st_dec(Interpreter& in);
void st_addint(Interpreter& in);
void st_subint(Interpreter& in);

void register_values_handlers(HandlerTables& tables);

} // namespace zorv
