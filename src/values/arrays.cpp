/*
 * Dimensions and fills the interpreter's four arrays. All types share two templates: dimension
 * sets an array's size once, and assign_element stores one value; the handlers only choose the
 * array, the message number and the register to take. The arrays live in the ArrayState module, so
 * both steps see the same data. An array must be dimensioned first, because until then its bound
 * is -1 and every index is out of range.
 */
#include "values/arrays.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "values/scanner.h"

namespace zorv {

namespace {

constexpr int msg_out_of_range = 207;
constexpr int msg_array_size = 231;

// The bound changes only when the size is accepted, so after a refused size the array still counts
// as not dimensioned. once_message is the error for a second attempt, which leaves the elements
// untouched.
template <typename T> void dimension(Interpreter& in, ArrayOf<T>& array, int once_message)
{
    in.handled = true;
    if (array.bound >= 0) {
        ReportError(in, once_message, "");
        return;
    }
    ScanArgument(in, ' ', kind_any);
    // The long form: 70000 is no size, even though its low 16 bits are 4464.
    std::int32_t n = in.reg.long_int;
    if (n < 0 || n > max_array_bound) {
        ReportError(in, msg_array_size, "");
        return;
    }
    // The size names the last index, so 10 gives 11 elements, 0 to 10, and 0 gives one.
    array.elements.assign(static_cast<std::size_t>(n) + 1, T{});
    array.bound = static_cast<std::int16_t>(n);
}

// take picks the register form that fits the element type.
template <typename T, typename Take> void assign_element(Interpreter& in, ArrayOf<T>& array, Take take)
{
    in.handled = true;
    ScanArgument(in, '=', kind_any);
    // Index and verdict are kept in locals because scanning the value overwrites the registers.
    std::int32_t index = in.reg.long_int;
    bool holds = array.holds(index);
    if (!holds)
        ReportError(in, msg_out_of_range, "");
    // The value is scanned even after a bad index, so its text is consumed either way.
    ScanArgument(in, ' ', kind_any);
    if (holds)
        array.elements[static_cast<std::size_t>(index)] = take(in.reg);
}

ArrayState& arrays(Interpreter& in) { return in.module<ArrayState>(); }

} // namespace

void st_dim_integer(Interpreter& in) { dimension(in, arrays(in).integers, 116); }
void st_dim_long(Interpreter& in) { dimension(in, arrays(in).longs, 117); }
void st_dim_float(Interpreter& in) { dimension(in, arrays(in).floats, 119); }
// The text array's message is 118 and the float array's 119, the reverse of their order here.
void st_dim_text(Interpreter& in) { dimension(in, arrays(in).texts, 118); }

void st_array_integer(Interpreter& in)
{
    assign_element(in, arrays(in).integers, [](const Registers& r) { return r.integer; });
}
void st_array_long(Interpreter& in)
{
    assign_element(in, arrays(in).longs, [](const Registers& r) { return r.long_int; });
}
void st_array_float(Interpreter& in)
{
    assign_element(in, arrays(in).floats, [](const Registers& r) { return r.floating; });
}
void st_array_text(Interpreter& in)
{
    assign_element(in, arrays(in).texts, [](const Registers& r) { return r.text; });
}

void register_array_statements(HandlerTables& tables)
{
    auto& s = tables.statements;
    s[200] = st_dim_integer;
    s[201] = st_dim_long;
    s[202] = st_dim_float;
    s[203] = st_dim_text;
    s[196] = st_array_integer;
    s[197] = st_array_long;
    s[198] = st_array_float;
    s[199] = st_array_text;
}

} // namespace zorv
