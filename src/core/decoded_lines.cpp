#include "core/decoded_lines.h"

#include "core/control.h"
#include "core/control_scans.h"
#include "core/control_slots.h"
#include "core/decoded_text_lines.h"
#include "core/statement_table.h"
#include "functions/declared_functions.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <algorithm>

namespace zorv {

namespace {

inline constexpr std::uint8_t tok_assign = 206;
inline constexpr std::uint8_t tok_inc = 208;
inline constexpr std::uint8_t tok_dec = 209;
inline constexpr std::uint8_t tok_return = 139;
inline constexpr std::uint8_t tok_end_proc = 140;
inline constexpr std::uint8_t tok_print = 162;
inline constexpr std::uint16_t line_end = 0xFFFF; // shown as the end of the line

bool run_as_text(Interpreter&, DecodedLine&) { return false; }

bool run_nothing(Interpreter&, DecodedLine&) { return true; }

// ---------------------------------------------------------------------------------------------
// ASSIGN of a numeric variable from a planned call or a parameter slot

template <char Type> auto* assigned_variable(Interpreter& in, DecodedLine& d)
{
    if constexpr (Type == '&')
        return in.variables.longs.find(d.key, d.lookup);
    else if constexpr (Type == '%')
        return in.variables.integers.find(d.key, d.lookup);
    else
        return in.variables.floats.find(d.key, d.lookup);
}

template <char Type> void store(Interpreter& in, auto* variable)
{
    if constexpr (Type == '&')
        *variable = in.reg.long_int;
    else if constexpr (Type == '%')
        *variable = in.reg.integer;
    else
        *variable = in.reg.floating;
}

template <char Type> bool run_assign_call(Interpreter& in, DecodedLine& d)
{
    auto* variable = assigned_variable<Type>(in, d);
    if (!variable || !d.compute(in, *d.plan))
        return false; // an undeclared target or a message on the way: the text path
    store<Type>(in, variable);
    return true;
}

template <char Type> bool run_assign_declared(Interpreter& in, DecodedLine& d)
{
    auto* variable = assigned_variable<Type>(in, d);
    if (!variable || !run_declared_call(in, *d.declared))
        return false;
    store<Type>(in, variable);
    return true;
}

template <char Type> bool run_assign_slot(Interpreter& in, DecodedLine& d)
{
    auto* variable = assigned_variable<Type>(in, d);
    if (!variable)
        return false;
    // As the parameter function leaves the registers; the scan of its number leaves nothing
    // that the slot does not replace.
    LoadSlotRegisters(in.reg, in.control.slots[d.slot], static_cast<char>(d.slot_function));
    in.function_handled = true;
    store<Type>(in, variable);
    return true;
}

enum class AssignedValue { call, slot, declared };

template <char Type> DecodedHandler assign_handler(AssignedValue value)
{
    switch (value) {
    case AssignedValue::slot: return run_assign_slot<Type>;
    case AssignedValue::declared: return run_assign_declared<Type>;
    default: return run_assign_call<Type>;
    }
}

// The ASSIGN lines of a numeric variable whose value, up to the end of the line, is a
// remembered call, a parameter function of a slot number, or a call of a declared function
// with plain arguments and a remembered body.
void decode_assign(Interpreter& in, DecodedLine& d, std::string_view text)
{
    const std::size_t at = text.find('=');
    if (at == std::string_view::npos)
        return;
    const Text name = UpperText(trim_blanks_view(text.substr(0, at)));
    if (name.empty() || name.size() > max_variable_name)
        return;
    const char type = static_cast<char>(name.back());
    if (type != '&' && type != '%' && type != '!' && type != '$')
        return;
    const std::string_view value = trim_argument_view(text.substr(at + 1));
    if (value.empty() || (type != '$' && value.front() != '@') || value.data() + value.size() != text.data() + text.size())
        return;
    const auto value_start = static_cast<std::size_t>(value.data() - text.data()) + 1; // in the line
    d.key = VariableName(name.view());
    if (type == '$')
        return decode_text_assign(in, d, type, value_start);
    AssignedValue form = AssignedValue::call;
    std::size_t declared_consumed = 0;
    if (value.size() == 4 && (value[1] == '$' || value[1] == '%' || value[1] == '&' || value[1] == '!') &&
        value[2] >= '0' && value[2] <= '8' && value[3] == ')') {
        form = AssignedValue::slot;
        d.slot_function = static_cast<std::uint8_t>(value[1]);
        d.slot = static_cast<std::uint8_t>(value[2] - '0');
        d.args_end = line_end;
    } else if ((d.plan = call_plan_at(in, d.line, value_start))) {
        d.args_end = static_cast<std::uint16_t>(value_start + plan_consumed(*d.plan));
    } else if ((d.declared = declared_call_at(in, d.line, value_start, declared_consumed)) &&
               value_start + declared_consumed == in.program.line(d.line).size()) {
        form = AssignedValue::declared;
        d.args_end = line_end;
    } else {
        d.declared = nullptr;
        return decode_text_assign(in, d, type, value_start);
    }
    d.run = type == '&' ? assign_handler<'&'>(form) : type == '%' ? assign_handler<'%'>(form) : assign_handler<'!'>(form);
}

// ---------------------------------------------------------------------------------------------
// Conditionals and loops

DecodedLine& record(Interpreter& in, int line);

template <bool RunWhenTrue> bool run_conditional(Interpreter& in, DecodedLine& d)
{
    in.elseif_caption_line = 0;
    if (!d.compute(in, *d.plan))
        return false;
    if ((in.reg.integer != 0) == RunWhenTrue)
        return true;
    // The branch scan: on to the ENDIF or ELSE, or to the first ELSEIF whose condition holds.
    for (int stop = d.partner;;) {
        if (stop == 0)
            return false; // message: the text path reports it
        if (in.program.token(stop) != tok::else_if) {
            in.line_index = stop;
            return true;
        }
        DecodedLine& e = record(in, stop);
        if (!e.plan || !e.compute(in, *e.plan))
            return false;
        in.elseif_caption_line = stop;
        in.elseif_caption_args = e.condition_end;
        if (in.reg.integer != 0) {
            in.line_index = stop;
            return true;
        }
        stop = e.branch_stop;
    }
}

// ELSE and ELSEIF reached in the normal flow: on to the ENDIF.
bool run_block_end(Interpreter& in, DecodedLine& d)
{
    in.line_index = d.partner;
    return true;
}

template <bool RunWhenTrue> bool run_loop(Interpreter& in, DecodedLine& d)
{
    ControlState& c = in.control;
    if (c.while_depth >= max_nesting || !d.compute(in, *d.plan))
        return false;
    c.while_stack[static_cast<std::size_t>(c.while_depth + 1)] = static_cast<std::int16_t>(d.line);
    if ((in.reg.integer != 0) == RunWhenTrue) {
        ++c.while_depth;
        return true;
    }
    in.line_index = d.partner;
    return true;
}

bool run_wend(Interpreter& in, DecodedLine&)
{
    ControlState& c = in.control;
    if (c.while_depth <= 0)
        return false;
    in.line_index = c.while_stack[static_cast<std::size_t>(c.while_depth)] - 1;
    --c.while_depth;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Leaving a procedure

bool run_return_value(Interpreter& in, DecodedLine& d)
{
    if (in.control.depth <= 0 || !d.compute(in, *d.plan))
        return false;
    write_slot(in, 0, in.reg);
    ReturnFromFrame(in, 111);
    return true;
}

bool run_return(Interpreter& in, DecodedLine&)
{
    if (in.control.depth <= 0)
        return false;
    ReturnFromFrame(in, 111);
    return true;
}

// ---------------------------------------------------------------------------------------------
// A call of a procedure of the program whose arguments are literals, numbers and variables

bool run_procedure_call(Interpreter& in, DecodedLine& d)
{
    if (in.control.depth >= max_nesting)
        return false;
    for (PlainArgument& a : d.arguments)
        if (!plain_argument_readable(in, a))
            return false; // the scan warns: the text path
    PushFrame(in);
    in.line_index = d.partner;
    in.reg.end_of_list = d.no_arguments;
    // Each argument sees the slots as they were before the call: none of these reads a slot,
    // so each is bound as soon as it is read.
    int slot = 1;
    for (PlainArgument& a : d.arguments) {
        read_plain_argument(in, a);
        write_slot(in, slot++, in.reg);
    }
    return true;
}

// The lines that CallUserProcedure runs: a token without a statement of its own, the PROC
// line's index, the arguments.
void decode_procedure_call(Interpreter& in, DecodedLine& d, const Text& line)
{
    if (in.handlers.statements[d.token] || !statement_name(d.token).empty() || d.token == stmt::evaluate ||
        line.size() < 3)
        return;
    const int target = static_cast<std::uint8_t>(line.data()[1]) + 256 * static_cast<std::uint8_t>(line.data()[2]);
    if (target < 1 || target > in.program.line_count() || in.program.token(target) != stmt::proc)
        return;
    const std::string_view rest = line.view().substr(3);
    d.no_arguments = rest.empty() || rest == " ";
    std::size_t offset = 3;
    bool end_of_list = d.no_arguments;
    while (!end_of_list) {
        if (d.arguments.size() == 8)
            return; // more than eight: the text path leaves the rest unread
        PlainArgument a;
        std::size_t consumed = 0;
        if (!plain_argument_at(in, d.line, offset, sep_list, a, consumed))
            return;
        offset += consumed;
        end_of_list = a.end_of_list;
        d.arguments.push_back(std::move(a));
    }
    d.partner = target;
    d.args_end = static_cast<std::uint16_t>(offset);
    d.run = run_procedure_call;
}

// ---------------------------------------------------------------------------------------------
// INC and DEC of a declared integer variable (16-bit wrap-around)

template <int Delta> bool run_step(Interpreter& in, DecodedLine& d)
{
    std::int16_t* value = in.variables.integers.find(d.key, d.lookup);
    if (!value)
        return false;
    *value = static_cast<std::int16_t>(*value + Delta);
    return true;
}

void decode_step(DecodedLine& d, std::string_view text)
{
    // The name as INC and DEC read it: trimmed, upper case, cut at the longest name.
    Text name = UpperText(trim_blanks_view(text));
    name.resize(std::min(name.size(), max_variable_name));
    if (name.empty() || name.back() != '%')
        return;
    d.key = VariableName(name.view());
    d.run = d.token == tok_inc ? run_step<1> : run_step<-1>;
}

// ---------------------------------------------------------------------------------------------
// PARAMETERS: each name declared with the value of its slot

template <typename T> bool has_room(const VariableTable<T>& table, int needed)
{
    return needed == 0 || table.count() + needed <= max_variables_per_type;
}

bool run_parameters(Interpreter& in, DecodedLine& d)
{
    VariableStore& v = in.variables;
    const auto& n = d.parameter_counts;
    if (!has_room(v.integers, n[0]) || !has_room(v.longs, n[1]) || !has_room(v.texts, n[2]) ||
        !has_room(v.floats, n[3]))
        return false; // a full table: the text path reports it
    in.reg.end_of_list = true;
    std::size_t slot = 0;
    for (DecodedLine::Parameter& p : d.parameters) {
        const Value& from = in.control.slots[++slot < parameter_slot_count ? slot : 0];
        const bool has_slot = slot < parameter_slot_count; // above 8 the initial value stays
        switch (p.type) {
        case '%':
            v.integers.add(p.key, p.binding);
            if (has_slot)
                v.integers.at(v.integers.count()).value = from.integer;
            break;
        case '&':
            v.longs.add(p.key, p.binding);
            if (has_slot)
                v.longs.at(v.longs.count()).value = from.long_int;
            break;
        case '$':
            v.texts.add(p.key, p.binding);
            if (has_slot)
                v.texts.at(v.texts.count()).value = from.text;
            break;
        case '!':
            v.floats.add(p.key, p.binding);
            if (has_slot)
                v.floats.at(v.floats.count()).value = from.floating;
            break;
        default: break; // a memory area: no variable, no slot
        }
    }
    return true;
}

// The names as the PARAMETERS handler reads them; a name it would report leaves the line to
// the text path.
void decode_parameters(DecodedLine& d, std::string_view text)
{
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = text.find(',', start);
        const std::size_t end = comma == std::string_view::npos ? text.size() : comma;
        const Text name = UpperText(trim_blanks_view(text.substr(start, end - start)));
        if (name.empty() || name.view().find(' ') != std::string_view::npos || name.size() > max_variable_name)
            return;
        const auto type = static_cast<std::uint8_t>(name.back());
        switch (type) {
        case '%': ++d.parameter_counts[0]; break;
        case '&': ++d.parameter_counts[1]; break;
        case '$': ++d.parameter_counts[2]; break;
        case '!': ++d.parameter_counts[3]; break;
        case '#': break;
        default: return;
        }
        d.parameters.push_back({VariableName(name.view()), type, {}});
        if (comma == std::string_view::npos)
            break;
        start = comma + 1;
    }
    d.args_end = static_cast<std::uint16_t>(1 + start);
    d.run = run_parameters;
}

// ---------------------------------------------------------------------------------------------

// A condition that is a remembered call from the byte after the token to the end of the line.
CallPlan* condition_plan(Interpreter& in, DecodedLine& d, std::string_view text)
{
    if (text.empty() || text.front() != '@')
        return nullptr;
    CallPlan* plan = call_plan_at(in, d.line, 1);
    if (plan)
        d.args_end = static_cast<std::uint16_t>(1 + plan_consumed(*plan));
    return plan;
}

void decode(Interpreter& in, DecodedLine& d)
{
    d.run = run_as_text;
    const Text& line = in.program.line(d.line);
    if (line.empty())
        return;
    d.token = line.front();
    const std::string_view text = line.view().substr(1);
    switch (d.token) {
    case stmt::comment:
    case stmt::declaration:
    case stmt::end_if:
    case stmt::no_effect: d.run = run_nothing; break;
    case tok_assign: decode_assign(in, d, text); break;
    case stmt::parameters: decode_parameters(d, text); break;
    case tok_inc:
    case tok_dec: decode_step(d, text); break;
    case tok::if_:
    case tok::if_not:
        d.plan = condition_plan(in, d, text);
        d.partner = next_branch_stop(in, d.line);
        if (d.plan)
            d.run = d.token == tok::if_ ? run_conditional<true> : run_conditional<false>;
        break;
    case tok::while_:
    case tok::while_not:
        d.plan = condition_plan(in, d, text);
        d.partner = next_loop_end(in, d.line);
        if (d.plan && d.partner != 0)
            d.run = d.token == tok::while_ ? run_loop<true> : run_loop<false>;
        break;
    case tok::wend: d.run = run_wend; break;
    case tok::else_:
        d.partner = next_block_end(in, d.line);
        if (d.partner != 0)
            d.run = run_block_end;
        break;
    case tok::else_if:
        d.plan = condition_plan(in, d, text);
        d.condition_end = d.args_end;
        d.args_end = 1; // in the normal flow the condition is not read
        d.branch_stop = next_branch_stop(in, d.line);
        d.partner = next_block_end(in, d.line);
        if (d.partner != 0)
            d.run = run_block_end;
        break;
    case tok_return:
        if (text.compare(" ") <= 0) { // as RETURN compares its argument text
            d.run = run_return;
        } else if (CallPlan* plan = condition_plan(in, d, text)) {
            d.plan = plan;
            d.run = run_return_value;
        }
        break;
    case tok_print: decode_print(in, d, text); break;
    case tok_end_proc: break; // its message differs from RETURN's: rare enough for the text path
    default: decode_procedure_call(in, d, line); break;
    }
}

bool decode_and_run(Interpreter& in, DecodedLine& d)
{
    decode(in, d);
    if (d.plan)
        d.compute = plan_computer(*d.plan);
    return d.run(in, d);
}

DecodedLine& record(Interpreter& in, int line)
{
    DecodedLine& d = in.decoded->records[static_cast<std::size_t>(line)];
    if (d.run == decode_and_run) {
        decode(in, d);
        if (d.plan)
            d.compute = plan_computer(*d.plan);
    }
    return d;
}

} // namespace

DecodedLine* DecodedProgram::bind(Interpreter& in)
{
    const ProgramImage& p = in.program;
    if (lines != p.lines.data() || line_count != p.lines.size()) {
        lines = p.lines.data();
        line_count = p.lines.size();
        records.assign(line_count, DecodedLine{});
        for (std::size_t i = 0; i < records.size(); ++i) {
            records[i].run = decode_and_run;
            records[i].line = static_cast<int>(i);
        }
        in.windows_pending = nullptr;
    }
    return records.data();
}

DecodedProgram& decoded_program(Interpreter& in)
{
    if (!in.decoded)
        in.decoded = &in.module<DecodedProgram>();
    return *in.decoded;
}

void form_decoded_windows(Interpreter& in)
{
    DecodedLine* d = in.windows_pending;
    if (!d)
        return;
    in.windows_pending = nullptr;
    in.current_line.show_line(in.program, d->line, 0);
    in.token = d->token;
    in.handled = true;
    if ((d->token == tok::if_ || d->token == tok::if_not) && in.elseif_caption_line != 0) {
        ShowElseIfCaption(in, in.elseif_caption_line);
        in.args.show_line(in.program, in.elseif_caption_line, in.elseif_caption_args);
    } else {
        in.args.show_line(in.program, d->line, d->args_end);
    }
}

} // namespace zorv
