#pragma once
// Arithmetic, comparison and logical functions; the random generator's state.

#include "core/interpreter.h"

#include <cstdint>

namespace zorv {

// The seed of @RANDOMINT: 0 when the program starts, set from the clock by SEEDRANDOM.
struct RandomState : Module {
    std::uint32_t seed = 0;
};

// The numeric registers of an argument, as a function reads them. No default values: arrays
// of them on hot paths stay uninitialised until written.
struct ArithmeticOperand {
    std::int32_t long_int;
    std::int16_t integer;
    double floating;
};

// A function's result before the completion rule of the dispatcher.
struct ArithmeticResult {
    std::int32_t long_int = 0;
    double floating = 0.0;
    ValueKind kind = ValueKind::none;
};

// The number of operands (1 or 2) of the function `token` when it only computes a result
// from their numeric registers and `tables` holds its own handler for it; 0 otherwise.
int pure_arithmetic_arity(const HandlerTables& tables, std::uint8_t token);

// The result of such a function, as its handler computes it; false when the handler would
// report a message for these operands (nothing is reported here).
bool try_arithmetic(std::uint8_t token, const ArithmeticOperand* operands, ArithmeticResult& result);

// The next random integer in 0..bound-1 (0 when bound is 0); advances the seed.
std::uint32_t next_random(RandomState& state, std::uint16_t bound);

} // namespace zorv
