#pragma once
// The computations of the pure arithmetic functions, for the handlers (arithmetic.cpp) and
// for the call plans, which inline the common ones (try_inline below).

#include "functions/arithmetic.h"
#include "values/conversions.h"
#include "values/real48.h"

#include <cmath>
#include <cstdint>
#include <limits>

namespace zorv::arithmetic {

inline constexpr int msg_invalid_value = 200;
inline constexpr int msg_division_by_zero = 201;
inline constexpr std::int32_t long_min = std::numeric_limits<std::int32_t>::min();

using Operand = ArithmeticOperand;
using Result = ArithmeticResult;

// Every computation below is written once for two callers: the handlers, whose messages go
// to ReportError (Reporting, in arithmetic.cpp), and try_arithmetic, which only needs to know
// whether a message would come (Checking; its caller then takes the handler's path).
struct Checking {
    bool failed = false;
    void error(int) { failed = true; }
};

// RealRound of an operand. A value the format cannot hold is message 200; when the error mode
// lets the program go on, the operand is used as it stands.
template <typename P> [[gnu::always_inline]] inline double real(P& p, double x)
{
    if (auto rounded = RealRound(x))
        return *rounded;
    p.error(msg_invalid_value);
    return x;
}

// The operands of a call plan whose every operand is a whole number below 2^39 (an integer or
// long variable, a whole literal): RealRound gives each of them back as it is, so they are
// used without it; and the difference of two of them is exact in a double.
struct Exact {
    bool failed = false;
    void error(int) { failed = true; }
};
inline double real(Exact&, double x) { return x; }

// A float result whose long side is FloatToLong(RealRound(result)).
template <typename P> Result float_result(P& p, double result)
{
    std::int32_t long_result = 0;
    if (auto rounded = RealRound(result)) {
        long_result = FloatToLong(*rounded);
    } else {
        p.error(msg_invalid_value); // overflow, or no number at all
        if (!std::isfinite(result))
            result = 0.0; // no infinity or NaN reaches the registers
    }
    return {long_result, result, ValueKind::floating};
}

// What a function leaves when the error mode lets the program go on after its message:
// nothing is divided by zero, no logarithm of a non-positive number is taken.
template <typename P> Result after_error(P& p, int message, ValueKind kind)
{
    p.error(message);
    return {0, 0.0, kind};
}

inline std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
inline std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Truncating division and remainder of the long side; the one overflowing quotient wraps.
inline std::int32_t quotient(std::int32_t a, std::int32_t b)
{
    return (a == long_min && b == -1) ? long_min : a / b;
}
inline std::int32_t remainder_of(std::int32_t a, std::int32_t b) { return b == -1 ? 0 : a % b; }

// ---- The four basic operations, integer division, remainder, bit operations ----

template <typename P> [[gnu::always_inline]] inline Result plus(P& p, const Operand* x)
{
    return {wrap(bits(x[0].long_int) + bits(x[1].long_int)), real(p, x[0].floating) + real(p, x[1].floating),
        ValueKind::floating};
}

template <typename P> [[gnu::always_inline]] inline Result minus(P& p, const Operand* x)
{
    return {wrap(bits(x[0].long_int) - bits(x[1].long_int)), real(p, x[0].floating) - real(p, x[1].floating),
        ValueKind::floating};
}

template <typename P> [[gnu::always_inline]] inline Result times(P& p, const Operand* x)
{
    return {wrap(bits(x[0].long_int) * bits(x[1].long_int)), real(p, x[0].floating) * real(p, x[1].floating),
        ValueKind::floating};
}

template <typename P> Result divide(P& p, const Operand* x)
{
    const Operand& a = x[0];
    const Operand& b = x[1];
    // A zero long divisor leaves the long register at b's long form.
    std::int32_t long_result = b.long_int != 0 ? quotient(a.long_int, b.long_int) : b.long_int;
    double divisor = real(p, b.floating);
    if (divisor == 0.0) {
        p.error(msg_division_by_zero);
        return {long_result, 0.0, ValueKind::floating};
    }
    return {long_result, real(p, a.floating) / divisor, ValueKind::floating};
}

template <typename P> Result intdivide(P& p, const Operand* x)
{
    if (x[1].long_int == 0)
        return after_error(p, msg_division_by_zero, ValueKind::long_int);
    std::int32_t q = quotient(x[0].long_int, x[1].long_int);
    return {q, static_cast<double>(q), ValueKind::long_int};
}

template <typename P> [[gnu::always_inline]] inline Result remainder(P& p, const Operand* x)
{
    // The divisor is b's integer form: 65536 counts as 0.
    if (x[1].integer == 0)
        return after_error(p, msg_division_by_zero, ValueKind::floating);
    std::int32_t r = remainder_of(x[0].long_int, x[1].integer);
    return {r, static_cast<double>(r), ValueKind::floating};
}

template <typename P> Result bitand_(P&, const Operand* x)
{
    std::int32_t r = x[0].long_int & x[1].long_int;
    return {r, static_cast<double>(r), ValueKind::long_int};
}

template <typename P> Result bitor_(P&, const Operand* x)
{
    std::int32_t r = x[0].long_int | x[1].long_int;
    return {r, static_cast<double>(r), ValueKind::floating};
}

// ---- Comparisons: on the difference of the rounded operands ----

template <typename P, typename Test> [[gnu::always_inline]] inline Result compare_numbers(P& p, const Operand* x, Test test)
{
    long double a48 = real(p, x[0].floating);
    long double b48 = real(p, x[1].floating);
    auto d = static_cast<double>(a48 - b48);
    return {test(d) ? 1 : 0, d, ValueKind::integer};
}

template <typename Test> [[gnu::always_inline]] inline Result compare_numbers(Exact&, const Operand* x, Test test)
{
    const double d = x[0].floating - x[1].floating;
    return {test(d) ? 1 : 0, d, ValueKind::integer};
}

template <typename P> [[gnu::always_inline]] inline Result numdiffers(P& p, const Operand* x)
{
    return compare_numbers(p, x, [](double d) { return d != 0; });
}
template <typename P> [[gnu::always_inline]] inline Result numsame(P& p, const Operand* x)
{
    return compare_numbers(p, x, [](double d) { return d == 0; });
}
template <typename P> [[gnu::always_inline]] inline Result numgreater(P& p, const Operand* x)
{
    return compare_numbers(p, x, [](double d) { return d > 0; });
}
template <typename P> [[gnu::always_inline]] inline Result numless(P& p, const Operand* x)
{
    return compare_numbers(p, x, [](double d) { return d < 0; });
}

template <typename P> Result not_(P&, const Operand* x)
{
    std::int32_t r = x[0].long_int == 0 ? 1 : 0;
    return {r, static_cast<double>(r), ValueKind::long_int};
}

template <typename P> Result sine(P& p, const Operand* x) { return float_result(p, std::sin(x[0].floating)); }

// The result of the function `token` as try_arithmetic computes it; the common functions of
// loops, counters and conditions inline, the others through try_other_arithmetic.
// With Exact for operands that are whole numbers below 2^39 (the same results, less work).
template <typename P = Checking>
[[gnu::always_inline]] inline bool try_inline(std::uint8_t token, const Operand* operands, Result& result)
{
    P p;
    switch (token) {
    case 129: result = plus(p, operands); break;
    case 130: result = minus(p, operands); break;
    case 131: result = times(p, operands); break;
    case 134: result = remainder(p, operands); break;
    case 137: result = numdiffers(p, operands); break;
    case 138: result = numsame(p, operands); break;
    case 139: result = numgreater(p, operands); break;
    case 140: result = numless(p, operands); break;
    case 165: result = sine(p, operands); break;
    default: return try_arithmetic(token, operands, result);
    }
    return !p.failed;
}

} // namespace zorv::arithmetic
