// An interrupt (Ctrl+C in a terminal, SIGTERM) that arrives while one statement runs long ends
// the program there with exit code 255, instead of when the statement is done.

#include "core/program_exit.h"
#include "listing/listing.h"
#include "platform/dos/host_drive.h"
#include "platform/host/scripted_input.h"
#include "support/test_interpreter.h"
#include "ui/ui_handlers.h"
#include "values/item_list.h"

#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>
#include <fstream>

namespace zorv {
namespace {

namespace fs = std::filesystem;

struct Interrupted {
    test::TestInterpreter t;
    volatile std::sig_atomic_t flag = 0;
    fs::path folder;

    Interrupted()
    {
        folder = fs::temp_directory_path()
            / ("zorv-interrupt-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(folder);
        fs::create_directories(folder);
        t.platform.dos().mount(dos::drive_c, std::make_unique<dos::HostDrive>(folder.string(), t.platform.oem()));
        t.in.interrupt_flag = &flag;
    }
    ~Interrupted()
    {
        std::error_code ignored;
        fs::remove_all(folder, ignored);
    }
    // Runs a program to its end (no interrupt yet).
    void prepare(const std::string& listing)
    {
        auto program = listing::assemble(listing);
        ASSERT_TRUE(program) << listing::describe(program.error());
        t.run(*program);
    }
    // Runs one handler with the interrupt already flagged, as when the signal came just after
    // the statement began; the exit code it ended with, or -1 when it returned.
    int interrupted(Handler handler, std::string_view args)
    {
        flag = 1;
        t.set_args(args);
        try {
            handler(t.in);
        } catch (const ProgramExit& end) {
            return end.code;
        }
        return -1;
    }
};

TEST(Interrupt, EndsAnInputLineThatDoesNotEnd)
{
    Interrupted i;
    i.t.in.variables.texts.add("A$");
    i.t.platform.scripted().add_typed(std::string(20000, 'x'));
    EXPECT_EQ(i.interrupted(st_input, "a$"), 255);
    EXPECT_TRUE(i.t.platform.scripted().has_next()) << "the whole line was read first";
}

// Modal loops of the window system (menu tracking) wait through the platform: an interrupted
// wait says that no input can come, so they end.
TEST(Interrupt, EndsTheWaitsOfModalLoops)
{
    Interrupted i;
    i.t.platform.scripted().add_typed("x");
    i.t.platform.set_interrupt_flag(&i.flag);
    i.flag = 1;
    EXPECT_FALSE(i.t.platform.WaitMessage(0));
    EXPECT_TRUE(i.t.platform.scripted().has_next());
}

TEST(Interrupt, EndsASearchThroughATable)
{
    Interrupted i;
    std::ofstream(i.folder / "K.STR") << "NAME;C;10;0\n";
    i.prepare("DECLARE n&\nDBCREATE \"K.STR\">\"KUNDEN\"\nASSIGN n&=@DBOPEN(#1,\"KUNDEN\")\n"
              "ASSIGN n&=@DBPUT(\"NAME\",\"Anna\")\nASSIGN n&=@DBAPPEND\nASSIGN n&=@DBAPPEND\n"
              "ASSIGN n&=@DBGO(\"TOP\")\nEND\n");
    // The program's end closed the table: open it again for the search.
    i.t.in.stop = false;
    Handler dbopen = i.t.in.handlers.functions[210];
    Handler dblocate = i.t.in.handlers.functions[220];
    i.t.set_args("#1,\"KUNDEN\")");
    dbopen(i.t.in);
    EXPECT_EQ(i.interrupted(dblocate, "\"NAME\",\"NIEMAND\")"), 255);
}

TEST(Interrupt, EndsLoadingALongText)
{
    Interrupted i;
    std::ofstream(i.folder / "LANG.TXT") << std::string(100000, 'z');
    i.prepare("DECLARE a#\nDIM a#,100\n");
    Handler loadtext = i.t.in.handlers.statements[106];
    EXPECT_EQ(i.interrupted(loadtext, "a#,\"LANG.TXT\""), 255);
}

TEST(Interrupt, EndsFetchingALongQueryResult)
{
    Interrupted i;
    Handler sqlconnect = i.t.in.handlers.functions[125];
    Handler sqlexec = i.t.in.handlers.statements[123];
    i.t.in.error.mode = -1;
    i.t.set_args("\"DRIVER=SQLite3;Database=:memory:\")");
    sqlconnect(i.t.in);
    if (i.t.in.reg.long_int != 1)
        GTEST_SKIP() << "no SQLite ODBC driver";
    i.t.set_args("\"CREATE TABLE t AS WITH RECURSIVE c(x) AS (SELECT 1 UNION ALL SELECT x+1 FROM c "
                 "WHERE x<3000) SELECT x FROM c\",3");
    sqlexec(i.t.in);
    EXPECT_EQ(i.interrupted(sqlexec, "\"SELECT x FROM t\",1"), 255);
    EXPECT_LT(item_list(i.t.in).size(), 3000);
}

} // namespace
} // namespace zorv
