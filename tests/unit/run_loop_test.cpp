/*
 * Runs small compiled programs through a test interpreter and checks how they end: the exit code,
 * the message boxes in the log, the last error and the line reached. Programs come from lines of
 * text in which a raw byte serves as the statement token, or from bytes appended to an empty
 * program. Limits, hooks and scripted answers must be set before run, since the results are read
 * afterwards from the interpreter's state and its log. Hooks and end notices keep their counts in
 * module structs, which are looked up by type on the interpreter.
 */
#include "core/messages.h"
#include "core/statement_table.h"
#include "values/scanner.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::compiled;
using test::TestInterpreter;

// Tokens lie above 127, so the cast is needed to keep the byte where char is signed. Putting
// argument text behind such a string gives a whole source line.
const std::string errormode(1, static_cast<char>(239));
const std::string if_line(1, static_cast<char>(129));
const std::string if_not_line(1, static_cast<char>(130));

// Each comparison adds 0 or 1, so a log line counts once however often it holds the fragment.
int count_boxes(const TestInterpreter& t)
{
    int n = 0;
    for (const auto& line : t.log())
        n += line.find("\"messagebox\"") != std::string::npos;
    return n;
}

// Matches raw substrings of a log line, so a fragment must carry the log's own quotes, spacing and
// UTF-8 bytes.
bool logged(const TestInterpreter& t, std::string_view fragment)
{
    for (const auto& line : t.log())
        if (line.find(fragment) != std::string::npos)
            return true;
    return false;
}

TEST(RunLoop, CommentProgramEndsAtOnce)
{
    TestInterpreter t;
    EXPECT_EQ(t.run(compiled({"'only a comment"})), 0);
    EXPECT_EQ(count_boxes(t), 0);
    EXPECT_EQ(t.in.main_window, 0);
}

TEST(RunLoop, OneLineConditionals)
{
    // The inner statement is ERRORMODE with a text that is not a number: a warning box shows
    // whether it ran.
    struct Case {
        const char* name;
        std::string line;
        bool inner_runs;
    } cases[] = {
        {"IFLINE false", if_line + "0:" + errormode + "abc", false},
        {"IFLINE true", if_line + "5:" + errormode + "abc", true},
        {"IFLINE true, nothing after the colon", if_line + "1:", false},
        {"IFNOTLINE false runs", if_not_line + "0:" + errormode + "abc", true},
        {"IFNOTLINE true", if_not_line + "1:" + errormode + "abc", false},
        {"IFLINE then IFNOTLINE, both pass", if_line + "1:" + if_not_line + "0:" + errormode + "abc", true},
        {"IFLINE then IFNOTLINE, inner fails", if_line + "1:" + if_not_line + "1:" + errormode + "abc", false},
    };
    // The exit code is 0 whether or not the inner statement ran, because its warning does not end
    // the program; only the logged caption tells the cases apart. The caption holds the argument
    // in upper case, hence ABC for abc.
    for (const auto& c : cases) {
        TestInterpreter t;
        EXPECT_EQ(t.run(compiled({c.line})), 0) << c.name;
        EXPECT_EQ(logged(t, "Keine Zahl: ABC"), c.inner_runs) << c.name;
    }
}

// A module rather than a local counter lets the hook find its count through the interpreter it is
// given, without capturing anything.
struct PumpCount : Module {
    int runs = 0;
};

TEST(RunLoop, PumpRunsAfterEvery21stStatement)
{
    std::initializer_list<std::string> lines = {};
    std::vector<std::uint8_t> program = compiled(lines);
    // 42 statements are two full rounds of 21, so a count of 2 also shows that the end of the
    // program adds no further pump.
    for (int i = 0; i < 42; ++i) {
        program.push_back(1);
        program.push_back(39);
    }
    TestInterpreter t;
    t.in.pump_messages = [](Interpreter& in) { ++in.module<PumpCount>().runs; };
    EXPECT_EQ(t.run(program), 0);
    EXPECT_EQ(t.in.module<PumpCount>().runs, 2);
}

// What ran after which statement: scripted events ('e'), pumps ('p').
struct Checkpoints : Module {
    std::vector<std::uint64_t> due;     // the scripted events still to come, in order
    std::string seen;
};

// Fixes the order after one statement: scripted event, then pump, then limit. With an event at 21
// and a limit of 21 both "e21" and "p21" appear before the run ends with 255. With a limit of 22
// the event due at 30 is never reached.
TEST(RunLoop, ScriptedEventsPumpAndLimitAfterTheirStatement)
{
    std::vector<std::uint8_t> program = compiled({});
    for (int i = 0; i < 45; ++i) {
        program.push_back(1);
        program.push_back(39);
    }
    struct Case {
        std::vector<std::uint64_t> events;
        // 0 means no limit: the first case runs all 45 statements with it. A limit of 45 gives the
        // same normal end, as nothing is left to cut off.
        std::uint64_t limit;
        int code;
        const char* seen;
    } cases[] = {
        {{1, 20, 21, 43}, 0, 0, "e1 e20 e21 p21 p42 e43 "},
        {{21}, 21, 255, "e21 p21 "},
        {{5, 30}, 22, 255, "e5 p21 "},
        {{}, 45, 0, "p21 p42 "},
    };
    for (const Case& c : cases) {
        TestInterpreter t;
        // The reference can be read after the run because the hooks fetch this same object by its
        // type.
        Checkpoints& seen = t.in.module<Checkpoints>();
        seen.due = c.events;
        t.in.pump_messages = [](Interpreter& in) {
            in.module<Checkpoints>().seen += "p" + std::to_string(in.statements_run) + " ";
        };
        t.in.scripted_event_due = [](Interpreter& in) {
            Checkpoints& s = in.module<Checkpoints>();
            s.seen += "e" + std::to_string(in.statements_run) + " ";
            // The hook must set the next due number itself. From {1, 20, 21, 43} the first call
            // drops 1 and sets 20; after 43 the list is empty and 0 says that no event is pending.
            // The list is not empty on entry, since a number is set only while one is left.
            s.due.erase(s.due.begin());
            in.scripted_event_at = s.due.empty() ? 0 : s.due.front();
        };
        t.in.scripted_event_at = c.events.empty() ? 0 : c.events.front();
        t.in.statement_limit = c.limit;
        EXPECT_EQ(t.run(program), c.code) << c.seen;
        EXPECT_EQ(seen.seen, c.seen);
    }
}

TEST(RunLoop, StatementLimitClosesTheProgram)
{
    std::vector<std::uint8_t> program = compiled({});
    for (int i = 0; i < 10; ++i) {
        program.push_back(1);
        program.push_back(39);
    }
    TestInterpreter t;
    t.in.statement_limit = 4;
    EXPECT_EQ(t.run(program), 255);
    // The fourth statement was the last to run; the fifth was not started.
    EXPECT_EQ(t.in.line_index, 4);
    EXPECT_TRUE(logged(t, "{\"event\":\"limit\"}"));

    TestInterpreter exact;
    exact.in.statement_limit = 10;
    EXPECT_EQ(exact.run(program), 0) << "a program of exactly N statements ends normally";
}

TEST(RunLoop, StatementWithoutHandlerStopsLoudly)
{
    TestInterpreter t;
    // Any named statement this build has no handler for yet (the statements are built one
    // subsystem at a time).
    std::uint8_t token = 0;
    // The run loop's own statements have no handler.
    auto own = [](std::uint8_t token) {
        // The byte t hides the interpreter t outside; the lambda captures nothing, so it could not
        // reach that one anyway.
        for (std::uint8_t t : {stmt::if_line, stmt::if_not_line, stmt::comment, stmt::declaration, stmt::end_if,
                 stmt::no_effect, stmt::evaluate})
            if (token == t)
                return true;
        return false;
    };
    // Takes the first table row that has no handler and is not one of the run loop's own
    // statements. A token of 0 after the loop means that there is none, and the test is skipped.
    for (const StatementInfo& row : statement_table())
        if (!t.in.handlers.statements[row.token] && !own(row.token)) {
            token = row.token;
            break;
        }
    if (token == 0)
        GTEST_SKIP() << "every statement has its handler";
    // The second line is there to show that the run does not get to it: the exit code is 3 and the
    // line index stays at 1.
    EXPECT_EQ(t.run(compiled({std::string(1, static_cast<char>(token)) + "1", "'"})), 3);
    EXPECT_TRUE(logged(t, "nicht verf\xC3\xBCgbar: " + std::string(statement_name(token))));
    EXPECT_EQ(t.in.line_index, 1);
}

// Only mode -1 lets the program go on after a runtime error, without a box; the other modes
// listed, 7 included, show one box and end with 3. The error kind 2 is recorded in each of them.
TEST(ErrorModes, RuntimeErrorUnderEachMode)
{
    // A second ERRORMODE without an argument is runtime error 212.
    struct Case {
        const char* mode;
        int exit_code;
        int boxes;
    } cases[] = {
        {"-1", 0, 0},
        {"0", 3, 1},
        {"1", 3, 1},
        {"2", 3, 1},
        {"7", 3, 1},
    };
    for (const auto& c : cases) {
        TestInterpreter t;
        int code = t.run(compiled({errormode + c.mode, errormode, "'"}));
        EXPECT_EQ(code, c.exit_code) << c.mode;
        EXPECT_EQ(count_boxes(t), c.boxes) << c.mode;
        EXPECT_EQ(t.in.error.last_kind, 2) << c.mode;
        if (c.boxes) {
            EXPECT_TRUE(logged(t, "\"caption\":\"Zu wenig Parameter!\",\"text\":\"Zeile      2!\",\"style\":16"))
                << c.mode;
        }
    }
    TestInterpreter t;
    t.run(compiled({errormode + "-1", errormode, "'"}));
    EXPECT_EQ(t.in.error.last_number, 212);
    EXPECT_EQ(t.in.line_index, 3) << "error mode -1 continues with the next line";
}

// Unlike a runtime error, a warning passes silently in modes 0 and 5. Mode 1 asks: "ok" goes on,
// "cancel" brings a second box and ends with 3. Mode 2 shows one box and ends.
TEST(ErrorModes, WarningUnderEachMode)
{
    // ERRORMODE abc: "abc" is not a number, warning 214.
    struct Case {
        const char* mode;
        std::vector<std::string> answers;
        int exit_code;
        int boxes;
    } cases[] = {
        {"-1", {}, 0, 0},
        {"0", {}, 0, 0},
        {"1", {"ok"}, 0, 1},
        {"1", {"cancel"}, 3, 2},
        {"2", {}, 3, 1},
        {"5", {}, 0, 0},
    };
    for (const auto& c : cases) {
        TestInterpreter t(c.answers);
        // After the warning the mode becomes the integer register, 0; put it back.
        int code = t.run(compiled({errormode + c.mode, errormode + "abc", "'"}));
        EXPECT_EQ(code, c.exit_code) << c.mode;
        EXPECT_EQ(count_boxes(t), c.boxes) << c.mode;
        if (c.exit_code == 0) {
            EXPECT_EQ(t.in.error.last_kind, 1) << c.mode;
        }
    }
    // No mode is set first, so this also shows that a fresh interpreter asks on a warning. Token
    // byte 239 is logged as its UTF-8 form, C3 AF; the expected literal is split after it because
    // a, b and c would otherwise be read as more hex digits.
    TestInterpreter ok({"ok"});
    ok.run(compiled({errormode + "abc"}));
    // The warning box shows the current line as stored: token byte and argument text.
    EXPECT_TRUE(logged(ok, "\"caption\":\"Keine Zahl: ABC\",\"text\":\"\xC3\xAF" "abc\",\"style\":49"));
    TestInterpreter cancelled({"cancel"});
    cancelled.run(compiled({errormode + "abc"}));
    EXPECT_TRUE(logged(cancelled, "\"caption\":\"Programm abgebrochen!\""));
}

TEST(Messages, TableLookup)
{
    EXPECT_EQ(MessageText(110), "WHILE fehlt!");
    EXPECT_EQ(MessageText(803), "Aufruf mit: \r\nZORVRUN [<Dateiname>]");
    // Numbers without an entry, 0 among them, get the general text instead of an empty one.
    EXPECT_EQ(MessageText(4711), "UNERWARTETER FEHLER!");
    EXPECT_EQ(MessageText(0), "UNERWARTETER FEHLER!");
}

struct Closer : Module {
    int ended = 0;
    // Starts at a value that none of the cases expects, so a missing call cannot pass for a normal
    // end with 0.
    int code = -1;
    void on_end(Interpreter&, int exit_code) override
    {
        ++ended;
        code = exit_code;
    }
};

TEST(EndPaths, EveryEndGivesModulesTheirTurnOnce)
{
    struct Case {
        const char* name;
        std::vector<std::uint8_t> program;
        std::uint64_t limit;
        int code;
    } cases[] = {
        {"normal end", compiled({"'"}), 0, 0},
        {"fatal error", compiled({errormode}), 0, 3},
        {"statement limit", compiled({"'", "'", "'"}), 1, 255},
    };
    for (const auto& c : cases) {
        TestInterpreter t;
        // Called for its effect: asking for the module creates it, so that it is there to be told
        // when the run ends.
        t.in.module<Closer>();
        t.in.statement_limit = c.limit;
        EXPECT_EQ(t.run(c.program), c.code) << c.name;
        EXPECT_EQ(t.in.module<Closer>().ended, 1) << c.name;
        EXPECT_EQ(t.in.module<Closer>().code, c.code) << c.name;
    }
}

} // namespace
} // namespace zorv

namespace zorv {
namespace {

TEST(ErrorState, ScriptsReadTheLastErrorAndItsKind)
{
    TestInterpreter t;
    // Mode -1 keeps the error on record and lets the run end without a box; the scans below then
    // read that state.
    t.run(compiled({errormode + "-1", errormode}));
    t.set_args("&" + std::string(1, static_cast<char>(187)));
    ScanArgument(t.in, ' ', 0);
    EXPECT_EQ(t.in.reg.long_int, 2);
    EXPECT_EQ(t.in.reg.kind, ValueKind::long_int);
    // The kind was read first and left the number in place. This read returns 212 and clears it,
    // so the next one gives 0; the argument is set anew each time because a scan uses it up.
    t.set_args("%" + std::string(1, static_cast<char>(148)));
    ScanArgument(t.in, ' ', 0);
    EXPECT_EQ(t.in.reg.integer, 212);
    EXPECT_EQ(t.in.reg.kind, ValueKind::text) << "%LASTERROR has value kind text";
    EXPECT_EQ(t.in.reg.text.view(), "212");
    t.set_args("%" + std::string(1, static_cast<char>(148)));
    ScanArgument(t.in, ' ', 0);
    EXPECT_EQ(t.in.reg.integer, 0) << "reading %LASTERROR clears it";
}

} // namespace
} // namespace zorv
