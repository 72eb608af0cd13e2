#pragma once
// The window subsystem's statements and system variables, and its part of the start-up.

#include "core/interpreter.h"
#include "ui/ui_state.h"

namespace zorv {

void register_ui_handlers(HandlerTables& tables);
// Binds the interpreter to the window system: the pump, the repaint after warning boxes,
// scripted input after named statements, and what is written at the end.
void configure_ui(Interpreter& in, const UiOptions& options);

void st_print(Interpreter& in);
void st_input(Interpreter& in);
void st_cls(Interpreter& in);
void st_repaint(Interpreter& in);
void st_color(Interpreter& in);
void st_font(Interpreter& in);
void st_tbox(Interpreter& in);
void st_cursorpos(Interpreter& in);
void st_decimals(Interpreter& in);
void st_textwidth(Interpreter& in);
void st_numwidth(Interpreter& in);
void st_end(Interpreter& in);
void st_waitkey(Interpreter& in);
void st_waitinput(Interpreter& in);
void st_waitmouse(Interpreter& in);
void st_waitevent(Interpreter& in);
void st_setcommand(Interpreter& in);
void register_window_statements(HandlerTables& tables);
void register_menu_statements(HandlerTables& tables);
void register_icon_statements(HandlerTables& tables);
void register_event_variables(HandlerTables& tables);
void register_system_statements(HandlerTables& tables);

} // namespace zorv
