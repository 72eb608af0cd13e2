// Arithmetic, comparison and logical functions. Most compute twice: on the long registers of
// their arguments (32-bit, wrapping) and on the float registers, whose operands pass through
// the 48-bit real format first. The value kind says which result is the primary one.

#include "functions/arithmetic.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "values/conversions.h"
#include "values/real48.h"
#include "values/scanner.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace zorv {

namespace {

constexpr int msg_invalid_value = 200;
constexpr int msg_division_by_zero = 201;
constexpr std::int32_t long_min = std::numeric_limits<std::int32_t>::min();

struct Operand {
    std::int32_t long_int = 0;
    std::int16_t integer = 0;
    double floating = 0.0;
};

Operand scan_operand(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return {in.reg.long_int, in.reg.integer, in.reg.floating};
}

// RealRound of an operand. A value the format cannot hold is message 200; when the error mode
// lets the program go on, the operand is used as it stands.
double real(Interpreter& in, double x)
{
    if (auto rounded = RealRound(x))
        return *rounded;
    ReportError(in, msg_invalid_value, "");
    return x;
}

void finish(Interpreter& in, std::int32_t long_result, double float_result, ValueKind kind)
{
    in.reg.long_int = long_result;
    in.reg.floating = float_result;
    in.reg.kind = kind;
    in.function_handled = true;
}

// A float result whose long side is FloatToLong(RealRound(result)).
void finish_float(Interpreter& in, double result)
{
    std::int32_t long_result = 0;
    if (auto rounded = RealRound(result)) {
        long_result = FloatToLong(*rounded);
    } else {
        ReportError(in, msg_invalid_value, ""); // overflow, or no number at all
        if (!std::isfinite(result))
            result = 0.0; // no infinity or NaN reaches the registers
    }
    finish(in, long_result, result, ValueKind::floating);
}

// What a function leaves when the error mode lets the program go on after its message:
// nothing is divided by zero, no logarithm of a non-positive number is taken.
void finish_after_error(Interpreter& in, int message, ValueKind kind)
{
    ReportError(in, message, "");
    finish(in, 0, 0.0, kind);
}

std::int32_t wrap(std::uint32_t v) { return static_cast<std::int32_t>(v); }
std::uint32_t bits(std::int32_t v) { return static_cast<std::uint32_t>(v); }

// Truncating division and remainder of the long side; the one overflowing quotient wraps.
std::int32_t quotient(std::int32_t a, std::int32_t b)
{
    return (a == long_min && b == -1) ? long_min : a / b;
}
std::int32_t remainder_of(std::int32_t a, std::int32_t b) { return b == -1 ? 0 : a % b; }

// ---- The four basic operations, integer division, remainder, bit operations ----

void fn_plus(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    finish(in, wrap(bits(a.long_int) + bits(b.long_int)), real(in, a.floating) + real(in, b.floating),
        ValueKind::floating);
}

void fn_minus(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    finish(in, wrap(bits(a.long_int) - bits(b.long_int)), real(in, a.floating) - real(in, b.floating),
        ValueKind::floating);
}

void fn_times(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    finish(in, wrap(bits(a.long_int) * bits(b.long_int)), real(in, a.floating) * real(in, b.floating),
        ValueKind::floating);
}

void fn_divide(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    // A zero long divisor leaves the long register at b's long form.
    std::int32_t long_result = b.long_int != 0 ? quotient(a.long_int, b.long_int) : b.long_int;
    double divisor = real(in, b.floating);
    if (divisor == 0.0) {
        ReportError(in, msg_division_by_zero, "");
        finish(in, long_result, 0.0, ValueKind::floating);
        return;
    }
    finish(in, long_result, real(in, a.floating) / divisor, ValueKind::floating);
}

void fn_intdivide(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    if (b.long_int == 0)
        return finish_after_error(in, msg_division_by_zero, ValueKind::long_int);
    std::int32_t q = quotient(a.long_int, b.long_int);
    finish(in, q, q, ValueKind::long_int);
}

void fn_remainder(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    // The divisor is b's integer form: 65536 counts as 0.
    if (b.integer == 0)
        return finish_after_error(in, msg_division_by_zero, ValueKind::floating);
    std::int32_t r = remainder_of(a.long_int, b.integer);
    finish(in, r, r, ValueKind::floating);
}

void fn_bitand(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    std::int32_t r = a.long_int & b.long_int;
    finish(in, r, r, ValueKind::long_int);
}

void fn_bitor(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    std::int32_t r = a.long_int | b.long_int;
    finish(in, r, r, ValueKind::floating);
}

// ---- Comparisons: on the difference of the rounded operands ----

template <typename Test> void compare_numbers(Interpreter& in, Test test)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    long double a48 = real(in, a.floating);
    long double b48 = real(in, b.floating);
    auto d = static_cast<double>(a48 - b48);
    finish(in, test(d) ? 1 : 0, d, ValueKind::integer);
}

void fn_numdiffers(Interpreter& in) { compare_numbers(in, [](double d) { return d != 0; }); }
void fn_numsame(Interpreter& in) { compare_numbers(in, [](double d) { return d == 0; }); }
void fn_numgreater(Interpreter& in) { compare_numbers(in, [](double d) { return d > 0; }); }
void fn_numless(Interpreter& in) { compare_numbers(in, [](double d) { return d < 0; }); }

void fn_not(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    std::int32_t r = x.long_int == 0 ? 1 : 0;
    finish(in, r, r, ValueKind::long_int);
}

void fn_absolute(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    // The long side of -2147483648 stays -2147483648.
    std::int32_t l = x.long_int < 0 ? wrap(0u - bits(x.long_int)) : x.long_int;
    finish(in, l, std::fabs(x.floating), ValueKind::floating);
}

void fn_truncate(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    std::int32_t r = FloatToLong(real(in, x.floating));
    finish(in, r, r, ValueKind::long_int);
}

// ---- Elementary functions ----

template <typename F> void elementary(Interpreter& in, F f)
{
    Operand x = scan_operand(in, ')');
    finish_float(in, f(x.floating));
}

void fn_cosine(Interpreter& in) { elementary(in, [](double x) { return std::cos(x); }); }
void fn_sine(Interpreter& in) { elementary(in, [](double x) { return std::sin(x); }); }
void fn_natexp(Interpreter& in) { elementary(in, [](double x) { return std::exp(x); }); }
void fn_square(Interpreter& in) { elementary(in, [](double x) { return x * x; }); }
void fn_arctangent(Interpreter& in) { elementary(in, [](double x) { return std::atan(x); }); }

void fn_root(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    if (x.floating < 0)
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    finish_float(in, std::sqrt(x.floating));
}

void logarithm(Interpreter& in, double divisor)
{
    Operand x = scan_operand(in, ')');
    if (!(x.floating > 0))
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    finish_float(in, std::log(x.floating) / divisor);
}

void fn_natlog(Interpreter& in) { logarithm(in, 1.0); }
void fn_declog(Interpreter& in) { logarithm(in, std::log(10.0)); }

void fn_tangent(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    double c = std::cos(x.floating);
    if (c == 0 || std::isnan(c))
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    finish_float(in, std::sin(x.floating) / c);
}

void fn_cotangent(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    double s = std::sin(x.floating);
    if (s == 0 || std::isnan(s))
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    finish_float(in, std::cos(x.floating) / s);
}

void fn_power(Interpreter& in)
{
    Operand a = scan_operand(in, ',');
    Operand b = scan_operand(in, ')');
    // Computed through logarithms: only a positive base and a non-negative exponent.
    double base = real(in, a.floating);
    if (!(base > 0) || !(b.floating >= 0))
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    finish_float(in, std::exp(std::log(base) * b.floating));
}

void fn_pi(Interpreter& in) { finish(in, 3, std::numbers::pi, ValueKind::floating); }

// ---- Rounding, random integers, conditional choice ----

void fn_roundto(Interpreter& in)
{
    double x = real(in, scan_operand(in, ',').floating);
    Operand places = scan_operand(in, ')');
    auto p = RealRound(std::exp(std::log(10.0) * places.floating));
    // 10^b below the format's range would be a division by zero, above it no value at all.
    if (!p || *p == 0.0)
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    double y = real(in, x * *p);
    double r = std::nearbyint(y); // ties to the even neighbour
    if (!(std::fabs(r) <= 2147483647.0))
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    double result = r / *p;
    // The long side truncates the quotient as it stands: 12 / 0.01 (in the real format) is
    // 1199.999999999386 and gives 1199, where rounding to the format first would give 1200.
    finish(in, FloatToLong(result), result, ValueKind::floating);
}

void fn_randomint(Interpreter& in)
{
    Operand x = scan_operand(in, ')');
    auto bound = static_cast<std::uint16_t>(x.long_int & 0xFFFF);
    auto r = static_cast<std::int32_t>(next_random(in.module<RandomState>(), bound));
    in.reg.integer = static_cast<std::int16_t>(r);
    finish(in, r, r, ValueKind::floating);
}

void fn_choice(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    bool condition = in.reg.integer != 0;
    ScanArgument(in, ',', kind_any);
    // Both alternatives are always evaluated, in order.
    if (!condition) {
        ScanArgument(in, ')', kind_any);
    } else {
        Value kept{in.reg.text, 0, in.reg.long_int, real(in, in.reg.floating)};
        ScanArgument(in, ')', kind_any);
        in.reg.long_int = kept.long_int;
        in.reg.integer = static_cast<std::int16_t>(kept.long_int);
        in.reg.floating = kept.floating;
        in.reg.text = kept.text;
    }
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace

std::uint32_t next_random(RandomState& state, std::uint16_t bound)
{
    state.seed = state.seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{state.seed} * bound) >> 32);
}

void register_arithmetic_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    f[129] = fn_plus;
    f[130] = fn_minus;
    f[131] = fn_times;
    f[132] = fn_divide;
    f[133] = fn_intdivide;
    f[134] = fn_remainder;
    f[135] = fn_bitand;
    f[136] = fn_bitor;
    f[137] = fn_numdiffers;
    f[138] = fn_numsame;
    f[139] = fn_numgreater;
    f[140] = fn_numless;
    f[162] = fn_not;
    f[163] = fn_absolute;
    f[164] = fn_cosine;
    f[165] = fn_sine;
    f[166] = fn_natexp;
    f[167] = fn_natlog;
    f[168] = fn_square;
    f[169] = fn_root;
    f[170] = fn_arctangent;
    f[171] = fn_pi;
    f[172] = fn_truncate;
    f[173] = fn_randomint;
    f[205] = fn_declog;
    f[206] = fn_tangent;
    f[207] = fn_cotangent;
    f[208] = fn_power;
    f[99] = fn_roundto;
    f[200] = fn_choice;
}

} // namespace zorv
