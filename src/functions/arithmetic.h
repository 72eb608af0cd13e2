#pragma once
// Arithmetic, comparison and logical functions; the random generator's state.

#include "core/interpreter.h"

#include <cstdint>

namespace zorv {

// The seed of @RANDOMINT: 0 when the program starts, set from the clock by SEEDRANDOM.
struct RandomState : Module {
    std::uint32_t seed = 0;
};

// The next random integer in 0..bound-1 (0 when bound is 0); advances the seed.
std::uint32_t next_random(RandomState& state, std::uint16_t bound);

} // namespace zorv
