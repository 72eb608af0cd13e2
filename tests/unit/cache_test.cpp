// The scan cache and the remembered variable lookups: each program runs with and without
// them, and everything a program can observe (exit code, message boxes in order, every
// variable) must come out the same.

#include "control_fixture.h"

#include <gtest/gtest.h>

namespace zorv::test {
namespace {

constexpr char label = char(254);

struct Outcome {
    int exit_code = 0;
    std::vector<std::string> boxes;
    std::string variables; // every variable, in number order
};

template <typename Table, typename Show> void dump(std::string& out, Table& table, Show show)
{
    for (int i = 1; i <= table.count(); ++i)
        out += std::string(table.at(i).name.view()) + "=" + show(table.at(i).value) + " ";
}

Outcome run(const std::vector<std::string>& lines, bool caches)
{
    TestRun r({}, caches);
    for (const auto& l : lines)
        r.in.program.lines.emplace_back(l);
    r.answers({"ok", "ok", "ok", "ok", "ok", "ok"});
    Outcome o;
    o.exit_code = r.run();
    o.boxes = r.boxes();
    VariableStore& v = r.in.variables;
    auto num = [](auto x) { return std::to_string(x); };
    dump(o.variables, v.integers, num);
    dump(o.variables, v.longs, num);
    dump(o.variables, v.floats, num);
    dump(o.variables, v.texts, [](const Text& t) { return t.str(); });
    return o;
}

struct Program {
    const char* what;
    std::vector<std::string> lines;
    const char* variables; // expected, as dumped
};

TEST(ScanCache, CachedAndPlainRunsAgree)
{
    const Program programs[] = {
        {"a local hides the global at the same line, and is gone after the return",
            {L(t::declare, "x&,r&"), L(t::assign, "x&=5"), L(t::goto_, "\"main\""),
                L(t::proc, "readx"), L(t::assign, "r&=@\x81r&,x&)"), L(t::end_proc),
                L(t::proc, "shadow"), L(t::declare, "x&"), L(t::assign, "x&=100"), call(4),
                L(t::end_proc), L(label, "main:"), call(4), call(7), call(4)},
            "X&=5 R&=110 "},
        {"a name released and declared again is found again; the one before is not seen",
            {L(t::declare, "n%"), L(t::assign, "n%=3"), L(t::while_, "n%"), L(t::gosub, "\"sub\""),
                L(t::dec, "n%"), L(t::wend), L(t::goto_, "\"ende\""), L(label, "sub:"),
                L(t::declare, "t$,k%"), L(t::assign, "t$=t$,n%"), L(t::assign, "k%=@\x81k%,n%)"),
                L(t::declare, "g$"), L(t::assign, "g$=t$"), L(t::return_), L(label, "ende:"),
                L(t::declare, "t$"), L(t::assign, "t$=\"end\";n%")},
            "N%=0 T$=end0 "},
        {"an undeclared name warns at every scan until it is declared",
            {L(t::declare, "i%,s&"), L(t::assign, "i%=3"), L(t::while_, "i%"),
                L(t::if_, "@\x8ai%,1)"), L(t::declare, "late&"), L(t::assign, "late&=40"),
                L(t::end_if), L(t::assign, "s&=@\x81s&,late&)"), L(t::dec, "i%"), L(t::wend)},
            "I%=0 S&=40 LATE&=40 "},
        {"literals, numbers and texts in lists and at several separators of one line",
            {L(t::declare, "a$,b!,c&,d%"), L(t::assign, "b!=2.75"), L(t::assign, "c&=@\x81" "b!,-7)"),
                L(t::assign, "d%=@\x81\"12\",c&)"), L(t::assign, "a$=\"x\\ty\",c&;b!,\"\",d%"),
                L(t::assign, "d%=@\x81" "abc,1)")},
            "D%=1 C&=-5 B!=2.750000 A$=x\ty -52.750000  -10 "},
        {"each statement reads its own line, also after one whose value became a copied text",
            {L(t::declare, "k%,s%"), L(t::assign, "s%=3"), L(t::while_, "s%"),
                L(t::assign, " k% = @\x81k%,s%) "), L(t::dec, "s%"), L(t::wend),
                L(t::assign, "k%=@\x81k%,k%)")},
            "K%=12 S%=0 "},
    };
    for (const auto& p : programs) {
        SCOPED_TRACE(p.what);
        Outcome cached = run(p.lines, true);
        Outcome plain = run(p.lines, false);
        EXPECT_EQ(cached.exit_code, 0) << testing::PrintToString(cached.boxes);
        EXPECT_EQ(cached.exit_code, plain.exit_code);
        EXPECT_EQ(cached.boxes, plain.boxes);
        EXPECT_EQ(cached.variables, plain.variables);
        EXPECT_EQ(cached.variables, p.variables);
    }
}

TEST(ScanCache, WarningsOfCachedScansKeepTheirOrderAndDetails)
{
    // Each scan of the loop warns again, with the upper-cased name or text.
    const std::vector<std::string> lines = {L(t::declare, "i%"), L(t::assign, "i%=2"),
        L(t::while_, "i%"), L(t::evaluate, "@\x81zz&,q1)"), L(t::dec, "i%"), L(t::wend)};
    Outcome cached = run(lines, true);
    EXPECT_EQ(cached.boxes, run(lines, false).boxes);
    ASSERT_EQ(cached.boxes.size(), 4u);
    EXPECT_NE(cached.boxes[0].find("ZZ&"), std::string::npos) << cached.boxes[0];
    EXPECT_NE(cached.boxes[1].find("Q1"), std::string::npos) << cached.boxes[1];
}

// The variables the outcome tests read, and the settings their text forms depend on.
void add_test_variables(Interpreter& in, int error_mode)
{
    VariableStore& v = in.variables;
    auto add_long = [&](std::string_view name, std::int32_t value) {
        v.longs.add(name);
        v.longs.at(v.longs.count()).value = value;
    };
    add_long("S&", 7);
    add_long("BIG&", 2000000000);
    add_long("Z&", 0);
    v.integers.add("K%");
    v.integers.at(1).value = -3;
    v.floats.add("X!");
    v.floats.at(1).value = 2.5;
    v.floats.add("HUGE!");
    v.floats.at(2).value = 1e300;
    v.texts.add("T$");
    v.texts.at(1).value = Text("12");
    for (std::size_t i = 1; i < in.control.slots.size(); ++i) {
        Value& slot = in.control.slots[i];
        slot.text = Text("s" + std::to_string(i));
        slot.integer = static_cast<std::int16_t>(10 * i);
        slot.long_int = static_cast<std::int32_t>(100 * i);
        slot.floating = static_cast<double>(i) + 0.5;
    }
    in.error.mode = static_cast<std::int16_t>(error_mode);
    in.width = 4;
    in.decimals = 2;
}

// The registers and the rest of the argument text.
std::string registers_outcome(const Interpreter& in)
{
    const Registers& g = in.reg;
    char numbers[96];
    std::snprintf(numbers, sizeof numbers, "%d %d %d %.17g '%c' %d", static_cast<int>(g.kind), g.integer,
        g.long_int, g.floating, g.last_separator, g.end_of_list);
    return "[" + g.text.str() + "] " + numbers + " rest [" + in.args.str() + "] error " +
        std::to_string(in.error.last_number) + " | ";
}

// What one argument scan leaves behind, everything a later statement can read.
std::string scan_outcome(std::string_view argument, char separator, int kind, int error_mode, bool caches)
{
    TestRun r({}, caches);
    r.in.program.lines = {Text(), Text(std::string("\x01") + std::string(argument))};
    add_test_variables(r.in, error_mode);
    std::string out;
    for (int pass = 0; pass < 2; ++pass) { // the second pass runs what the first remembered
        r.in.line_index = 1;
        r.in.args.show_line(r.in.program, 1, 1);
        r.in.reg = Registers{};
        r.in.reg.long_int = 99; // what a text argument leaves standing
        r.in.reg.floating = 9.5;
        try {
            ScanArgument(r.in, separator, kind);
        } catch (const ProgramExit& end) {
            out += "exit " + std::to_string(end.code) + " ";
        }
        out += registers_outcome(r.in);
    }
    for (const auto& box : r.boxes())
        out += box + " / ";
    return out;
}

// What one statement (line 1, run by its handler three times) leaves behind: registers,
// flags, the line reached and every variable.
std::string statement_outcome(const std::string& line, int error_mode, bool caches)
{
    TestRun r({}, caches);
    r.in.program.lines = {Text(), Text(line), Text(std::string(1, t::wend))};
    add_test_variables(r.in, error_mode);
    std::string out;
    for (int pass = 0; pass < 3; ++pass) {
        r.in.line_index = 1;
        r.in.token = static_cast<std::uint8_t>(line.front());
        r.in.args.show_line(r.in.program, 1, 1);
        r.in.reg = Registers{};
        r.in.reg.long_int = 99;
        r.in.reg.floating = 9.5;
        r.in.handled = false;
        r.in.function_handled = false;
        try {
            dispatch_statement(r.in);
        } catch (const ProgramExit& end) {
            out += "exit " + std::to_string(end.code) + " ";
        }
        out += registers_outcome(r.in) + "line " + std::to_string(r.in.line_index) + " handled " +
            std::to_string(r.in.handled) + std::to_string(r.in.function_handled) + " while " +
            std::to_string(r.in.control.while_depth) + " | ";
        VariableStore& v = r.in.variables;
        auto num = [](auto x) { return std::to_string(x); };
        dump(out, v.integers, num);
        dump(out, v.longs, num);
        dump(out, v.floats, num);
        dump(out, v.texts, [](const Text& t) { return t.str(); });
    }
    for (const auto& box : r.boxes())
        out += box + " / ";
    return out;
}

TEST(ScanCache, RememberedCallsLeaveWhatTheScansLeave)
{
    struct Case {
        const char* argument;
        char separator;
        int kind;
        int error_mode;
    };
    const Case cases[] = {
        {"@\x81s&,1)", ' ', 0, 1},                        // PLUS: text register from the last argument
        {"@\x81s&,k%) ,rest", 'p', 0, 1},                 // separator after the call, list goes on
        {"@\x81s&,x!)", 'p', 0, 1},                       // end of the list at the close
        {"@\x8bs&,7);x", 'p', 0, 1},                      // NUMGREATER: integer kind, float side 0/1
        {"@\x81x!,@\x83@\xa5s&),0.5)):tail", ':', 0, 1},  // nested calls, own separator
        {"@\x83" "big&,big&)", ' ', 0, 1},                   // long side wraps
        {"@\x81huge!,huge!)", ' ', 0, -1},                // beyond the real format: message 200
        {"@\x81huge!,1)", ' ', 0, 1},
        {"@\x84s&,z&)", ' ', 0, -1},                      // division by zero
        {"@\x86s&,0)", ' ', 0, -1},
        {"@\x81\"12\",s&)", ' ', 0, 1},                   // text literal: numbers of the register before
        {"@\x81t$,1)", ' ', 0, 1},                        // text variable
        {"@\x81s&,\"x\")", ' ', 0, 1},
        {"@\x81zz&,1)", ' ', 0, -1},                      // undeclared
        {"@\x81s&,abc)", ' ', 0, -1},                     // no number
        {"@\x81s&", ' ', 0, -1},                          // second argument missing
        {"@\x81s&,1", ' ', 0, 1},                         // no closing parenthesis
        {"@\x81s&,1)", ' ', 1, -1},                       // a number where a text is expected
        {"@\xa2@\x8cs&,@\xa3k%)))", ' ', 0, 1},           // NOT of NUMLESS of ABSOLUTE
        {"@\xa9k%)", ' ', 0, -1},                         // ROOT of a negative number
        {"@\x81@&1),@&2))", ' ', 0, 1},                   // parameter slots as operands
        {"@\x81s&,@$3)),x", 'p', 0, 1},                   // a slot last: its text stays
        {"@\x86" "big&,@%3))", ' ', 0, 1},                 // REMAINDER by the slot's own integer
        {"@\x86s&,@!0))", ' ', 0, -1},                    // slot 0 holds 0: division by zero
        {"@&2)", ' ', 0, 1},                               // a slot alone keeps its value kind
        {"@\x81@&9),1)", ' ', 0, -1},                     // no such slot
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.argument);
        const std::string cached = scan_outcome(c.argument, c.separator, c.kind, c.error_mode, true);
        EXPECT_EQ(cached, scan_outcome(c.argument, c.separator, c.kind, c.error_mode, false));
    }
    // Spot checks that the runs compute what they should.
    EXPECT_NE(scan_outcome("@\x81" "1,s&)", ' ', 0, 1, true).find("[   7] 4 8 8 8 ' ' 0 rest []"),
        std::string::npos);
    EXPECT_NE(scan_outcome("@\x8a" "7,s&);x", 'p', 0, 1, true).find("[   7] 2 1 1 1 ';' 0 rest [x]"),
        std::string::npos);
}

TEST(ScanCache, PlannedStatementsLeaveWhatThePlainPathLeaves)
{
    struct Case {
        std::string line;
        int error_mode;
    };
    const Case cases[] = {
        {L(t::assign, "s&=@\x81s&,1)"), 1},                 // the counter of a loop
        {L(t::assign, " k% = @\x82k%,s&) "), 1},            // blanks around the name and value
        {L(t::assign, "x!=@\x83x!,@\x81s&,0.5))"), 1},       // nested, float target
        {L(t::assign, "k%=@\x81" "big&,1)"), 1},             // integer target takes the low 16 bits
        {L(t::assign, "s&=@\x8bs&,k%)"), 1},                 // comparison: integer kind
        {L(t::assign, "zz&=@\x81s&,1)"), -1},                // undeclared target
        {L(t::assign, "s&=@\x81zz&,1)"), -1},                // undeclared operand
        {L(t::assign, "s&=@\x81huge!,huge!)"), -1},          // beyond the real format
        {L(t::assign, "s&=@\x86s&,z&)"), -1},                // division by zero
        {L(t::assign, "s&=@\x81s&,1) junk"), -1},            // text after the call
        {L(t::assign, "t$=@\x81s&,1)"), 1},                  // text target: not planned
        {L(t::assign, "s&=@\x81t$,1)"), 1},                  // text operand
        {L(t::assign, "s&=@&2)"), 1},                      // a parameter slot's registers
        {L(t::assign, "k%= @$0)"), 1},
        {L(t::assign, "x!=@!8)"), 1},
        {L(t::assign, "s&=@&9)"), -1},                     // no such slot
        {L(t::parameters, "a&, b% ,c$,d!"), 1},                // one of each type, from slots 1..4
        {L(t::parameters, "a&,b&,c&,d&,e&,f&,g&,h&,i&"), 1},  // no slot above 7
        {L(t::parameters, "m#,a&"), 1},                       // a memory area takes no slot
        {L(t::parameters, "a&,,b&"), -1},                     // an empty name
        {L(t::parameters, "a&,b"), -1},                       // no type character
        {L(t::parameters, "a b&"), -1},
        {L(t::parameters, std::string(40, 'L') + "&"), -1},   // too long
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string cached = statement_outcome(c.line, c.error_mode, true);
        EXPECT_EQ(cached, statement_outcome(c.line, c.error_mode, false));
    }
    EXPECT_NE(statement_outcome(L(t::assign, "s&=@\x81s&,1)"), 1, true).find("S&=10 "), std::string::npos);
}

} // namespace
} // namespace zorv::test
