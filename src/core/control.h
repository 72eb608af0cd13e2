#pragma once
// Control structures: block conditionals, loops, labels, subroutines and procedures.

#include "core/interpreter.h"

namespace zorv {

// A line whose statement no handler claimed: a call of the procedure whose PROC line index
// the argument text begins with.
void CallUserProcedure(Interpreter& in);

void st_if(Interpreter& in);
void st_ifnot(Interpreter& in);
void st_else(Interpreter& in);
void st_elseif(Interpreter& in);
void st_while(Interpreter& in);
void st_whilenot(Interpreter& in);
void st_wend(Interpreter& in);
void st_return(Interpreter& in);
void st_endproc(Interpreter& in);
void st_goto(Interpreter& in);
void st_gosub(Interpreter& in);
void st_proc(Interpreter& in);

void register_control_handlers(HandlerTables& tables);

} // namespace zorv
