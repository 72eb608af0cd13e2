/*
 * Decides who answers a function call: a built-in handler for tokens 71 to 254, a parameter
 * function for the four type characters, otherwise a declared function. Built-in results are
 * completed here, so handlers need to set only the long or floating value and the kind.
 */
#include "functions/function_dispatch.h"

#include "core/errors.h"
#include "functions/declared_functions.h"
#include "functions/function_table.h"
#include "values/scanner.h"

namespace zorv {

namespace {

bool is_parameter_function(std::uint8_t token)
{
    return token == '$' || token == '%' || token == '&' || token == '!';
}

void call_parameter_function(Interpreter& in, std::uint8_t token)
{
    ScanArgument(in, ')', kind_any);
    int n = in.reg.integer;
    if (n > 8 || n < 0) {
        ReportError(in, 211, "");
        // Error mode -1: no slot outside 0..8 exists; the registers stay as they are.
        in.function_handled = true;
        return;
    }
    // Indexed only after the range check. All four values are copied unconverted; the token merely
    // chooses which one counts.
    const Value& slot = in.control.slots[static_cast<std::size_t>(n)];
    in.reg.integer = slot.integer;
    in.reg.long_int = slot.long_int;
    in.reg.floating = slot.floating;
    in.reg.text = slot.text;
    switch (token) {
    case '$': in.reg.kind = ValueKind::text; break;
    case '%': in.reg.kind = ValueKind::integer; break;
    case '&': in.reg.kind = ValueKind::long_int; break;
    default: in.reg.kind = ValueKind::floating; break;
    }
    in.function_handled = true;
}

} // namespace

void CallFunction(Interpreter& in, std::uint8_t token)
{
    in.function_handled = false;
    if (token >= 71 && token <= 254) {
        if (Handler h = in.handlers.functions[token]) {
            const int depth = ++in.function_depth;
            h(in);
            --in.function_depth;
            // A handler's mark survives only if it carries that handler's own depth. A mark of 2
            // left by a call nested in the arguments is cleared when the outer call at depth 1
            // returns.
            if (in.reg.number_text != depth)
                in.reg.number_text = 0;
        } else if (auto name = function_name(token); !name.empty()) {
            ReportNotAvailable(in, "Funktion", name);
        }
        Registers& r = in.reg;
        // The integer is the low 16 bits of the long, so 70000 gives 4464. A text keeps its
        // integer, and a floating result keeps its own floating value.
        if (r.kind != ValueKind::text)
            r.integer = static_cast<std::int16_t>(r.long_int);
        if (r.kind == ValueKind::integer || r.kind == ValueKind::long_int)
            r.floating = r.long_int;
    }
    // These four tokens lie below 71, so the block above has not touched them.
    if (is_parameter_function(token)) {
        call_parameter_function(in, token);
        return;
    }
    if (!in.function_handled)
        CallDeclaredFunction(in);
}

} // namespace zorv
