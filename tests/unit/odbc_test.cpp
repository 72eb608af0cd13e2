// ODBC from scripts: the display widths, the connection strings the runtime hands to the
// driver manager, the module table that finds "ODBC.DLL", and a machine without a driver
// manager.

#include "data/odbc.h"
#include "listing/listing.h"
#include "platform/kernel/odbc_module.h"
#include "support/test_interpreter.h"
#include "ui/ui_state.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

// Works from plain functions up to whole scripts. The first tests feed tables of input to the
// width, mapping and masking functions. The next ones load, look up and free a small module
// through the module table, then ask the ODBC module itself for entry points. The last ones
// assemble a listing, run it in a test interpreter and compare the exit code and the first log
// line, since several failures share exit code 3.
TEST(OdbcDisplayWidth, FollowsTheTypeAndStaysWithinOneTo255)
{
    // Depending on the type, the width is the precision itself, the precision plus room for extra
    // characters, or twice the precision: type 1 turns 20 into 21, type 2 turns 8 into 10, type -2
    // turns 4 into 8. The limit must hold before 32-bit arithmetic wraps: 0xFFFFFFFF plus 1 and
    // 0x80000000 doubled would both come out as 0.
    struct Case {
        int type;
        std::uint32_t precision;
        int width;
    } cases[] = {
        {1, 20, 21}, {12, 10, 11}, {-9, 10, 11}, {2, 8, 10}, {3, 5, 7}, {4, 10, 11}, {5, 5, 6}, {6, 15, 22},
        {8, 15, 22}, {7, 7, 13}, {9, 10, 10}, {10, 8, 8}, {11, 19, 23}, {-7, 1, 1}, {-6, 3, 4}, {-5, 19, 20},
        {-2, 4, 8}, {-3, 16, 32}, {-1, 65535, 50},
        // A VARCHAR(255) column is 255 wide, not 256 modulo 256; a driver's huge precision is 255.
        {12, 255, 255}, {12, 0xFFFFFFFF, 255}, {-3, 0x80000000, 255}, {1, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(odbc_display_width(c.type, c.precision), c.width) << "type " << c.type << " precision " << c.precision;
}

TEST(OdbcConnectionString, SqliteDatabaseFilesGoThroughTheDrives)
{
    // Stands in for the drive lookup and knows three names, so the expected strings need no real
    // files. A bare name and its full path lead to the same host file.
    auto resolve = [](std::string_view name) -> std::optional<std::string> {
        if (name == "KUNDEN.DB" || name == "C:\\DATA\\KUNDEN.DB")
            return std::string("/host/work/kunden.db");
        // The semicolon belongs to the file name. It survives because the braces around the value
        // keep it from ending the entry.
        if (name == "D:\\A;B.DB")
            return std::string("/host/d/a;b.db");
        return std::nullopt;
    };
    struct Case {
        const char* given;
        // An empty optional means the whole string is refused, not that the Database entry is
        // dropped; the empty string, by contrast, is handed on as it is.
        std::optional<std::string> handed_on;
    } cases[] = {
        {"DRIVER=SQLite3;Database=KUNDEN.DB", "DRIVER=SQLite3;Database=/host/work/kunden.db"},
        {"Driver={SQLite3 ODBC Driver};DATABASE=C:\\DATA\\KUNDEN.DB;Timeout=100",
            "Driver={SQLite3 ODBC Driver};DATABASE=/host/work/kunden.db;Timeout=100"},
        {"DRIVER=SQLite3;Database={D:\\A;B.DB}", "DRIVER=SQLite3;Database={/host/d/a;b.db}"},
        {"DRIVER=SQLite3;Database=:memory:", "DRIVER=SQLite3;Database=:memory:"},
        // A name that does not resolve inside the drives is never handed on as a host path.
        {"DRIVER=SQLite3;Database=/etc/passwd", std::nullopt},
        {"DRIVER=SQLite3;Database=E:\\X.DB", std::nullopt},
        // A server's database is a name, not a file; data sources are the host's own.
        {"DRIVER=PostgreSQL Unicode;Server=db;Database=kunden", "DRIVER=PostgreSQL Unicode;Server=db;Database=kunden"},
        {"DSN=ZORVTEST;Database=/x", "DSN=ZORVTEST;Database=/x"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(map_connection_string(c.given, resolve), c.handed_on) << c.given;
}

TEST(OdbcConnectionString, PasswordsAreHidden)
{
    // A key matches in either case and with blanks around it, and its value is hidden up to the
    // next separator. In {a;b} the braces protect the semicolon, so the whole value turns into ***
    // and no "b}" is left showing. The word pwd as a value, as in UID=pwd, hides nothing.
    struct Case {
        const char* given;
        const char* shown;
    } cases[] = {
        {"DRIVER=PostgreSQL Unicode;Server=db;UID=anna;PWD=geheim;", "DRIVER=PostgreSQL Unicode;Server=db;UID=anna;PWD=***;"},
        {"dsn=x;password={a;b}", "dsn=x;password=***"},
        {"DSN=x; Pwd = s3cret ;UID=u", "DSN=x; Pwd =***;UID=u"},
        {"Operation failed", "Operation failed"},
        {"UID=pwd", "UID=pwd"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(mask_connection_secrets(c.given), c.shown) << c.given;
}

class NamedModule final : public BuiltinModule {
public:
    std::string_view name() const override { return "PROBE"; }
    // The address of the module serves as a non-null entry point; the test compares it with null
    // and does not call it.
    const void* find_export(std::string_view name) const override { return name == "PING" ? this : nullptr; }
};

TEST(ModuleTable, FindsModulesAsTheLoaderMatchesNames)
{
    ModuleTable table;
    table.add(std::make_unique<NamedModule>());
    EXPECT_EQ(table.LoadLibrary("NOPE.DLL"), ModuleTable::file_not_found);
    const std::uint16_t handle = table.LoadLibrary("probe.dll");
    // Error codes and handles share one return value, so a handle has to be 32 or more. The test
    // stops here otherwise, because the remaining checks all use the handle.
    ASSERT_GE(handle, 32);
    // Case, folder and the extensions .DLL and .EXE make no difference. Each load returns the same
    // handle and adds one use.
    for (const char* name : {"PROBE", "Probe.Exe", "C:\\WINDOWS\\SYSTEM\\PROBE.DLL"})
        EXPECT_EQ(table.LoadLibrary(name), handle) << name;
    // A name with "/" or ending in ".so" is a host library path, never a built-in module.
    EXPECT_EQ(table.LoadLibrary("lib/probe.dll"), ModuleTable::file_not_found);
    EXPECT_EQ(table.LoadLibrary("probe.so"), ModuleTable::file_not_found);
    // One use from the first load and three from the loop; the refused loads in between add none.
    EXPECT_EQ(table.GetModuleUsage(handle), 4);
    // Looking up the handle adds no use, or the four frees below would not be enough to unload the
    // module.
    EXPECT_EQ(table.GetModuleHandle("PROBE.DLL"), handle);
    EXPECT_NE(table.GetProcAddress(handle, "PING"), nullptr);
    EXPECT_EQ(table.GetProcAddress(handle, "PONG"), nullptr);
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(table.FreeLibrary(handle));
    // The fourth free removed the module, so the old handle is refused from here on, both for
    // freeing and for finding exports.
    EXPECT_FALSE(table.FreeLibrary(handle));
    EXPECT_EQ(table.GetModuleHandle("PROBE"), 0);
    EXPECT_EQ(table.GetProcAddress(handle, "PING"), nullptr);
    EXPECT_FALSE(table.FreeLibrary(2));
}

TEST(OdbcModule, ExportsTheSixteenEntryPointsByName)
{
    OdbcModule module(true);
    // SqlAllocEnv is spelled in mixed case on purpose: exports are found without regard to case.
    for (const char* name : {"SQLROWCOUNT", "SqlAllocEnv", "SQLERROR", "SQLDESCRIBECOL", "SQLBINDCOL", "SQLFREEENV",
             "SQLALLOCCONNECT", "SQLALLOCSTMT", "SQLFREECONNECT", "SQLEXECDIRECT", "SQLFETCH", "SQLDISCONNECT",
             "SQLTRANSACT", "SQLFREESTMT", "SQLNUMRESULTCOLS", "SQLDRIVERCONNECT"})
        EXPECT_NE(module.find_export(name), nullptr) << name;
    // SQLCONNECT is a function of the script language, used further down, and not an entry point
    // of the module.
    EXPECT_EQ(module.find_export("SQLCONNECT"), nullptr);
    // Handles it never gave out are refused, never dereferenced.
    std::uint16_t statement = 0;
    EXPECT_EQ(module.SQLAllocStmt(77, statement), odbc::invalid_handle);
    EXPECT_EQ(module.SQLFetch(0), odbc::invalid_handle);
}

// Returns the exit code of the script, or -1 if the listing does not assemble. The error is read
// only when the check fails, because the message after EXPECT_TRUE is not evaluated otherwise.
int run_listing(test::TestInterpreter& t, const char* listing)
{
    auto assembled = listing::assemble(listing);
    EXPECT_TRUE(assembled) << listing::describe(assembled.error());
    return assembled ? t.run(*assembled) : -1;
}

TEST(OdbcScript, WithoutADriverManagerOdbcDllIsNotFound)
{
    test::TestInterpreter t({}, [](PlatformOptions& o) { o.odbc_module = false; });
    EXPECT_EQ(run_listing(t, "DECLARE ok%\nASSIGN ok%=@SQLCONNECT(\"DRIVER=SQLite3;Database=:memory:\")\n"), 3);
    // Stops the test on an empty log, since front() on an empty container is undefined.
    ASSERT_FALSE(t.log().empty());
    EXPECT_NE(t.log().front().find("ODBC.DLL nicht gefunden!"), std::string::npos) << t.log().front();
}

TEST(OdbcScript, StatementsBeforeAConnectionAreFatal)
{
    for (const char* listing : {"SQLEXEC \"SELECT 1\",0\n", "SQLDISCONNECT\n"}) {
        // A new interpreter for each statement, so the first log line belongs to this run.
        test::TestInterpreter t;
        EXPECT_EQ(run_listing(t, listing), 3) << listing;
        ASSERT_FALSE(t.log().empty());
        EXPECT_NE(t.log().front().find("ODBC ist nicht initialisiert!"), std::string::npos) << t.log().front();
    }
}

TEST(OdbcScript, ConsoleOutputIsRefusedWhilePrinting)
{
    test::TestInterpreter t;
    // Sets the mode directly, without starting a print job. Exit code 3 is also what this
    // statement gives without a connection, so the log is checked as well.
    ui(t.in).print_mode = true;
    EXPECT_EQ(run_listing(t, "SQLEXEC \"SELECT 1\",0\n"), 3);
    ASSERT_FALSE(t.log().empty());
    EXPECT_NE(t.log().front().find("SQLEXEC"), std::string::npos) << t.log().front();
}

} // namespace
} // namespace zorv
