/*
 * Runs small token programs through the interpreter and checks how control flow ends: which
 * branches ran, where jumps landed, what procedures bound and which error was reported. Each test
 * lists program lines, whose position in the list, counted from 1, is the line number that calls
 * and declarations refer to. The fixture builds a TestRun, runs it to its exit code and returns
 * it, so that variables, stack depths and message boxes can be read afterwards. Variables are
 * looked up by their upper-case names.
 */
#include "control_fixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

// Every program here runs with and without the remembered scan results; both must agree.
class Control : public testing::TestWithParam<bool> {
protected:
    // The result keeps the interpreter alive for later checks. A wrong exit code is reported with
    // the message boxes, which usually name the cause.
    std::unique_ptr<TestRun> run(std::vector<std::string> lines, int expected_exit = 0)
    {
        // An initializer list cannot be made from a vector, so the run starts empty and the lines
        // are added one by one.
        auto r = std::make_unique<TestRun>(std::initializer_list<std::string>{}, GetParam());
        for (auto& l : lines)
            r->in.program.lines.emplace_back(l);
        EXPECT_EQ(r->run(), expected_exit) << testing::PrintToString(r->boxes());
        return r;
    }
    // The message of the first box of a run that ended with a fatal error.
    std::string fatal(std::vector<std::string> lines)
    {
        auto r = run(std::move(lines), exit_runtime_error);
        auto boxes = r->boxes();
        return boxes.empty() ? std::string() : boxes.back();
    }
};

INSTANTIATE_TEST_SUITE_P(Caches, Control, testing::Values(true, false),
    [](const auto& info) { return info.param ? "cached" : "plain"; });

TEST_P(Control, BranchesRunExactlyOnePart)
{
    // The first condition is false, so the search for its next part has to step over the complete
    // inner IF block, its ELSE included, and over the one-line IF, which has no ENDIF of its own.
    // It then tries the ELSEIFs in turn: z% fails, the first o% succeeds, and the second o% must
    // not be tried any more.
    auto r = run({L(t::declare, "a%,b%,c%,d%,e%,z%,o%"), L(t::assign, "o%=1"),
        L(t::if_, "z%"), L(t::inc, "a%"),
        L(t::if_, "o%"), L(t::inc, "a%"), L(t::else_), L(t::inc, "a%"), L(t::end_if),
        L(t::if_line, "o%:") + L(t::if_, "o%"), // a one-line conditional does not nest
        L(t::else_if, "z%"), L(t::inc, "b%"),
        L(t::else_if, "o%"), L(t::inc, "c%"),
        L(t::else_if, "o%"), L(t::inc, "e%"),
        L(t::else_), L(t::inc, "d%"), L(t::end_if),
        L(t::if_, "o%"), L(t::inc, "e%"), L(t::else_), L(t::inc, "d%"), L(t::end_if),
        L(t::if_not, "o%"), L(t::inc, "d%"), L(t::else_), L(t::inc, "e%"), L(t::end_if)});
    EXPECT_EQ(r->integer("A%"), 0);
    EXPECT_EQ(r->integer("B%"), 0);
    EXPECT_EQ(r->integer("C%"), 1);
    EXPECT_EQ(r->integer("D%"), 0);
    // One from the plain IF on o% and one from the ELSE of the negated IF; the second true ELSEIF
    // would have made it 3.
    EXPECT_EQ(r->integer("E%"), 2);
}

TEST_P(Control, AWarningInAnElseIfConditionNamesTheLine)
{
    auto r = run({L(t::if_, "0"), L(t::else_if, "zz%"), L(t::end_if)});
    ASSERT_EQ(r->boxes().size(), 1u);
    EXPECT_EQ(r->boxes()[0], "Variable nicht declariert: ZZ%|Zeile      2 !");
}

TEST_P(Control, LoopsNestAndLeaveTheirDepth)
{
    // The inner loop counts j% from 4 down to 0 and then sets z%, which gives four rounds in each
    // of three outer rounds. The last part is a loop that is never entered and holds another loop;
    // skipping must go to the outer WEND.
    auto r = run({L(t::declare, "i%,j%,n%,z%"), L(t::assign, "i%=3"),
        L(t::while_, "i%"), L(t::assign, "j%=4"),
        L(t::while_not, "z%"), L(t::inc, "n%"), L(t::dec, "j%"), L(t::if_not, "j%"),
        L(t::assign, "z%=1"), L(t::end_if), L(t::wend), L(t::assign, "z%=0"), L(t::dec, "i%"),
        L(t::wend), L(t::while_, "0"), L(t::while_, "1"), L(t::wend), L(t::inc, "n%"),
        L(t::wend)});
    // 3 times 4. Had the skip stopped at the inner WEND, the increment behind it would have made
    // it 13.
    EXPECT_EQ(r->integer("N%"), 12);
    EXPECT_EQ(r->in.control.while_depth, 0);
}

TEST_P(Control, LabelsAreFoundFromTheTopWithoutRegardToCase)
{
    auto r = run({L(t::declare, "a%,s$"), L(t::assign, "s$=\"Weiter\""), L(t::goto_, "s$"),
        L(t::inc, "a%"), L(t::comment, "weiter:x"), L(t::gosub, "\"unter\""), L(t::inc, "a%"),
        L(t::goto_, "\"ende\""), L(t::comment, "WEITER:"), L(t::comment, "Unter:"),
        L(t::addint, "a%,10"), L(t::return_, " "), L(t::comment, "ende:")});
    EXPECT_EQ(r->integer("A%"), 11);
    EXPECT_EQ(r->in.control.depth, 0);
}

TEST_P(Control, ProceduresBindArgumentsAndReleaseLocals)
{
    auto r = run({L(t::declare, "a%,r%,s$"), L(t::assign, "a%=5"),
        call(7, "1,2,3,4,5,6,7,8,zz%,zz%"), L(t::assign, "r%=@%0)"), L(t::assign, "s$=@$8)"),
        L(t::goto_, "\"ende\""),
        L(t::proc), L(t::declare, "a%,b%"), L(t::assign, "a%=@%3)"), L(t::return_, "a%"),
        L(t::end_proc), L(t::comment, "ende:")});
    EXPECT_TRUE(r->boxes().empty()); // arguments after the eighth are not evaluated
    EXPECT_EQ(r->integer("A%"), 5);
    EXPECT_EQ(r->integer("R%"), 3);
    EXPECT_EQ(r->text("S$"), "8");
    // Only the outer a% and r% are left; the procedure's a% and b% are gone.
    EXPECT_EQ(r->in.variables.integers.count(), 2);
}

TEST_P(Control, ArgumentsSeeTheSlotsOfBeforeTheCall)
{
    // Slot 1 holds 7 from the first call; the second call's arguments read it and call a
    // declared function that binds slot 1 itself, and still see 7.
    auto r = run({L(t::declare, "a%,b%,c%"), call(8, "7"), call(8, fn(12) + "100),@%1)"),
        L(t::goto_, "\"ende\""), L(t::comment), L(t::comment), L(t::comment),
        L(t::proc), L(t::assign, "a%=@%1)"), L(t::assign, "b%=@%2)"), L(t::end_proc),
        declaration("1)@%1)"), L(t::comment, "ende:")});
    EXPECT_EQ(r->integer("A%"), 100);
    EXPECT_EQ(r->integer("B%"), 7);
}

TEST_P(Control, ReturnFromInsideALoopLeavesNoLoopEntry)
{
    // Each call leaves the subroutine from inside its endless loop. If that loop's entry stayed
    // behind, the outer WEND would go back to the wrong WHILE and n% would not count down to 0.
    auto r = run({L(t::declare, "n%"), L(t::assign, "n%=3"), L(t::while_, "n%"),
        L(t::gosub, "\"sub\""), L(t::dec, "n%"), L(t::wend), L(t::goto_, "\"ende\""),
        L(t::comment, "sub:"), L(t::while_, "1"), L(t::return_), L(t::wend),
        L(t::comment, "ende:")});
    EXPECT_EQ(r->integer("N%"), 0);
    EXPECT_EQ(r->in.control.while_depth, 0);
}

TEST_P(Control, ReportsEveryStructureError)
{
    struct Case {
        std::vector<std::string> lines;
        const char* box;
    };
    std::string wend11;
    // Eleven open loops are one more than the stack takes.
    std::vector<std::string> whiles(11, L(t::while_, "1"));
    // The subroutine calls itself and never returns, so the stack fills up.
    std::vector<std::string> gosubs = {L(t::comment, "x:"), L(t::gosub, "\"x\"")};
    std::vector<std::string> calls = {L(t::proc), call(1)};
    const Case cases[] = {
        {{L(t::if_, "0")}, "ENDIF bzw. ELSE nicht gefunden!"},
        {{L(t::if_not, "1"), L(t::end_proc)}, "ENDIF nicht gefunden!"},
        {{L(t::else_)}, "ENDIF nicht gefunden!"},
        {whiles, "Zu tiefe WHILE-Verschachtelung!"},
        {{L(t::while_, "0"), L(t::while_, "1"), L(t::wend)}, "ENDWHILE bzw. WEND nicht gefunden!"},
        {{L(t::wend)}, "WHILE fehlt!"},
        {{L(t::return_, "1")}, "GOSUB/PROC fehlt!"},
        {{L(t::end_proc)}, "PROC fehlt!"},
        {{L(t::goto_, "\"nirgends\"")}, "Label nicht gefunden: NIRGENDS:"},
        {gosubs, "Zu tiefe GOSUB/PROC-Verschachtelung!"},
        {calls, "ENDPROC nicht gefunden!"},
        {{L(t::proc), call(1), L(t::end_proc), call(1)}, "Zu tiefe GOSUB/PROC-Verschachtelung!"},
        {{L(t::comment), call(1)}, "Befehl unbekannt: 50"},
        {{call(99)}, "Befehl unbekannt: 50"},
    };
    for (const auto& c : cases) {
        std::string box = fatal(c.lines);
        // Only the caption is compared; the part after the bar holds the box's text.
        EXPECT_EQ(box.substr(0, box.find('|')), c.box);
    }
}

TEST_P(Control, ErrorModeMinusOneContinuesSafely)
{
    // Each structure error with a stack at its limit or empty: the program goes on and ends.
    std::vector<std::string> lines = {L(t::errormode, "-1")};
    for (int i = 0; i < 12; ++i)
        lines.push_back(L(t::while_, "1"));
    for (int i = 0; i < 14; ++i)
        lines.push_back(L(t::wend)); // jumps back: bounded by the statement limit below
    // Built by hand because run() starts the program at once, before a statement limit could be
    // set, and also insists on an exit code.
    auto r = std::make_unique<TestRun>(std::initializer_list<std::string>{}, GetParam());
    for (auto& l : lines)
        r->in.program.lines.emplace_back(l);
    r->in.statement_limit = 2000;
    r->run();
    EXPECT_LE(r->in.control.while_depth, max_nesting);

    // WEND, RETURN and ENDPROC first meet empty stacks. Then the subroutine calls itself as long
    // as n% - 12 is not 0, which bounds the recursion even if a refused GOSUB should go on
    // jumping.
    auto s = run({L(t::errormode, "-1"), L(t::wend), L(t::return_), L(t::end_proc),
        L(t::comment, "x:"), L(t::declare, "n%"), L(t::inc, "n%"), L(t::if_line, "@\x81n%,-12):")
            + L(t::gosub, "\"x\""), L(t::comment)});
    // No RETURN follows the calls, so the stack stays full, but not beyond its limit.
    EXPECT_EQ(s->in.control.depth, max_nesting);
    EXPECT_EQ(s->in.error.last_number, 114);
}

} // namespace
} // namespace zorv::test
