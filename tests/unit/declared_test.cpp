#include "control_fixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Line 1 assigns r& from the expression; declarations follow from line 3 on.
std::unique_ptr<TestRun> evaluate(const std::string& expression, std::vector<std::string> decls,
    int expected_exit = 0)
{
    auto r = std::make_unique<TestRun>(std::initializer_list<std::string>{L(t::declare, "r&"),
        L(t::assign, "r&=" + expression)});
    for (auto& d : decls)
        r->in.program.lines.emplace_back(d);
    EXPECT_EQ(r->run(), expected_exit) << testing::PrintToString(r->boxes());
    return r;
}

TEST(Declared, ExpressionBodiesGetTheirArgumentsInTheSlots)
{
    // f(a, b) = a + b on line 3; g() = 5 on line 4.
    const std::vector<std::string> decls = {declaration("2)@\x81@%1),@%2))"), declaration("0)5")};
    auto r = evaluate(fn(3) + "3,4)", decls);
    EXPECT_EQ(r->long_int("R&"), 7);
    EXPECT_EQ(r->in.control.slots[1].integer, 3);
    EXPECT_EQ(r->in.control.slots[2].integer, 4);

    EXPECT_EQ(evaluate("@\x81" + fn(4) + "," + fn(3) + fn(4) + ",1))", decls)->long_int("R&"), 11);
}

TEST(Declared, NestedCallsInArgumentsKeepTheOuterSlots)
{
    // f(a, b) = b; its second argument reads slot 1 after the first argument called g(x) = x,
    // which bound slot 1 to 9: the argument sees the slot of before the call (0).
    const std::vector<std::string> decls = {declaration("2)@%2)"), declaration("1)@%1)")};
    auto r = evaluate(fn(3) + fn(4) + "9),@%1))", decls);
    EXPECT_EQ(r->long_int("R&"), 0);
    EXPECT_EQ(r->in.control.slots[1].integer, 9);
}

TEST(Declared, ReportsBadCallsAndDeclarations)
{
    struct Case {
        std::string expression;
        std::string declaration;
        const char* box;
    } cases[] = {
        {fn(2), declaration("0)1"), "Funktion unbekannt: "},
        {fn(77), declaration("0)1"), "Funktion unbekannt: "},
        {fn(3) + "1)", declaration("9)1"), "Parameterzahl mu\xC3\x9F zwischen 0 und 8 liegen!"},
        {fn(3), declaration("0)*\"NOPE.DLL\",\"MessageBeep\",\"\",\"\""),
            "Fehler beim Laden der DLL: NOPE.DLL"},
        // A function that calls itself ends with the nesting message, not a crash.
        {fn(3), declaration("0)" + fn(3)), "Zu tiefe GOSUB/PROC-Verschachtelung!"},
    };
    for (const auto& c : cases) {
        auto r = evaluate(c.expression, {c.declaration}, exit_runtime_error);
        auto boxes = r->boxes();
        ASSERT_FALSE(boxes.empty()) << c.box;
        EXPECT_EQ(boxes.back().substr(0, boxes.back().find('|')), c.box);
    }
}

} // namespace
} // namespace zorv::test
