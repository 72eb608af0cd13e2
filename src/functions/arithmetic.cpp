// Arithmetic, comparison and logical functions. Most compute twice: on the long registers of
// their arguments (32-bit, wrapping) and on the float registers, whose operands pass through
// the 48-bit real format first. The value kind says which result is the primary one.

#include "functions/arithmetic.h"
#include "functions/arithmetic_templates.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "values/conversions.h"
#include "values/real48.h"
#include "values/scanner.h"

#include <array>
#include <cmath>
#include <limits>
#include <numbers>

namespace zorv {

namespace {

using namespace arithmetic;
using arithmetic::real; // one overload set with real(Interpreter&, double) below

// Evaluates the next argument up to the separator and copies its three numeric registers out at
// once, because the scan of a following argument overwrites them.
Operand scan_operand(Interpreter& in, char separator)
{
    ScanArgument(in, separator, kind_any);
    return {in.reg.long_int, in.reg.integer, in.reg.floating};
}

// The handlers' side of the computations: messages go to ReportError.
struct Reporting {
    Interpreter& in;
    void error(int message) { ReportError(in, message, ""); }
};

double real(Interpreter& in, double x)
{
    Reporting p{in};
    return real(p, x);
}

// Writes the long, float and kind registers only. The integer and text registers keep what the
// last scan left, so a handler that needs another integer form sets it itself, as fn_randomint
// does.
void finish(Interpreter& in, std::int32_t long_result, double float_result, ValueKind kind)
{
    in.reg.long_int = long_result;
    in.reg.floating = float_result;
    in.reg.kind = kind;
    in.function_handled = true;
}

void finish(Interpreter& in, const Result& r) { finish(in, r.long_int, r.floating, r.kind); }

// The float side skips the 48-bit rounding, so no message can come from here. At -2147483648 the
// two sides differ: the float side becomes +2147483648 and, by the kind, is the primary one.
template <typename P> Result absolute(P&, const Operand* x)
{
    // The long side of -2147483648 stays -2147483648.
    std::int32_t l = x[0].long_int < 0 ? wrap(0u - bits(x[0].long_int)) : x[0].long_int;
    return {l, std::fabs(x[0].floating), ValueKind::floating};
}

// The float side is rebuilt from the long one, so both registers hold the same whole number
// afterwards.
template <typename P> Result truncate(P& p, const Operand* x)
{
    std::int32_t r = FloatToLong(real(p, x[0].floating));
    return {r, static_cast<double>(r), ValueKind::long_int};
}

// ---- Elementary functions ----

template <typename P> Result cosine(P& p, const Operand* x) { return float_result(p, std::cos(x[0].floating)); }
// A large operand is caught after the fact: exp(1000) is infinite in a double, so float_result
// reports message 200 and leaves 0 in both registers.
template <typename P> Result natexp(P& p, const Operand* x) { return float_result(p, std::exp(x[0].floating)); }
template <typename P> Result square(P& p, const Operand* x)
{
    return float_result(p, x[0].floating * x[0].floating);
}
template <typename P> Result arctangent(P& p, const Operand* x)
{
    return float_result(p, std::atan(x[0].floating));
}

template <typename P> Result root(P& p, const Operand* x)
{
    if (x[0].floating < 0)
        return after_error(p, msg_invalid_value, ValueKind::floating);
    return float_result(p, std::sqrt(x[0].floating));
}

// The negated test also turns away NaN, which a plain v <= 0 would let through.
template <typename P> Result logarithm(P& p, double v, double divisor)
{
    if (!(v > 0))
        return after_error(p, msg_invalid_value, ValueKind::floating);
    return float_result(p, std::log(v) / divisor);
}

template <typename P> Result natlog(P& p, const Operand* x) { return logarithm(p, x[0].floating, 1.0); }
// Dividing natural logarithms can miss a whole number slightly: for 1000 the quotient is about
// 2.9999999999999996. The long side still becomes 3, because float_result rounds to the 48-bit
// format before truncating.
template <typename P> Result declog(P& p, const Operand* x)
{
    return logarithm(p, x[0].floating, std::log(10.0));
}

// Divides sine by cosine itself so that a zero cosine can be reported instead of divided by. An
// infinite operand gives a NaN cosine and the same message.
template <typename P> Result tangent(P& p, const Operand* x)
{
    double c = std::cos(x[0].floating);
    if (c == 0 || std::isnan(c))
        return after_error(p, msg_invalid_value, ValueKind::floating);
    return float_result(p, std::sin(x[0].floating) / c);
}

// Operand 0 is the plain case of the message here, since its sine is exactly 0.
template <typename P> Result cotangent(P& p, const Operand* x)
{
    double s = std::sin(x[0].floating);
    if (s == 0 || std::isnan(s))
        return after_error(p, msg_invalid_value, ValueKind::floating);
    return float_result(p, std::cos(x[0].floating) / s);
}

// For 2 and 10 this is exp(10 * ln 2), about 1024, and the rounding in float_result brings the
// long side to 1024. A base of 0 or below is refused even when the exponent is a whole number.
template <typename P> Result power(P& p, const Operand* x)
{
    // Computed through logarithms: only a positive base and a non-negative exponent.
    double base = real(p, x[0].floating);
    if (!(base > 0) || !(x[1].floating >= 0))
        return after_error(p, msg_invalid_value, ValueKind::floating);
    return float_result(p, std::exp(std::log(base) * x[1].floating));
}

// A function of one or two operands that computes nothing but its result.
struct PureFunction {
    std::uint8_t token;
    int arity;
    Result (*reporting)(Reporting&, const Operand*);
    Result (*checking)(Checking&, const Operand*);
    // Also serves as identity: pure_arithmetic_arity compares it with the table's entry to see
    // whether the token still belongs to this function.
    Handler handler;
};

// F is a template argument, so each function gets a handler of its own that fits the plain Handler
// type. Arguments are scanned from left to right.
template <int Arity, Result (*F)(Reporting&, const Operand*)> void pure_handler(Interpreter& in)
{
    // Uninitialised on purpose; with arity 1 only x[0] is ever written, so F must not read x[1].
    Operand x[2];
    if constexpr (Arity == 2) {
        x[0] = scan_operand(in, ',');
        x[1] = scan_operand(in, ')');
    } else {
        x[0] = scan_operand(in, ')');
    }
    Reporting p{in};
    finish(in, F(p, x));
}

#define ZORV_PURE(token, arity, name) \
    PureFunction{token, arity, name<Reporting>, name<Checking>, pure_handler<arity, name<Reporting>>}

// The arity must match what the function reads from its operands. The order of entries is free, as
// lookups go through PureIndex by token.
const PureFunction pure_functions[] = {
    ZORV_PURE(129, 2, plus),
    ZORV_PURE(130, 2, minus),
    ZORV_PURE(131, 2, times),
    ZORV_PURE(132, 2, divide),
    ZORV_PURE(133, 2, intdivide),
    ZORV_PURE(134, 2, remainder),
    ZORV_PURE(135, 2, bitand_),
    ZORV_PURE(136, 2, bitor_),
    ZORV_PURE(137, 2, numdiffers),
    ZORV_PURE(138, 2, numsame),
    ZORV_PURE(139, 2, numgreater),
    ZORV_PURE(140, 2, numless),
    ZORV_PURE(162, 1, not_),
    ZORV_PURE(163, 1, absolute),
    ZORV_PURE(164, 1, cosine),
    ZORV_PURE(165, 1, sine),
    ZORV_PURE(166, 1, natexp),
    ZORV_PURE(167, 1, natlog),
    ZORV_PURE(168, 1, square),
    ZORV_PURE(169, 1, root),
    ZORV_PURE(170, 1, arctangent),
    ZORV_PURE(172, 1, truncate),
    ZORV_PURE(205, 1, declog),
    ZORV_PURE(206, 1, tangent),
    ZORV_PURE(207, 1, cotangent),
    ZORV_PURE(208, 2, power),
};
#undef ZORV_PURE

// By token: the entry of pure_functions, or nullptr.
struct PureIndex {
    std::array<const PureFunction*, 256> by_token{};
    PureIndex()
    {
        for (const PureFunction& f : pure_functions)
            by_token[f.token] = &f;
    }
};
// Must stay below pure_functions: objects of one source file are initialised in the order of their
// definition.
const PureIndex pure_index;

void finish_after_error(Interpreter& in, int message, ValueKind kind)
{
    Reporting p{in};
    finish(in, after_error(p, message, kind));
}

void fn_pi(Interpreter& in) { finish(in, 3, std::numbers::pi, ValueKind::floating); }

// ---- Rounding, random integers, conditional choice ----

void fn_roundto(Interpreter& in)
{
    // For 3.14159 and 2 places the scale is 100, y is 314.159, r is 314 and the result 3.14, with
    // 3 on the long side.
    double x = real(in, scan_operand(in, ',').floating);
    Operand places = scan_operand(in, ')');
    // The power of ten comes from exp and can be off in the last digits; RealRound turns a value
    // next to 100 into exactly 100.
    auto p = RealRound(std::exp(std::log(10.0) * places.floating));
    // 10^b below the format's range would be a division by zero, above it no value at all.
    if (!p || *p == 0.0)
        return finish_after_error(in, msg_invalid_value, ValueKind::floating);
    double y = real(in, x * *p);
    double r = std::nearbyint(y); // ties to the even neighbour
    // The limit applies to the scaled value: with 2 places, anything beyond about 21474836.47 is
    // refused. Written as a negation, the test refuses NaN too.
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
    // Only the low 16 bits count: 65536 becomes bound 0, which yields 0, and -1 becomes 65535.
    auto bound = static_cast<std::uint16_t>(x.long_int & 0xFFFF);
    auto r = static_cast<std::int32_t>(next_random(in.module<RandomState>(), bound));
    // Results above 32767 turn negative in the 16-bit register, 40000 into -25536; the long and
    // float registers keep the true value.
    in.reg.integer = static_cast<std::int16_t>(r);
    finish(in, r, r, ValueKind::floating);
}

void fn_choice(Interpreter& in)
{
    ScanArgument(in, ',', kind_any);
    // The integer form decides, so a condition of 65536 counts as 0, as the divisor does in
    // remainder.
    bool condition = in.reg.integer != 0;
    ScanArgument(in, ',', kind_any);
    // Both alternatives are always evaluated, in order.
    if (!condition) {
        // The registers left by this last scan already are the result, so nothing needs copying.
        ScanArgument(in, ')', kind_any);
    } else {
        // The scan of the third argument overwrites the registers, so the chosen second one is
        // saved first and put back afterwards. Its float side passes through the 48-bit format
        // here.
        Value kept{in.reg.text, 0, in.reg.long_int, real(in, in.reg.floating)};
        ScanArgument(in, ')', kind_any);
        in.reg.long_int = kept.long_int;
        in.reg.integer = static_cast<std::int16_t>(kept.long_int);
        in.reg.floating = kept.floating;
        in.reg.text = kept.text;
    }
    // The kind is text even for numeric alternatives; their numbers remain available in the other
    // registers.
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

} // namespace

// Gives 0 once another handler has been put in the token's place, so a caller does not bypass the
// replacement.
int pure_arithmetic_arity(const HandlerTables& tables, std::uint8_t token)
{
    const PureFunction* f = pure_index.by_token[token];
    return f && tables.functions[token] == f->handler ? f->arity : 0;
}

// The token must have an entry in pure_functions, as a nonzero pure_arithmetic_arity shows; the
// pointer is used unchecked. The result is written even when false is returned and must then be
// ignored.
bool try_arithmetic(std::uint8_t token, const ArithmeticOperand* operands, ArithmeticResult& result)
{
    Checking p;
    result = pure_index.by_token[token]->checking(p, operands);
    return !p.failed;
}

// The seed steps modulo 2^32, then seed * bound / 2^32 scales it into the range. From seed 0 with
// bound 100, the first call sets the seed to 1 and returns 0; the second sets it to 134775814 and
// returns 3. The product needs 64 bits.
std::uint32_t next_random(RandomState& state, std::uint16_t bound)
{
    state.seed = state.seed * 134775813u + 1u;
    return static_cast<std::uint32_t>((std::uint64_t{state.seed} * bound) >> 32);
}

// Later assignments to a token win, so a replacement handler has to be registered after this call.
void register_arithmetic_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    for (const PureFunction& pure : pure_functions)
        f[pure.token] = pure.handler;
    f[171] = fn_pi;
    f[173] = fn_randomint;
    f[99] = fn_roundto;
    f[200] = fn_choice;
}

} // namespace zorv
