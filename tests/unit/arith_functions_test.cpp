/*
 * Evaluates function calls written as text and checks what they leave in the interpreter's
 * registers: the long, integer and floating forms, the value kind, the text and the recorded error
 * number. Tables of error-free calls go through expect_numeric; errors, random numbers, @CHOICE$
 * and seeding have tests of their own. h.eval returns a reference to the interpreter's one
 * register set, so a later evaluation changes what an earlier reference shows. The harness's error
 * mode of -1 lets a test go on after an error.
 */
#include "arith_harness.h"

#include "functions/arithmetic.h"

#include <gtest/gtest.h>

#include <cmath>

namespace zorv {
namespace {

using test::Harness;

struct NumericCase {
    const char* call;
    std::int32_t long_int;
    double floating;
    ValueKind kind;
};

void expect_numeric(Harness& h, const NumericCase& c)
{
    Registers& r = h.eval(c.call);
    EXPECT_EQ(r.long_int, c.long_int) << c.call;
    // The integer form is the low 16 bits of the long form, so the table need not list it:
    // 2147483647 gives -1 and -2147483648 gives 0.
    EXPECT_EQ(r.integer, static_cast<std::int16_t>(c.long_int)) << c.call;
    EXPECT_DOUBLE_EQ(r.floating, c.floating) << c.call;
    EXPECT_EQ(r.kind, c.kind) << c.call;
    EXPECT_EQ(h.last_error(), 0) << c.call;
}

constexpr auto F = ValueKind::floating;
constexpr auto L = ValueKind::long_int;
constexpr auto I = ValueKind::integer;

TEST(ArithmeticFunctions, BothSidesAndValueKinds)
{
    Harness h;
    // The long and floating forms can disagree. 65536 * 65536 is 2^32, which wraps to 0 in the
    // long form while the floating form keeps 4294967296.
    const NumericCase cases[] = {
        {"@PLUS(2,3)", 5, 5.0, F},
        {"@PLUS(2147483647,1)", -2147483647 - 1, 2147483648.0, F},
        {"@MINUS(-2147483648,1)", 2147483647, -2147483649.0, F},
        {"@TIMES(65536,65536)", 0, 4294967296.0, F},
        {"@DIVIDE(7,2)", 3, 3.5, F},
        {"@DIVIDE(7,0.5)", 0, 14.0, F}, // the long side keeps b's long form
        {"@DIVIDE(-2147483648,-1)", -2147483647 - 1, 2147483648.0, F},
        {"@INTDIVIDE(-7,2)", -3, -3.0, L},
        {"@INTDIVIDE(-2147483648,-1)", -2147483647 - 1, -2147483648.0, L},
        {"@REMAINDER(-7,2)", -1, -1.0, F},
        {"@REMAINDER(7,-2)", 1, 1.0, F},
        {"@REMAINDER(-2147483648,-1)", 0, 0.0, F},
        {"@BITOR(12,3)", 15, 15.0, F},
        {"@BITAND(12,10)", 8, 8.0, L},
        {"@BITAND(-1,-2)", -2, -2.0, L},
        {"@NOT(0.5)", 1, 1.0, L}, // the literal's long form is 0
        {"@NOT(7)", 0, 0.0, L},
        {"@ABSOLUTE(-2.5)", 0, 2.5, F},
        {"@ABSOLUTE(-2147483648)", -2147483647 - 1, 2147483648.0, F},
        {"@TRUNCATE(-2.7)", -2, -2.0, L},
        {"@TRUNCATE(3000000000.0)", 0, 0.0, L},
        {"@PI", 3, 3.141592653589793, F},
        {"@SQUARE(1.5)", 2, 2.25, F},
        {"@ROOT(2.25)", 1, 1.5, F},
        {"@POWER(2,0.5)", 1, std::sqrt(2.0), F},
        {"@POWER(2,0)", 1, 1.0, F},
        {"@NATEXP(0)", 1, 1.0, F},
        {"@DECLOG(1000)", 3, std::log(1000.0) / std::log(10.0), F},
        {"@ARCTANGENT(1)", 0, std::atan(1.0), F},
        {"@SINE(0)", 0, 0.0, F},
        {"@COSINE(0)", 1, 1.0, F},
    };
    for (const auto& c : cases)
        expect_numeric(h, c);
}

TEST(ArithmeticFunctions, FloatOperandsPassThroughTheRealFormat)
{
    Harness h;
    // Compared exactly, because the trailing digits are the point: plain double addition would
    // give 0.30000000000000004.
    EXPECT_EQ(h.eval("@PLUS(0.1,0.2)").floating, 0.3000000000000682);
    EXPECT_EQ(h.eval("@ROUNDTO(1234.5678,-2)").floating, 1199.999999999386);
    // Still the result of the call above: 1199.999999999386 is cut to 1199, not rounded to 1200.
    EXPECT_EQ(h.in.reg.long_int, 1199);
    EXPECT_DOUBLE_EQ(h.eval("@ROUNDTO(2.345,2)").floating, 2.35);
    // A tie goes to the even neighbour, so 2.5 becomes 2 here and 3.5 becomes 4 below.
    EXPECT_EQ(h.eval("@ROUNDTO(2.5,0)").floating, 2.0);
    EXPECT_EQ(h.eval("@ROUNDTO(3.5,0)").floating, 4.0);
    EXPECT_EQ(h.in.reg.kind, F);
}

TEST(ArithmeticFunctions, NumericResultLeavesTheLastArgumentText)
{
    Harness h;
    Registers& r = h.eval("@PLUS(2,3)");
    EXPECT_EQ(r.text.view(), "3");
    // The sum 70001 does not fit 16 bits, and 70001 - 65536 leaves 4465.
    EXPECT_EQ(h.eval("@PLUS(1,@TIMES(70000,1))").integer, 4465);
}

TEST(ArithmeticFunctions, ComparisonsUseTheRoundedDifference)
{
    Harness h;
    // The first two rows differ by 1e-14, which is lost in rounding, so the numbers count as
    // equal; the 0.0001 of the third row survives.
    const NumericCase cases[] = {
        {"@NUMSAME(0.1,0.10000000000001)", 1, 1.0, I},
        {"@NUMDIFFERS(0.1,0.10000000000001)", 0, 0.0, I},
        {"@NUMDIFFERS(0.1,0.1001)", 1, 1.0, I},
        {"@NUMGREATER(3,2)", 1, 1.0, I},
        {"@NUMGREATER(2,3)", 0, 0.0, I},
        {"@NUMLESS(-1,0)", 1, 1.0, I},
        {"@NUMLESS(1e-39,0)", 0, 0.0, I}, // below the format's range: 0
        {"@NUMSAME(2147483647,2147483647.0)", 1, 1.0, I},
    };
    for (const auto& c : cases)
        expect_numeric(h, c);
}

TEST(ArithmeticFunctions, GuardedCasesReportAndLeaveZero)
{
    struct Case {
        const char* call;
        int message;
    } cases[] = {
        {"@DIVIDE(1,0)", 201},
        {"@DIVIDE(1,1e-40)", 201}, // the divisor rounds to 0
        {"@INTDIVIDE(1,0)", 201},
        {"@REMAINDER(100000,65536)", 201}, // the divisor's integer form is 0
        {"@NATLOG(0)", 200},
        {"@NATLOG(-1)", 200},
        {"@DECLOG(-0.5)", 200},
        {"@COTANGENT(0)", 200},
        {"@POWER(2,-1)", 200},
        {"@POWER(0,2)", 200},
        {"@POWER(-8,2)", 200},
        {"@ROOT(-4)", 200},
        {"@NATEXP(1000)", 200},                  // the result overflows
        {"@PLUS(1e200,1)", 200},                 // an operand the format cannot hold
        {"@ROUNDTO(1,-50)", 200},                // 10^-50 rounds to 0
        {"@ROUNDTO(3000000000.0,0)", 200},       // no 32-bit whole number
    };
    for (const auto& c : cases) {
        // A new interpreter for each case keeps arguments or registers left by one failed call out
        // of the next.
        Harness h;
        Registers& r = h.eval(c.call);
        EXPECT_EQ(h.last_error(), c.message) << c.call;
        EXPECT_TRUE(std::isfinite(r.floating)) << c.call;
        EXPECT_EQ(h.in.args.size(), 0u) << c.call; // every argument was consumed
    }
    // With errors only recorded, a refused division must leave 0 in both forms, not the dividend
    // 7.
    Harness h;
    EXPECT_EQ(h.eval("@DIVIDE(7,0)").long_int, 0);
    EXPECT_EQ(h.in.reg.floating, 0.0);
}

TEST(ArithmeticFunctions, FatalOutsideErrorModeMinusOne)
{
    Harness h;
    h.in.error.mode = 1;
    try {
        h.eval("@DIVIDE(1,0)");
        // FAIL returns from the test without throwing, so the handler below sees only what eval
        // threw.
        FAIL() << "the division by zero did not end the program";
    } catch (const ProgramExit& end) {
        EXPECT_EQ(end.code, exit_runtime_error);
    }
}

TEST(ArithmeticFunctions, RandomSequenceIsFixedAndBounded)
{
    Harness h;
    // Bounds 0 and 1 both leave 0 as the only result. The sequence check below uses another
    // harness, whose seed is still 0.
    EXPECT_EQ(h.eval("@RANDOMINT(0)").long_int, 0);
    EXPECT_EQ(h.eval("@RANDOMINT(1)").long_int, 0);
    // From seed 0 the generator's states are 1, 134775814, ...: 1 * 40000 >> 32 is 0.
    Harness fresh;
    EXPECT_EQ(fresh.eval("@RANDOMINT(40000)").long_int, 0);
    // The product needs 64 bits: 134775814 * 40000 is about 5.39e12, and its upper half is 1255.
    EXPECT_EQ(fresh.eval("@RANDOMINT(40000)").long_int,
        static_cast<std::int32_t>((134775814ull * 40000) >> 32));
    for (int i = 0; i < 200; ++i) {
        Registers& r = fresh.eval("@RANDOMINT(40000)");
        ASSERT_GE(r.floating, 0.0);
        ASSERT_LT(r.long_int, 40000);
        ASSERT_EQ(r.kind, F);
    }
    // The bound is the low 16 bits of the long form: 65537 is 1.
    EXPECT_EQ(fresh.eval("@RANDOMINT(65537)").long_int, 0);
}

TEST(ArithmeticFunctions, ChoiceKeepsTheChosenFormsAsText)
{
    Harness h;
    // A nonzero first argument picks the second, zero picks the third. The reference r also shows
    // the result of the later call.
    Registers& r = h.eval("@CHOICE$(1,2.5,7)");
    EXPECT_EQ(r.text.view(), "2.5");
    EXPECT_EQ(r.floating, 2.5);
    EXPECT_EQ(r.long_int, 0);
    EXPECT_EQ(r.kind, ValueKind::text);
    h.eval("@CHOICE$(0,2.5,7)");
    EXPECT_EQ(r.text.view(), "7");
    EXPECT_EQ(r.long_int, 7);
    EXPECT_EQ(r.floating, 7.0);
    EXPECT_EQ(r.kind, ValueKind::text);
    // Both alternatives run: the random generator advances twice.
    Harness a;
    a.eval("@CHOICE$(1,@RANDOMINT(100),@RANDOMINT(100))");
    // One draw would have left the seed at 1; the second takes it to 134775814.
    EXPECT_EQ(a.in.module<RandomState>().seed, 134775814u);
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

TEST(ArithmeticFunctions, SeedRandomTakesTheTimeOfDay)
{
    test::Harness h;
    LocalTime t;
    t.hour = 13, t.minute = 7, t.second = 42, t.hundredths = 99;
    // The clock is fixed before the statement runs, since the seed is made from the time it reads.
    h.platform.clock().set_fixed(t);
    h.statement(runtime_handler_tables().statements[188], "");
    EXPECT_TRUE(h.in.handled);
    // Seconds and hundredths fill the upper 16 bits, hour and minute the lower: 13:07:42.99 gives
    // 0x2A630D07.
    EXPECT_EQ(h.in.module<RandomState>().seed, (42u * 256 + 99) << 16 | (13u * 256 + 7));
}

} // namespace
} // namespace zorv
