#include "core/run_loop.h"

#include "core/control.h"
#include "core/errors.h"
#include "core/program_exit.h"
#include "core/statement_table.h"
#include "platform/platform.h"
#include "values/scanner.h"

namespace zorv {

namespace {

// IFLINE / IFNOTLINE: the condition up to the first ":", then the inner statement when the
// condition holds (non-zero for IFLINE, zero for IFNOTLINE).
void one_line_conditional(Interpreter& in, bool run_when_true)
{
    ScanArgument(in, ':', 0);
    if (!in.args.empty() && in.args.front() == ':')
        in.args.drop_front(1);
    bool condition = in.reg.integer != 0;
    // Nothing after the colon: there is no inner statement, and no stale byte may stand in.
    if (condition != run_when_true || in.args.empty()) {
        in.handled = true;
        return;
    }
    in.token = in.args.front();
    in.args.drop_front(1);
}

[[noreturn]] void statement_limit_reached(Interpreter& in)
{
    in.platform.automation().log("{\"event\":\"limit\"}");
    EndImmediately(in);
}

// The statement's handler (inline in the run loop).
[[gnu::always_inline]] inline void dispatch(Interpreter& in)
{
    switch (in.token) {
    case stmt::comment:
    case stmt::declaration:
    case stmt::end_if:
    case stmt::no_effect:
        in.handled = true;
        return;
    case stmt::evaluate:
        ScanArgument(in, ' ', 0);
        in.handled = true;
        return;
    default:
        break;
    }
    if (Handler h = in.handlers.statements[in.token]) {
        h(in);
        return;
    }
    // Tokens 129 and 130 reach this point only as the inner token of a conditional; like the
    // tokens without a statement they are procedure calls.
    if (in.token == stmt::if_line || in.token == stmt::if_not_line)
        return;
    if (auto name = statement_name(in.token); !name.empty())
        ReportNotAvailable(in, "Befehl", name);
}

} // namespace

void dispatch_statement(Interpreter& in) { dispatch(in); }

void Run(Interpreter& in)
{
    const int line_count = in.program.line_count();
    while (!in.stop && in.line_index < line_count) {
        if (in.statement_limit != 0 && in.statements_run >= in.statement_limit)
            statement_limit_reached(in);
        if (in.interrupt_flag && *in.interrupt_flag)
            EndImmediately(in);
        ++in.statements_run;
        ++in.line_index;
        in.current_line.show_line(in.program, in.line_index, 0);
        in.handled = false;
        if (in.current_line.empty()) {
            // An empty record holds no statement: it does nothing.
            in.token = 0;
            in.args.clear();
            in.handled = true;
        } else {
            in.token = in.current_line.front();
            in.args = in.current_line; // the same window, after the token
            in.args.drop_front(1);
        }
        if (in.last_command == 255)
            in.last_command = 254;
        if (!in.handled && in.token == stmt::if_line)
            one_line_conditional(in, true);
        if (!in.handled && in.token == stmt::if_not_line)
            one_line_conditional(in, false);
        if (!in.handled)
            dispatch(in);
        if (!in.handled)
            CallUserProcedure(in);
        if (in.statements_run == in.scripted_event_at && in.scripted_event_due)
            in.scripted_event_due(in);
        if (in.statement_counter > 19) {
            if (in.pump_messages)
                in.pump_messages(in);
            in.statement_counter = 0;
        } else {
            ++in.statement_counter;
        }
    }
    ShutDown(in, exit_normal);
}

} // namespace zorv
