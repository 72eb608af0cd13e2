/*
 * Runs the statements that dimension and fill the four kinds of array, then reads elements back
 * through function calls. Arrays live in the interpreter's ArrayState, so the statements of a test
 * build on each other: an array must be dimensioned before its elements are used, and a second
 * attempt reports an error.
 */
#include "arith_harness.h"

#include "values/arrays.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::Harness;

TEST(Arrays, DimensionOnceWithinTheLimit)
{
    Harness h;
    // The order matters, as all cases share one interpreter. The three refused bounds leave the
    // integer array undimensioned, so 16382 still succeeds, and only then does 3 report 116.
    struct Case {
        Handler handler;
        const char* args;
        int message;
    } cases[] = {
        {st_dim_integer, "16383", 231},
        {st_dim_integer, "70000", 231}, // not 4465 elements
        {st_dim_integer, "-1", 231},
        {st_dim_integer, "16382", 0},
        {st_dim_integer, "3", 116},
        {st_dim_long, "0", 0},
        {st_dim_long, "0", 117},
        {st_dim_float, "2", 0},
        {st_dim_float, "2", 119},
        {st_dim_text, "2", 0},
        {st_dim_text, "2", 118},
    };
    for (const auto& c : cases) {
        h.statement(c.handler, c.args);
        EXPECT_EQ(h.last_error(), c.message) << c.args;
        EXPECT_TRUE(h.in.handled) << c.args;
    }
    const ArrayState& a = h.in.module<ArrayState>();
    EXPECT_EQ(a.integers.bound, 16382);
    // The bound is itself a valid index, so elements 0 to 16382 make 16383.
    EXPECT_EQ(a.integers.elements.size(), 16383u);
    EXPECT_EQ(a.longs.bound, 0);
}

TEST(Arrays, ElementsWriteAndReadBack)
{
    Harness h;
    h.statement(st_dim_integer, "10");
    h.statement(st_dim_long, "10");
    h.statement(st_dim_float, "10");
    h.statement(st_dim_text, "10");
    h.statement(st_array_integer, "3=-5");
    h.statement(st_array_long, "10=70000");
    h.statement(st_array_float, "0=2.5");
    h.statement(st_array_text, "4=\"abc\"");
    EXPECT_EQ(h.eval("@INTELEMENT(3)").long_int, -5);
    EXPECT_EQ(h.in.reg.kind, ValueKind::integer);
    EXPECT_EQ(h.in.reg.text.view(), "10"); // the bound, as the check left it
    // Index 10 equals the bound and is allowed; 70000 shows that the value is not cut to 16 bits.
    EXPECT_EQ(h.eval("@LONGELEMENT(10)").long_int, 70000);
    EXPECT_EQ(h.in.reg.kind, ValueKind::long_int);
    Registers& f = h.eval("@FLOATELEMENT(0)");
    EXPECT_EQ(f.floating, 2.5);
    EXPECT_EQ(f.kind, ValueKind::floating);
    h.eval("@FLOATELEMENT(7)");
    EXPECT_EQ(f.long_int, 7); // the long and integer forms keep the index
    EXPECT_EQ(f.integer, 7);
    EXPECT_EQ(h.eval("@TEXTELEMENT$(4)").text.view(), "abc");
    EXPECT_EQ(h.eval("@TEXTELEMENT$(5)").text.view(), "");
    EXPECT_EQ(h.last_error(), 0);
}

TEST(Arrays, IndexesOutsideTheBoundReport207)
{
    Harness h;
    h.statement(st_array_integer, "5=1");
    EXPECT_EQ(h.last_error(), 207); // before DIM%
    h.eval("@INTELEMENT(5)");
    EXPECT_EQ(h.last_error(), 207);
    // An array not yet dimensioned has the bound -1, so even index 0 lies outside it.
    EXPECT_EQ(h.in.reg.text.view(), "-1");
    h.statement(st_dim_integer, "10");
    for (const char* args : {"11=1", "-1=1", "65541=1"}) { // 65541 is not element 5
        h.statement(st_array_integer, args);
        EXPECT_EQ(h.last_error(), 207) << args;
        EXPECT_TRUE(h.in.args.empty()) << args; // the value was still scanned
    }
    // Still 0: neither the assignment before the dimensioning nor 65541, whose low 16 bits are 5,
    // reached this element.
    EXPECT_EQ(h.eval("@INTELEMENT(5)").long_int, 0);
    h.eval("@INTELEMENT(-1)");
    EXPECT_EQ(h.last_error(), 207);
    EXPECT_EQ(h.in.reg.text.view(), "10");
    h.eval("@INTELEMENT(65539)");
    EXPECT_EQ(h.last_error(), 207);
}

} // namespace
} // namespace zorv
