#pragma once
// The four arrays, one per scalar type, without names: dimensioned once per run with
// elements 0..n (n at most 16382), addressed by index. Bound -1 means not dimensioned.

#include "core/interpreter.h"

#include <cstdint>
#include <vector>

namespace zorv {

inline constexpr std::int32_t max_array_bound = 16382;

template <typename T> struct ArrayOf {
    std::int16_t bound = -1;
    std::vector<T> elements;
    // Whether index names an element (the long form: no low-16-bit wrap, no negative index).
    bool holds(std::int32_t index) const { return index >= 0 && index <= bound; }
};

struct ArrayState : Module {
    ArrayOf<std::int16_t> integers;
    ArrayOf<std::int32_t> longs;
    ArrayOf<double> floats;
    ArrayOf<Text> texts;
};

// DIM%, DIM&, DIM!, DIM$, ARRAY%, ARRAY&, ARRAY!, ARRAY$.
void st_dim_integer(Interpreter& in);
void st_dim_long(Interpreter& in);
void st_dim_float(Interpreter& in);
void st_dim_text(Interpreter& in);
void st_array_integer(Interpreter& in);
void st_array_long(Interpreter& in);
void st_array_float(Interpreter& in);
void st_array_text(Interpreter& in);

} // namespace zorv
