// The table functions seen from a script: programs assembled from listings, run on the test
// interpreter with a fixed clock, and the files they leave checked with the engine.

#include "data/ndx_index.h"
#include "dbase_test_support.h"
#include "listing/listing.h"
#include "platform/dos/host_drive.h"
#include "platform/platform.h"
#include "support/test_interpreter.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::ScratchDir;

// Shared setup for the script tests: each test gets its own scratch directory, interpreter and
// engine context. The script writes its files through the interpreter, then the test opens them
// with ctx, which the interpreter does not share, so errors of the two sides stay apart.
class TableScript : public ::testing::Test {
protected:
    // Runs the listing with "$D" replaced by drive D:, which is the scratch directory;
    // returns the exit code.
    int run(std::string listing)
    {
        // Drive numbers count from 0 for A:, so 3 is D:. The mount has to precede the run, since
        // the listings open their files there.
        t.platform.dos().mount(3, std::make_unique<dos::HostDrive>(dir / "", t.platform.oem()));
        // "$DK.STR" becomes "D:\K.STR". Every "$D" is replaced, so a listing cannot use that pair
        // of characters for anything else.
        for (std::size_t p; (p = listing.find("$D")) != std::string::npos;)
            listing.replace(p, 2, "D:\\");
        auto assembled = listing::assemble(listing);
        EXPECT_TRUE(assembled) << listing::describe(assembled.error());
        // The failure is already recorded above; -1 just keeps run from dereferencing a listing
        // that did not assemble.
        if (!assembled)
            return -1;
        t.platform.clock().set_fixed(LocalTime{2026, 5, 27});
        return t.run(*assembled);
    }
    // The script must have declared the variable, as the result of find is dereferenced directly.
    // The tests pass names in upper case although the listings declare them in lower case.
    std::int32_t long_variable(const char* name) { return *t.in.variables.longs.find(name); }
    std::string text_variable(const char* name) { return std::string(t.in.variables.texts.find(name)->view()); }
    std::string log_text()
    {
        std::string all;
        for (const auto& line : t.log())
            all += line + "\n";
        return all;
    }

    // Declared before the interpreter and so destroyed after it: the directory is removed once the
    // interpreter is gone.
    ScratchDir dir;
    test::TestInterpreter t;
    DbContext ctx;
};

TEST_F(TableScript, TablesLeftOpenAreClosedAtTheEnd)
{
    test::write_text(dir / "K.STR", "NAME;C;10;0\nNR;N;4;0\n");
    // No line closes #1 or #2, so the three appended records and the index must reach the disk
    // when the program ends. Opening #2 twice on a table that #1 already holds must raise no
    // message.
    int code = run(R"(DECLARE n&
DECLARE d$
DBCREATE "$DK.STR">"$DKUNDEN"
ASSIGN n&=@DBOPEN(#1,"$DKUNDEN")
DBCREATEINDEX "NAME">"$DKNAME"
ASSIGN n&=@DBPUT("NAME","Otto")
ASSIGN n&=@DBPUT("NR","7")
ASSIGN n&=@DBAPPEND
ASSIGN n&=@DBPUT("NAME","Anna")
ASSIGN n&=@DBAPPEND
ASSIGN n&=@DBOPEN(#2,"$DKUNDEN")
ASSIGN n&=@DBOPEN(#2,"$DKUNDEN")
ASSIGN n&=@DBSELECT(#1)
ASSIGN d$=$TABLEDATE
ASSIGN n&=@DBPUT("NAME","Zoe")
ASSIGN n&=@DBAPPEND
)");
    EXPECT_EQ(code, 0) << log_text();
    EXPECT_EQ(log_text().find("messagebox"), std::string::npos) << log_text();
    Table table(ctx);
    ASSERT_TRUE(table.init(dir / "KUNDEN.DBF"));
    EXPECT_EQ(table.record_count(), 3);
    EXPECT_EQ(table.date_text(), "27.05.26");
    NdxIndex ix(ctx);
    ASSERT_TRUE(table.use());
    ASSERT_TRUE(ix.open(dir / "KNAME", table));
    std::vector<std::int32_t> order;
    // Walks the index rather than the file: Anna is record 2, Otto 1 and Zoe 3, so key order gives
    // 2, 1, 3. Zoe was appended after the switch back to #1, which shows that the index still
    // followed that table.
    for (std::int32_t r = ix.move(move::first); r != 0 && !ix.at_end(); r = ix.move(move::next))
        order.push_back(r);
    EXPECT_EQ(order, (std::vector<std::int32_t>{2, 1, 3}));
}

TEST_F(TableScript, NavigationSearchAndTheSystemVariables)
{
    test::write_text(dir / "K.STR", "NAME;C;10;0\nTEXT;M;10;0\n");
    // Berta, Anton and Carl become records 1, 2 and 3. The results go into separate variables
    // because n& is overwritten by nearly every call; m& first takes the memo result and then the
    // last list index, which is the value checked.
    int code = run(R"(DECLARE n&
DECLARE a&
DECLARE b&
DECLARE c&
DECLARE e&
DECLARE f$
DECLARE m&
DECLARE x&
DECLARE z&
DBCREATE "$DK.STR">"$DKUNDEN"
ASSIGN n&=@DBOPEN(#1,"$DKUNDEN")
ASSIGN n&=@DBPUT("NAME","Berta")
ASSIGN n&=@DBAPPEND
ASSIGN n&=@DBPUT("name","Anton")
CLEARLIST
ADDITEM "Zeile 1"
ADDITEM 42
ASSIGN n&=@DBMEMOWRITE("TEXT")
ASSIGN n&=@DBAPPEND
ASSIGN n&=@DBPUT("NAME","Carl")
ASSIGN n&=@DBAPPEND
ASSIGN n&=@DBINDEX("$DKNAME")
DBCREATEINDEX "NAME">"$DKNAME"
ASSIGN a&=@DBSEEK("Carl",1)
ASSIGN b&=@DBSEEK("B",0)
ASSIGN n&=@DBGO("TOP")
ASSIGN c&=@DBLOCATE("NAME","ANT")
ASSIGN n&=@DBGO("next")
ASSIGN n&=@DBGO(">|")
ASSIGN n&=@DBGO("NEXT")
ASSIGN e&=%TABLEEND
ASSIGN n&=@DBGO(2)
ASSIGN m&=@DBMEMOREAD("TEXT")
ASSIGN m&=%LASTITEM
ASSIGN f$=@DBFIELD$("NAME")
ASSIGN x&=@DBPUT("TEXT","nein")
ASSIGN n&=@DBCLOSE(#1)
ASSIGN z&=&RECCOUNT
)");
    EXPECT_EQ(code, 0) << log_text();
    EXPECT_EQ(long_variable("A&"), 3);
    // "B" with 0 as second argument is satisfied by the start of "Berta", record 1.
    EXPECT_EQ(long_variable("B&"), 1);
    // "ANT" finds "Anton": the search ignores case and accepts the start of a value.
    EXPECT_EQ(long_variable("C&"), 2);
    EXPECT_EQ(long_variable("E&"), 1);
    EXPECT_EQ(long_variable("M&"), 1); // the two lines, without an empty third
    // The field comes back at its full width of 10, five letters and five blanks.
    EXPECT_EQ(text_variable("F$"), "Anton     ");
    EXPECT_EQ(long_variable("X&"), 0); // a memo field takes no plain value
    EXPECT_EQ(long_variable("Z&"), 0); // no table in the slot any more
    // @DBINDEX of a missing index: 0, and no warning.
    EXPECT_EQ(log_text().find("messagebox"), std::string::npos) << log_text();
}

TEST_F(TableScript, ErrorsAndWarnings)
{
    test::write_text(dir / "K.STR", "NAME;C;10;0\nNR;N;3;0\n");
    // Under ERRORMODE 0 the failing calls let the run go on; "12345", for one, is too wide for the
    // three places of NR. Under ERRORMODE 1 the message for record 0 does not end it either, as
    // the one for table number 3 must follow in the log.
    int code = run(R"(DECLARE n&
ERRORMODE 0
DBCREATE "$DK.STR">"$DKUNDEN"
ASSIGN n&=@DBOPEN(#1,"$DKUNDEN")
ASSIGN n&=@DBDELETE
ASSIGN n&=@DBPUT("NR","12345")
ASSIGN n&=@DBPUT("NOPE","1")
ASSIGN n&=@DBAPPEND
ERRORMODE 1
ASSIGN n&=@DBGO(0)
ASSIGN n&=@DBSELECT(#3)
)");
    EXPECT_EQ(code, exit_runtime_error);
    std::string log = log_text();
    EXPECT_NE(log.find("Schl\u00FCsselfeld nicht in Ordnung: Datensatz 0 nicht in der Datei"), std::string::npos) << log;
    EXPECT_NE(log.find("Tabellennummer noch nicht vergeben!"), std::string::npos) << log;
    Table table(ctx);
    ASSERT_TRUE(table.init(dir / "KUNDEN.DBF"));
    EXPECT_EQ(table.record_count(), 1); // @DBDELETE without a record appended nothing
}

TEST_F(TableScript, OpeningAMissingTableIsFatal)
{
    int code = run(R"(DECLARE n&
ASSIGN n&=@DBOPEN(#1,"$DFEHLT")
)");
    EXPECT_EQ(code, exit_runtime_error);
    EXPECT_NE(log_text().find("Dateiname fehlerhaft: "), std::string::npos) << log_text();
}

} // namespace
} // namespace zorv
