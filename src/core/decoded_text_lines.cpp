/*
 * Gives an ASSIGN record a handler chosen by its target's type, then runs that handler each time
 * the line comes up. Every handler finds the variable first and evaluates the text plan second, so
 * an undeclared target returns false before anything is computed.
 */
#include "core/decoded_text_lines.h"

#include "values/text_plans.h"

namespace zorv {

namespace {

bool run_text_assign(Interpreter& in, DecodedLine& d)
{
    Text* variable = in.variables.texts.find(d.key, d.lookup);
    // An undeclared target or a message on the way: the text path.
    return variable && assign_text_list(in, *d.text_plan, *variable);
}

// Type picks the variable table and the register together at compile time: '&' pairs longs with
// reg.long_int, '%' integers with reg.integer.
template <char Type> bool run_numeric_assign(Interpreter& in, DecodedLine& d)
{
    VariableStore& v = in.variables;
    if constexpr (Type == '&') {
        std::int32_t* variable = v.longs.find(d.key, d.lookup);
        // The store waits for both tests, so a false return leaves the variable untouched for the
        // text path.
        if (!variable || !compute_text_call(in, *d.text_plan))
            return false;
        *variable = in.reg.long_int;
    } else if constexpr (Type == '%') {
        std::int16_t* variable = v.integers.find(d.key, d.lookup);
        if (!variable || !compute_text_call(in, *d.text_plan))
            return false;
        *variable = in.reg.integer;
    } else {
        double* variable = v.floats.find(d.key, d.lookup);
        if (!variable || !compute_text_call(in, *d.text_plan))
            return false;
        *variable = in.reg.floating;
    }
    return true;
}

} // namespace

void decode_text_assign(Interpreter& in, DecodedLine& d, char type, std::size_t value_start)
{
    std::size_t end = 0;
    d.text_plan = type == '$' ? text_list_plan_at(in, d.line, value_start, end)
                              : text_call_plan_at(in, d.line, value_start, end);
    // Without a plan, args_end and run keep their earlier values.
    if (!d.text_plan)
        return;
    d.args_end = static_cast<std::uint16_t>(end);
    switch (type) {
    case '$': d.run = run_text_assign; break;
    case '&': d.run = run_numeric_assign<'&'>; break;
    case '%': d.run = run_numeric_assign<'%'>; break;
    default: d.run = run_numeric_assign<'!'>; break;
    }
}

} // namespace zorv
