#pragma once
// Text plans: the value of an assignment made of string and arithmetic calls over literals,
// numbers and declared variables, read once from its program line and computed without the
// scans. A plan follows the scans exactly: each argument's registers as the scan leaves them
// (a text variable's numbers, a number's text, the stale registers a text literal keeps),
// each function's result and completion rule, the separator registers of the last scan.
// Texts are passed by reference to where they live (a variable, a literal, a call's result);
// a number's text and a text's numbers are formed only when something reads them.

#include "core/interpreter.h"

#include <cstddef>

namespace zorv {

struct TextPlan;

// The list at byte `offset` of program line `line` as ASSIGN of a text reads it (a
// ScanArgument with the list separator per element, until the list ends); `end` is where the
// argument text is left. nullptr when an element is no plain argument or no planned call.
// The plan stays in place while the program runs.
TextPlan* text_list_plan_at(Interpreter& in, int line, std::size_t offset, std::size_t& end);
// The call at byte `offset` of program line `line` as ScanArgument(in, sep_rest, kind_any)
// reads it; nullptr as above.
TextPlan* text_call_plan_at(Interpreter& in, int line, std::size_t offset, std::size_t& end);

// Computes the list of a text plan: true with every register as ASSIGN's scans leave them
// (the text register holding the list's text) and `target` set to the list's text; false,
// with `target` unchanged, when the scans have to run because a variable is not declared or
// a function would report a message.
bool assign_text_list(Interpreter& in, TextPlan& plan, Text& target);
// Computes a call plan: true with every register as the scan leaves them; false as above.
bool compute_text_call(Interpreter& in, TextPlan& plan);

} // namespace zorv
