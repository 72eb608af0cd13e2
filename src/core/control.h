#pragma once
// Control structures: block conditionals, loops, labels, subroutines and procedures.

#include "core/interpreter.h"

namespace zorv {

// A line whose statement no handler claimed: a call of the procedure whose PROC line index
// the argument text begins with.
void CallUserProcedure(Interpreter& in);

// The caption of an ELSEIF line whose condition a branch scan evaluates: "Zeile      N !" in
// current_line (the message boxes of that evaluation name it).
void ShowElseIfCaption(Interpreter& in, int line);
// Pushes a frame for the current line (GOSUB, a procedure call); false (after message 114)
// when ten are in use.
bool PushFrame(Interpreter& in);
// RETURN and ENDPROC: back to the line after the call, the procedure's variables released;
// `missing_message` when no call is in progress.
void ReturnFromFrame(Interpreter& in, int missing_message);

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
