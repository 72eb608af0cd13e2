#include "core/run_loop.h"

#include <algorithm>
#include <csignal>

#include "core/control.h"
#include "core/decoded_lines.h"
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
    TellTerminal(in, "--max-statements " + std::to_string(in.statement_limit)
            + " reached: the program is ended (exit code 255)");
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

namespace {

// The statement limit, the scripted events and the message pump are due after given statement
// counts; the run loop compares the count with the nearest of them only. They are set before
// the run (the limit) or by the event handler itself (the next scripted event).
struct Checkpoints {
    std::uint64_t pump_at = 0; // the count after which the pump runs next

    std::uint64_t next(const Interpreter& in) const
    {
        const std::uint64_t s = in.statements_run;
        std::uint64_t at = pump_at;
        if (in.scripted_event_due && in.scripted_event_at > s && in.scripted_event_at < at)
            at = in.scripted_event_at;
        if (in.statement_limit > s && in.statement_limit < at)
            at = in.statement_limit;
        return at;
    }
};

bool runs_on(const Interpreter& in, int line_count) { return !in.stop && in.line_index < line_count; }

// After the statement that reached a checkpoint: the scripted events, the pump (every 21st
// statement), then the limit, which holds before the next statement.
[[gnu::noinline]] std::uint64_t pass_checkpoint(Interpreter& in, Checkpoints& c, int line_count)
{
    const std::uint64_t s = in.statements_run;
    if (s == in.scripted_event_at && in.scripted_event_due)
        in.scripted_event_due(in);
    if (s == c.pump_at) {
        if (in.pump_messages)
            in.pump_messages(in);
        c.pump_at = s + 21;
    }
    if (in.statement_limit != 0 && s >= in.statement_limit && runs_on(in, line_count))
        statement_limit_reached(in);
    return c.next(in);
}

// The statement of the current line from its text.
[[gnu::always_inline]] inline void run_text(Interpreter& in)
{
    in.current_line.show_line(in.program, in.line_index, 0);
    in.handled = false;
    if (in.current_line.empty()) {
        // An empty record holds no statement: it does nothing.
        in.token = 0;
        in.args.clear();
        in.handled = true;
    } else {
        in.token = in.current_line.front();
        // The same line's window, after the token (set directly: a copy of the window
        // would first look whether it holds an own text).
        in.args.show_line(in.program, in.line_index, 1);
    }
    if (!in.handled && in.token == stmt::if_line)
        one_line_conditional(in, true);
    if (!in.handled && in.token == stmt::if_not_line)
        one_line_conditional(in, false);
    if (!in.handled)
        dispatch(in);
    if (!in.handled)
        CallUserProcedure(in);
}

} // namespace

void Run(Interpreter& in)
{
    const int line_count = in.program.line_count();
    // statement_counter: the statements since the last pump when the run starts.
    Checkpoints checkpoints;
    checkpoints.pump_at = in.statements_run + 21 - std::min<std::uint64_t>(in.statement_counter, 20);
    if (in.statement_limit != 0 && in.statements_run >= in.statement_limit && runs_on(in, line_count))
        statement_limit_reached(in);
    std::uint64_t next_checkpoint = checkpoints.next(in);
    const volatile std::sig_atomic_t no_interrupt = 0;
    const volatile std::sig_atomic_t* interrupted = in.interrupt_flag ? in.interrupt_flag : &no_interrupt;
    // The decoded form (with the caches; without them every line runs from its text).
    DecodedProgram* decoded = in.use_caches ? &decoded_program(in) : nullptr;
    DecodedLine* records = decoded ? decoded->bind(in) : nullptr;
    while (runs_on(in, line_count)) {
        if (*interrupted) {
            form_decoded_windows(in);
            EndImmediately(in);
        }
        ++in.statements_run;
        const int line = ++in.line_index;
        if (in.last_command == 255)
            in.last_command = 254;
        if (records) [[likely]] {
            // Decoded statements one after the other. None of their handlers sets the stop
            // flag (END and EXECEND run from their text), so between two of them the stop
            // flag is not looked at; the menu command a window procedure left during one of
            // them (a decoded PRINT pumps) is marked as older before the next as always.
            DecodedLine* d = &records[line];
            in.windows_pending = d; // (no handler reads it; set first, it need not be kept)
            bool ran = false;
            while ((ran = d->run(in, *d))) {
                if (in.statements_run == next_checkpoint) [[unlikely]] {
                    form_decoded_windows(in);
                    next_checkpoint = pass_checkpoint(in, checkpoints, line_count);
                    break;
                }
                if (in.line_index >= line_count || *interrupted) [[unlikely]]
                    break;
                ++in.statements_run;
                d = &records[++in.line_index];
                if (in.last_command == 255) [[unlikely]]
                    in.last_command = 254;
                in.windows_pending = d;
            }
            if (ran)
                continue;
        }
        in.windows_pending = nullptr;
        run_text(in);
        // The records belong to the program the run started with.
        if (records && decoded->lines != in.program.lines.data()) [[unlikely]]
            records = nullptr;
        if (in.statements_run == next_checkpoint) [[unlikely]]
            next_checkpoint = pass_checkpoint(in, checkpoints, line_count);
    }
    form_decoded_windows(in);
    ShutDown(in, exit_normal);
}

} // namespace zorv
