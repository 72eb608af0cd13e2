#pragma once
// ScanArgument: takes the next argument off the front of the argument text, evaluates it and
// leaves the value in the registers.

#include "core/interpreter.h"

namespace zorv {

// Separators: ' ' the whole rest; 'p' the next element of a ","/";" list; any other character
// up to its first occurrence outside quotes and parentheses.
inline constexpr char sep_rest = ' ';
inline constexpr char sep_list = 'p';

// Expected kinds: 0 any, 1 text, 2 (and other values above 1) numeric, 9 raw text.
inline constexpr int kind_any = 0;
inline constexpr int kind_text = 1;
inline constexpr int kind_number = 2;
inline constexpr int kind_raw_text = 9;

void ScanArgument(Interpreter& in, char separator, int expected_kind);

// What ScanArgument does after a call whose text ends at `at`: the ")" and the separator
// taken off. Returns the position after them; `last_separator` and `end_of_list` as the scan
// leaves them (unchanged where it sets nothing).
inline std::size_t AfterCall(std::string_view text, std::size_t at, char separator, char& last_separator,
    bool& end_of_list)
{
    if (at < text.size() && text[at] == ')')
        ++at;
    if (at == text.size()) {
        last_separator = ' ';
        if (separator == sep_list)
            end_of_list = true;
    } else {
        const char ch = text[at];
        if (ch == separator || (separator == sep_list && (ch == ',' || ch == ';'))) {
            last_separator = ch;
            ++at;
            if (separator == sep_list && at == text.size())
                end_of_list = true;
        }
    }
    return at;
}

// The registers as a parameter function (@$(n), @%(n), @&(n), @!(n)) leaves them for `slot`.
inline void LoadSlotRegisters(Registers& r, const Value& slot, char slot_function)
{
    r.integer = slot.integer;
    r.long_int = slot.long_int;
    r.floating = slot.floating;
    r.text = slot.text;
    switch (slot_function) {
    case '$': r.kind = ValueKind::text; break;
    case '%': r.kind = ValueKind::integer; break;
    case '&': r.kind = ValueKind::long_int; break;
    default: r.kind = ValueKind::floating; break;
    }
    r.last_separator = ' ';
}

// The target of an assignment "NAME=VALUE": the name before the first `separator`, trimmed
// and upper case; the argument text is left at the value (trimmed as trim_argument_view does,
// empty without a separator). Remembered per program line; `lookup` is for finding the
// name's variable with VariableTable::find(key, lookup) when `key_usable` (names of more
// than 32 bytes never match). Nothing when the argument text is not from a program line or
// the caches are off: the caller reads the name itself.
struct AssignmentTarget {
    Text name;
    VariableName key;
    bool key_usable = false;
    VariableLookup lookup;
    bool has_separator = false;
    std::size_t value_start = 0;
    std::size_t value_size = 0;
};
AssignmentTarget* take_assignment_target(Interpreter& in, char separator);

// ASSIGN of a numeric variable from a call the argument cache computes, run from the line's
// plan: true when the statement ran, leaving everything as st_assign's plain path does;
// false (nothing changed) when that path has to run it.
bool run_assignment_plan(Interpreter& in);

// A call computed from a remembered plan, for the decoded form of a line.
struct CallPlan;
// The plan of the call at byte `offset` of program line `line`, scanned up to the end of the
// line as ScanArgument(in, sep_rest, kind_any) scans it there; nullptr when the scans have to
// compute it. The plan stays in place while the program runs.
CallPlan* call_plan_at(Interpreter& in, int line, std::size_t offset);
// The function that computes the plan: it leaves the registers and the separator registers as
// that scan does and returns true, or returns false (nothing changed) when the scan has to run
// because an argument or a function would report a message.
using PlanComputer = bool (*)(Interpreter&, CallPlan&);
PlanComputer plan_computer(const CallPlan& plan);
// The bytes the call takes off the argument text (with the separator after it).
std::size_t plan_consumed(const CallPlan& plan);

// An argument that reads the same way at every run of its line, without a call and without a
// message once its variable exists: a literal, a number, or a declared variable.
struct PlainArgument {
    std::uint8_t form = 0;
    char last_separator = ' ';
    bool end_of_list = false;
    ValueKind number_kind = ValueKind::none;
    std::int32_t number_long = 0;
    double number_float = 0.0;
    VariableName key;
    VariableLookup lookup;
    Text text; // the literal's value, or the upper-cased argument
};
// The argument at byte `offset` of program line `line` as ScanArgument(in, separator,
// kind_any) takes it there: true with the bytes it takes off the argument text; false when it
// is not a plain argument.
bool plain_argument_at(Interpreter& in, int line, std::size_t offset, char separator, PlainArgument& out,
    std::size_t& consumed);
// The forms of a plain argument that is a number, and a text literal.
std::uint8_t plain_number_form();
std::uint8_t plain_literal_form();
// False when the argument's variable does not exist (the scan would warn).
bool plain_argument_readable(Interpreter& in, PlainArgument& a);
// Leaves the registers as that scan does (for a readable argument).
void read_plain_argument(Interpreter& in, PlainArgument& a);
// Sets `slot`'s value as that scan leaves the registers' (for a readable argument); a text
// literal keeps the numbers of `before`, the value read before it.
void bind_plain_argument(Interpreter& in, PlainArgument& a, Value& slot, const Value& before);

// Sets the numeric registers and the text form from a long, as a long variable would.
void set_long_result(Interpreter& in, std::int32_t value);

} // namespace zorv
