#pragma once
// System variables: a type character and a token byte in the argument text.

#include "core/interpreter.h"

namespace zorv {

// Fills the registers for the system variable `token`; the text register holds the
// upper-cased argument. Returns true when the value was found (also for a "$" form read as a
// hexadecimal number); reports message 100 otherwise.
bool ReadSystemVariable(Interpreter& in, std::uint8_t token);

} // namespace zorv
