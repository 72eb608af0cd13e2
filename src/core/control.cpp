/*
 * Runs the control statements by moving in.line_index; execution goes on with the line after it.
 * Conditions are evaluated by ScanArgument into in.reg, and the partner lines come from the scans
 * of control_scans.h. Open loops and calls are kept in in.control, in while_stack and frames,
 * whose depths count from 1, with 0 for none. Where a partner line or label is missing, line_index
 * is first set to the last line and then the message is reported, so no later line runs if the
 * report returns.
 */
#include "core/control.h"

#include "core/control_scans.h"
#include "core/errors.h"
#include "core/control_slots.h"
#include "core/statement_table.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <string>

namespace zorv {

void ShowElseIfCaption(Interpreter& in, int line)
{
    // "Zeile %6d !", without formatted output on this path.
    if (line < 1000000) {
        char caption[] = "Zeile        !";
        for (int n = line, at = 11; n != 0; n /= 10, --at)
            caption[at] = static_cast<char>('0' + n % 10);
        in.current_line = std::string_view(caption, sizeof caption - 1);
    } else {
        Text caption("Zeile ");
        caption.append(LongToText(line, 6).view());
        caption.append(" !");
        in.current_line = caption;
    }
}

namespace {

// ---------------------------------------------------------------------------------------------
// Conditionals

// Skips an IF/IFNOT branch: stops on ENDIF or ELSE at nesting 0, and on an ELSEIF whose
// condition holds (evaluated here, with the current line naming the ELSEIF line).
void branch_scan(Interpreter& in, int not_found_message)
{
    for (;;) {
        int stop = next_branch_stop(in, in.line_index);
        if (stop == 0) {
            in.line_index = in.program.line_count();
            ReportError(in, not_found_message, "");
            return;
        }
        in.line_index = stop;
        if (in.program.token(stop) != tok::else_if)
            return;
        ShowElseIfCaption(in, stop);
        // Offset 1 skips the token byte, so the scan begins at the condition.
        in.args.show_line(in.program, stop, 1);
        ScanArgument(in, ' ', 0);
        if (in.reg.integer != 0)
            return;
    }
}

void conditional(Interpreter& in, bool run_when_true, int not_found_message)
{
    ScanArgument(in, ' ', 0);
    in.handled = true;
    // IF with 0 and IFNOT with any other number both skip their branch; otherwise execution simply
    // goes on with the next line.
    if ((in.reg.integer != 0) != run_when_true)
        branch_scan(in, not_found_message);
}

// From ELSE or ELSEIF reached in the normal flow: on to the matching ENDIF.
void block_end_scan(Interpreter& in)
{
    in.handled = true;
    // A branch of this block has already run, so the remaining ELSEIF conditions are passed over
    // without being evaluated.
    int stop = next_block_end(in, in.line_index);
    if (stop == 0) {
        in.line_index = in.program.line_count();
        ReportError(in, 107, "");
        return;
    }
    in.line_index = stop;
}

// ---------------------------------------------------------------------------------------------
// Loops

void loop(Interpreter& in, bool run_when_true)
{
    ScanArgument(in, ' ', 0);
    in.handled = true;
    ControlState& c = in.control;
    if (c.while_depth >= max_nesting) {
        // Error mode -1 goes on without a stack entry; the loop body runs once.
        ReportError(in, 108, "");
        return;
    }
    // The entry is made on every pass through the loop line and removed by WEND, or below when the
    // body is skipped. This keeps the depth balanced over any number of rounds.
    ++c.while_depth;
    c.while_stack[static_cast<std::size_t>(c.while_depth)] = static_cast<std::int16_t>(in.line_index);
    if ((in.reg.integer != 0) == run_when_true)
        return;
    int stop = next_loop_end(in, in.line_index);
    if (stop == 0) {
        in.line_index = in.program.line_count();
        ReportError(in, 109, "");
        return;
    }
    in.line_index = stop;
    --c.while_depth;
}

// ---------------------------------------------------------------------------------------------
// Subroutines and procedures

} // namespace

// Call this before line_index moves and before the callee declares variables: the frame records
// the current line as the return line and the table sizes as the mark to release down to.
bool PushFrame(Interpreter& in)
{
    ControlState& c = in.control;
    if (c.depth >= max_nesting) {
        ReportError(in, 114, "");
        return false;
    }
    ++c.depth;
    SubroutineFrame& f = c.frames[static_cast<std::size_t>(c.depth)];
    f.return_line = static_cast<std::int16_t>(in.line_index);
    f.integer_count = static_cast<std::int16_t>(in.variables.integers.count());
    f.long_count = static_cast<std::int16_t>(in.variables.longs.count());
    f.text_count = static_cast<std::int16_t>(in.variables.texts.count());
    f.float_count = static_cast<std::int16_t>(in.variables.floats.count());
    f.while_depth = static_cast<std::int16_t>(c.while_depth);
    return true;
}

namespace {

} // namespace

void ReturnFromFrame(Interpreter& in, int missing_message)
{
    in.handled = true;
    ControlState& c = in.control;
    if (c.depth <= 0) {
        ReportError(in, missing_message, "");
        return;
    }
    const SubroutineFrame& f = c.frames[static_cast<std::size_t>(c.depth)];
    // Back on the calling line, so the next line to run is the one after the call.
    in.line_index = f.return_line;
    // Variables declared since the call lie above the saved counts and are dropped; the caller's
    // own lie below and stay.
    in.variables.integers.release_above(f.integer_count);
    in.variables.longs.release_above(f.long_count);
    in.variables.texts.release_above(f.text_count);
    in.variables.floats.release_above(f.float_count);
    // A RETURN from inside a WHILE body leaves no entry of that loop behind.
    if (c.while_depth > f.while_depth)
        c.while_depth = f.while_depth;
    --c.depth;
}

namespace {

// GOTO and GOSUB: the label, upper case with its ":", also left in the text register.
Text scan_label(Interpreter& in)
{
    ScanArgument(in, ' ', 1);
    // The colon makes the label end where the name ends: GOTO a looks for "A:" and does not stop
    // at "AB:".
    Text label = UpperText(in.reg.text.view());
    label.push_back(':');
    in.reg.text = label;
    return label;
}

// Continues after the label line; message 113 when there is none.
void jump_to_label(Interpreter& in, const Text& label)
{
    int line = label_line(in, label);
    if (line == 0) {
        in.line_index = in.program.line_count();
        ReportError(in, 113, label.view());
        return;
    }
    in.line_index = line;
}

bool is_proc_line(const Interpreter& in, int line)
{
    // The range is checked first, because the index comes from bytes of the calling line and need
    // not be a line of the program.
    return line >= 1 && line <= in.program.line_count() && in.program.token(line) == stmt::proc;
}

} // namespace

void st_if(Interpreter& in) { conditional(in, true, 106); }
void st_ifnot(Interpreter& in) { conditional(in, false, 107); }
void st_else(Interpreter& in) { block_end_scan(in); }
void st_elseif(Interpreter& in) { block_end_scan(in); }
void st_while(Interpreter& in) { loop(in, true); }
void st_whilenot(Interpreter& in) { loop(in, false); }

void st_wend(Interpreter& in)
{
    in.handled = true;
    ControlState& c = in.control;
    if (c.while_depth <= 0) {
        ReportError(in, 110, "");
        return;
    }
    in.line_index = c.while_stack[static_cast<std::size_t>(c.while_depth)] - 1;
    --c.while_depth;
}

void st_return(Interpreter& in)
{
    // Empty text or a single blank means no value, and slot 0 keeps what it held. A value must be
    // evaluated before the frame is left, since it may use the procedure's own variables.
    if (compare(in.args, std::string_view(" ")) > 0) {
        ScanArgument(in, ' ', 0);
        write_slot(in, 0, in.reg);
    }
    ReturnFromFrame(in, 111);
}

void st_endproc(Interpreter& in) { ReturnFromFrame(in, 112); }

void st_goto(Interpreter& in)
{
    in.handled = true;
    jump_to_label(in, scan_label(in));
}

void st_gosub(Interpreter& in)
{
    in.handled = true;
    Text label = scan_label(in);
    // With all frames in use there is no jump, and execution goes on after the GOSUB if the report
    // returns.
    if (PushFrame(in))
        jump_to_label(in, label);
}

void st_proc(Interpreter& in)
{
    in.handled = true;
    // Only the normal flow gets here and skips the body; a call sets line_index to the PROC line
    // itself and so starts behind it.
    int stop = next_procedure_end(in, in.line_index);
    if (stop == 0) {
        in.line_index = in.program.line_count();
        ReportError(in, 115, "");
        return;
    }
    in.line_index = stop;
}

void CallUserProcedure(Interpreter& in)
{
    in.handled = true;
    // The index is stored low byte first: the bytes 44 and 1 give 44 + 256 = 300. With fewer than
    // two bytes it is 0, which is never a PROC line.
    int target = in.args.size() >= 2 ? in.args[0] + 256 * in.args[1] : 0;
    if (!is_proc_line(in, target)) {
        // Not a procedure call of this program: an unknown statement, not a jump.
        auto name = statement_name(in.token);
        ReportError(in, 102, name.empty() ? std::to_string(in.token) : std::string(name));
        return;
    }
    if (!PushFrame(in))
        return;
    in.line_index = target;
    in.args.drop_front(2);
    in.reg.end_of_list = in.args.empty() || in.args == std::string_view(" ");
    // Every argument sees the slots as they were before the call; they are bound at the end.
    ArgumentValues values;
    {
        // The guard must end before the slots are bound below, or those writes would count as
        // changes to be undone.
        SlotGuard guard(in);
        // Slots 1 to 8 take arguments and slot 0 the return value; a ninth argument is left
        // unread.
        while (!in.reg.end_of_list && values.count < 8) {
            ScanArgument(in, 'p', 0);
            values.add(in.reg);
            guard.restore();
        }
    }
    // Slots above the number of arguments keep their earlier values.
    for (int i = 0; i < values.count; ++i)
        write_slot(in, i + 1, values.items[static_cast<std::size_t>(i)]);
}

void register_control_handlers(HandlerTables& tables)
{
    // The index is the statement's token, so these numbers must agree with the constants in
    // control_scans.h.
    tables.statements[133] = st_if;
    tables.statements[134] = st_else;
    tables.statements[135] = st_ifnot;
    tables.statements[136] = st_while;
    tables.statements[137] = st_whilenot;
    tables.statements[138] = st_wend;
    tables.statements[139] = st_return;
    tables.statements[140] = st_endproc;
    tables.statements[141] = st_goto;
    tables.statements[142] = st_gosub;
    tables.statements[143] = st_proc;
    tables.statements[243] = st_elseif;
}

} // namespace zorv
