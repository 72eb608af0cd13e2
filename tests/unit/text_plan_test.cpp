// Text assignments and string calls run from their decoded lines: each program runs with the
// speed paths and without them, and the registers after its last statement (value kind,
// numbers, text, separators, the argument text left), every variable, the console and the
// log must come out the same.

#include "core/decoded_lines.h"
#include "listing/listing.h"
#include "support/test_interpreter.h"
#include "ui/console.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace zorv {
namespace {

template <typename Table, typename Show> void dump(std::string& out, Table& table, Show show)
{
    for (int i = 1; i <= table.count(); ++i)
        out += std::string(table.at(i).name.view()) + "=" + show(table.at(i).value) + " ";
}

std::string outcome(const std::string& listing, bool caches)
{
    auto program = listing::assemble(listing);
    if (!program)
        return "no listing";
    test::TestInterpreter t;
    t.in.use_caches = caches;
    std::string out = "exit " + std::to_string(t.run(*program)) + " | ";
    form_decoded_windows(t.in);
    const Registers& g = t.in.reg;
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %.17g '%c' %d %d", static_cast<int>(g.kind), g.integer,
        g.long_int, g.floating, g.last_separator, g.end_of_list, t.in.function_handled);
    out += "[" + g.text.str() + "] " + numbers + " rest [" + t.in.args.str() + "] | ";
    VariableStore& v = t.in.variables;
    auto num = [](auto x) { return std::to_string(x); };
    dump(out, v.integers, num);
    dump(out, v.longs, num);
    dump(out, v.floats, num);
    dump(out, v.texts, [](const Text& x) { return "[" + x.str() + "]"; });
    for (const std::string& row : console_rows(t.in))
        out += " | " + row;
    for (const std::string& line : t.log())
        out += " | " + line;
    return out;
}

// The variables the cases read, then the case's lines, each run twice (the second run reads
// the remembered record) and once more at the end, so that the registers are the line's.
std::string program(const std::string& lines, const std::string& error_mode = "-1")
{
    return "DECLARE t$,a$,b$,w$,n$,i%,l&,x!,k&\n"
           "ERRORMODE " + error_mode + "\n"
           "ASSIGN t$=\"abc123\"\nASSIGN n$=\"  42.5e1 \"\nASSIGN i%=3\nASSIGN l&=-70000\nASSIGN x!=2.5\n"
           "ASSIGN w$=\"" + std::string(200, 'w') + "\"\n"
           "DECIMALS 3\nNUMWIDTH 6\n" +
        lines + "\n" + lines + "\n" + lines + "\n";
}

TEST(TextPlans, DecodedTextAssignmentsLeaveWhatTheTextPathLeaves)
{
    const char* cases[] = {
        // The loop body of the string benchmark.
        "ASSIGN t$=@JOIN$(\"abc\",@NUMTEXT$(l&))\nASSIGN a$=@PART$(t$,1,5)\nASSIGN b$=@PART$(t$,3,4)\n"
        "ASSIGN k&=@PLUS(k&,@PLUS(@LENGTH(a$),@LENGTH(b$)))",
        // Lists: "," adds a blank, ";" nothing, a "," at the end a blank; numbers as their text.
        "ASSIGN a$=t$,i%;x!,\"q\";l&",
        "ASSIGN a$=\"x\",",
        "ASSIGN a$=i%",
        "ASSIGN a$=\"lit\"", // a text literal keeps the numbers of the registers before
        "ASSIGN a$=@PART$(t$,2,3),@JOIN$(\"a,b\",\")\");n$",
        // The 255-byte limit: joins and lists cut there, the blank after "," too.
        "ASSIGN a$=@JOIN$(w$,w$)\nASSIGN b$=@JOIN$(a$,\"tail\")",
        "ASSIGN a$=w$,w$\nASSIGN b$=w$;@PART$(w$,1,54),\nASSIGN a$=@JOIN$(a$,a$)",
        "ASSIGN a$=@PART$(w$,1,255)\nASSIGN b$=@PART$(w$,200,9)\nASSIGN b$=@PART$(w$,201,1)",
        // The target among its own arguments.
        "ASSIGN t$=@JOIN$(t$,@PART$(t$,2,2))",
        "ASSIGN t$=t$,t$",
        // Numbers turned to text and back.
        "ASSIGN a$=@NUMTEXT$(x!)\nASSIGN b$=@NUMTEXT$(@NUMBER(n$))\nASSIGN x!=@NUMBER(@JOIN$(\"1\",\".25\"))",
        "ASSIGN a$=@NUMTEXT$(t$)\nASSIGN i%=@NUMBER(\"$7FFF\")\nASSIGN l&=@NUMBER(a$)",
        "ASSIGN a$=@NUMTEXT$(@PLUS(x!,0.125))\nASSIGN b$=@JOIN$(i%,@PLUS(l&,1))",
        // Comparisons, searches, cases, trims, codes.
        "ASSIGN i%=@TEXTSAME(t$,\"abc123\")\nASSIGN l&=@TEXTLESS(a$,t$)\nASSIGN x!=@TEXTGREATER(\"b\",t$)",
        "ASSIGN i%=@TEXTDIFFERS(@UPPER$(t$),\"ABC123\")\nASSIGN a$=@LOWER$(\"ÄBC\")\nASSIGN b$=@TRIM$(n$)",
        "ASSIGN i%=@FIND(\"12\",t$)\nASSIGN l&=@FIND(\"\",t$)\nASSIGN x!=@CODE(t$)\nASSIGN k&=@CODE(\"\")",
        "ASSIGN a$=@CHAR$(@PLUS(65,i%))\nASSIGN b$=@JOIN$(@CHAR$(256),@CHAR$(-1))",
        // Cutting, inserting, fields.
        "ASSIGN a$=@CUT$(t$,2,3)\nASSIGN b$=@CUT$(w$,199,9)\nASSIGN n$=@CUT$(t$,7,1)",
        "ASSIGN a$=@INSERT$(\"xy\",t$,3)\nASSIGN b$=@INSERT$(w$,w$,9)\nASSIGN n$=@INSERT$(t$,\"\",99)",
        "ASSIGN a$=@FIELD$(\"a;bb;;c\",2,\";\")\nASSIGN b$=@FIELD$(\"a;bb\",5,\";\")\nASSIGN n$=@FIELD$(t$,1,\"\")",
        "ASSIGN a$=@CUT$(t$,0,1)\nASSIGN b$=@INSERT$(t$,t$,0)\nASSIGN n$=@FIELD$(t$,0,\";\")",
        // Provoked messages: the text path reports them, in error mode -1 it goes on.
        "ASSIGN a$=@PART$(t$,0,2)",
        "ASSIGN a$=@PART$(t$,@MINUS(i%,3),2)",
        "ASSIGN a$=@JOIN$(nope$,t$)",
        "ASSIGN nope$=@JOIN$(t$,t$)",
        "ASSIGN i%=@LENGTH(nope$)",
        "ASSIGN a$=@NUMTEXT$(@DIVIDE(1,0))",
        "ASSIGN a$=@JOIN$(t$,abc)",
        // Something after the call, and a parameter slot (not planned).
        "ASSIGN l&=@LENGTH(t$)x",
        "ASSIGN a$=@JOIN$(t$,@$(1))",
    };
    for (const char* lines : cases) {
        SCOPED_TRACE(lines);
        const std::string fast = outcome(program(lines), true);
        EXPECT_EQ(fast, outcome(program(lines), false));
        EXPECT_EQ(fast.find("no listing"), std::string::npos);
    }
    // What the runs compute.
    EXPECT_NE(outcome(program(cases[0]), true).find("K&=27 "), std::string::npos);
    EXPECT_NE(outcome(program(cases[1]), true).find("A$=[abc123      3 2.500 q-70000]"), std::string::npos);
    const std::string limits = outcome(program(cases[6]), true);
    EXPECT_NE(limits.find("A$=[" + std::string(255, 'w') + "]"), std::string::npos);
    EXPECT_NE(limits.find("B$=[" + std::string(255, 'w') + "]"), std::string::npos);
}

TEST(TextPlans, AMessageInErrorModeOneEndsTheProgramAsTheTextPathDoes)
{
    const std::string fast = outcome(program("ASSIGN a$=@PART$(t$,0,2)", "1"), true);
    EXPECT_EQ(fast, outcome(program("ASSIGN a$=@PART$(t$,0,2)", "1"), false));
    EXPECT_EQ(fast.find("exit 0"), std::string::npos) << fast;
}

} // namespace
} // namespace zorv
