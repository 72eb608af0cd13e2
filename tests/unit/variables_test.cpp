#include "control_fixture.h"

#include <gtest/gtest.h>

#include <random>

namespace zorv::test {
namespace {

TEST(Variables, DeclareAssignAndIntegerSteps)
{
    TestRun r{L(t::declare, "a%, b$,f!,l&"), L(t::assign, "a% = 70000"),
        L(t::assign, "b$ = \"ab\",\"cd\";\"ef\""), L(t::assign, "f! = 2.5"),
        L(t::assign, "l& = -123456"), L(t::declare, "m%"), L(t::assign, "m%=32767"),
        L(t::inc, " m% "), L(t::declare, "n%"), L(t::dec, "n%"), L(t::declare, "k%"),
        L(t::addint, "k%, 7"), L(t::subint, "k%,2"), L(t::addint, "k%,2.5")};
    ASSERT_EQ(r.run(), 0) << testing::PrintToString(r.boxes());
    EXPECT_EQ(r.integer("A%"), 70000 - 65536);
    EXPECT_EQ(r.text("B$"), "ab cdef");
    EXPECT_EQ(*r.in.variables.floats.find("F!"), 2.5);
    EXPECT_EQ(r.long_int("L&"), -123456);
    EXPECT_EQ(r.integer("M%"), -32768);
    EXPECT_EQ(r.integer("N%"), -1);
    EXPECT_EQ(r.integer("K%"), 5); // 2.5 has the integer form 0
}

TEST(Variables, ParametersTakeTheSlotsInOrder)
{
    // The procedure is called with 3, "x" and 4.5; "#" names use up a slot too.
    TestRun r{L(t::declare, "g%,h$"), call(4, "3,\"x\";4.5,9"), L(t::goto_, "\"ende\""),
        L(t::proc), L(t::parameters, "a%,b$,c#,d%"), L(t::assign, "g%=a%"),
        L(t::assign, "h$=b$"), L(t::end_proc), L(t::comment, "ENDE:")};
    ASSERT_EQ(r.run(), 0) << testing::PrintToString(r.boxes());
    EXPECT_EQ(r.integer("G%"), 3);
    EXPECT_EQ(r.text("H$"), "x");
    // Locals are released by ENDPROC; a "#" name creates nothing.
    EXPECT_EQ(r.in.variables.integers.count(), 1);
    EXPECT_EQ(r.in.variables.areas.count(), 0);
}

struct Failure {
    std::vector<std::string> lines;
    const char* box; // the message of the fatal box
};

TEST(Variables, ErrorsNameTheirMessage)
{
    const Failure cases[] = {
        {{L(t::declare, "a")}, "Variablenbezeichner fehlerhaft: A"},
        {{L(t::declare, "a b%")}, "Variablenbezeichner fehlerhaft: A B%"},
        {{L(t::declare, std::string(33, 'x') + "%")},
            "Variablenname zu lang: XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX%"},
        {{L(t::assign, "q%=1")}, "Variable nicht declariert: Q%"},
        {{L(t::inc, "q%")}, "Variable nicht declariert: Q%"},
        {{L(t::declare, "q&"), L(t::inc, "q&")}, "Integer-Variable erwartet!"},
        {{L(t::declare, "q&"), L(t::addint, "q&,1")}, "Integer-Variable erwartet!"},
        {{L(t::assign, "q#=1")}, "Variable nicht declariert: Q#"},
    };
    for (const auto& c : cases) {
        TestRun r{};
        for (const auto& l : c.lines)
            r.in.program.lines.emplace_back(l);
        EXPECT_EQ(r.run(), exit_runtime_error) << c.box;
        auto boxes = r.boxes();
        ASSERT_FALSE(boxes.empty()) << c.box;
        EXPECT_NE(boxes[0].find(c.box), std::string::npos) << boxes[0];
    }
}

TEST(Variables, TheTwoHundredthVariableIsTheLimit)
{
    // 199 long variables on five lines (a line holds at most 255 bytes).
    auto declare_199 = [](TestRun& r) {
        for (int line = 0; line < 5; ++line) {
            std::string names;
            for (int i = line * 40; i < std::min(199, line * 40 + 40); ++i)
                names += (names.empty() ? "v" : ",v") + std::to_string(i) + "&";
            r.in.program.lines.emplace_back(L(t::declare, names));
        }
    };
    TestRun ok{};
    declare_199(ok);
    EXPECT_EQ(ok.run(), 0);
    EXPECT_EQ(ok.in.variables.longs.count(), 199);

    TestRun full{L(t::errormode, "-1")};
    declare_199(full);
    full.in.program.lines.emplace_back(L(t::declare, "x&,y&"));
    EXPECT_EQ(full.run(), 0);
    EXPECT_EQ(full.in.error.last_number, 218);
    EXPECT_EQ(full.in.variables.longs.count(), 199);
}

TEST(Variables, TrimKeepsTheIndexBytesOfADeclaredCall)
{
    // A declaration on line 10 (index bytes 10 and 0, both below 33), called without
    // arguments at the very end of the ASSIGN and ADDINT arguments.
    std::vector<std::string> lines = {L(t::declare, "n&,k%"), L(t::assign, "n& = " + fn(10)),
        L(t::addint, "k%, " + fn(10))};
    while (lines.size() < 9)
        lines.push_back(L(t::comment));
    lines.push_back(declaration("0)41"));
    TestRun r{};
    for (const auto& l : lines)
        r.in.program.lines.emplace_back(l);
    ASSERT_EQ(r.run(), 0) << testing::PrintToString(r.boxes());
    EXPECT_EQ(r.long_int("N&"), 41);
    EXPECT_EQ(r.integer("K%"), 41);
}

} // namespace
} // namespace zorv::test

namespace zorv::test {
namespace {

// The binding cells against the plain search from the top: random declarations (with and
// without a remembered cell), releases as procedure returns do them, and whole tables put in
// place of others (a new run), with remembered lookups kept across all of it.
TEST(Variables, BindingCellsAnswerAsTheSearchFromTheTop)
{
    const char* names[] = {"A&", "B&", "C&", "LOC&", "XYZXYZXYZXYZXYZXYZXYZXYZXYZXYZX&"};
    std::mt19937 random(19);
    auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
    VariableTable<std::int32_t> table;
    VariableLookup lookups[5];
    VariableLookup declarations[5];
    std::vector<int> frames;
    for (int step = 0; step < 20000; ++step) {
        const int i = pick(5);
        const VariableName key{std::string_view(names[i])};
        switch (pick(8)) {
        case 0:
        case 1:
            if (table.count() < max_variables_per_type)
                ASSERT_TRUE(pick(2) ? table.add(key) : table.add(key, declarations[i]));
            else
                ASSERT_FALSE(table.add(key, declarations[i]));
            *table.find(names[i]) = step;
            break;
        case 2: frames.push_back(table.count()); break;
        case 3:
            if (!frames.empty()) {
                table.release_above(frames.back());
                frames.pop_back();
            }
            break;
        case 4:
            if (step % 500 == 0) { // a new run, or a copy of this table
                table = pick(2) ? VariableTable<std::int32_t>{} : VariableTable<std::int32_t>(table);
                frames.clear();
            }
            break;
        default: break;
        }
        for (int k = 0; k < 5; ++k)
            ASSERT_EQ(table.find(VariableName{std::string_view(names[k])}, lookups[k]), table.find(names[k]))
                << "step " << step << " name " << names[k];
    }
}

} // namespace
} // namespace zorv::test
