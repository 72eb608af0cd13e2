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

// Sets the numeric registers and the text form from a long, as a long variable would.
void set_long_result(Interpreter& in, std::int32_t value);

} // namespace zorv
