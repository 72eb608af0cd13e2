#pragma once
// Decoded ASSIGN lines whose value is read through a text plan (values/text_plans.h): a text
// variable from its list, a numeric variable from a call of string functions.

#include "core/decoded_lines.h"

#include <cstddef>

namespace zorv {

// Decodes the ASSIGN of the variable `d.key` (of type '$', '&', '%' or '!') whose value
// starts at byte `value_start` of the line and runs to its end; leaves `d` as it is when the
// value has no text plan.
void decode_text_assign(Interpreter& in, DecodedLine& d, char type, std::size_t value_start);

} // namespace zorv
