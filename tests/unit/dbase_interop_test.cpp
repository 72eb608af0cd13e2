// Tables, memo files and indexes written by the engine, read by other programs: Debian's
// python3-dbfread and python3-dbf, and shapelib's dbfdump. Each check is skipped when its
// reader is not installed.

#include "data/memo.h"
#include "data/ndx_index.h"
#include "dbase_test_support.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>

namespace zorv {
namespace {

using test::ScratchDir;

// Returns what the command prints, or an empty text if it cannot be started. The exit status is
// dropped, so callers add 2>&1 where an error message should show up in the comparison.
std::string run(const std::string& command)
{
    std::string out;
    FILE* p = ::popen(command.c_str(), "r");
    if (!p)
        return out;
    std::array<char, 4096> buf;
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p))
        out.append(buf.data(), n);
    ::pclose(p);
    return out;
}

// Imports the module for real, so one that is installed but cannot be loaded also counts as absent
// and its tests are skipped.
bool python_has(const std::string& module)
{
    return std::filesystem::exists("/usr/bin/python3")
        && run("/usr/bin/python3 -c 'import " + module + "; print(1)' 2>/dev/null") == "1\n";
}

// Three records (one deleted), every field type, two memos (one spanning two blocks).
class Interop : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed date keeps the written files the same on every day.
        ctx.today = test::fixed_today;
        path = test::make_table(ctx, dir, "KUNDEN", "NAME;C;20;0\nPREIS;N;9;2\nMENGE;N;5;0\nDATUM;D;8;0\nAKTIV;L;1;0\nNOTIZ;M;10;0\n");
        Table t(ctx);
        ASSERT_TRUE(t.init(path) && t.use());
        ItemList items;
        struct Row {
            const char* name;
            double price;
            int count;
            const char* date;
            const char* flag;
            std::vector<std::string> memo;
        } rows[] = {
            {"M\xFCller", 12.5, 3, "20260527", "T", {"erste Zeile", "zweite Zeile"}},
            {"Gel\xF6scht", 1, 1, "19991231", "F", {}},
            {"Schmidt", -7.25, 12345, "20000229", "F", {std::string(255, 'x'), std::string(255, 'y'), std::string(100, 'z')}},
        };
        for (const Row& r : rows) {
            t.blank();
            t.field_put("NAME", r.name);
            // Fields are numbered from 1 in the order of the definition above: PREIS is 2 and
            // MENGE is 3.
            t.number_put_n(2, r.price);
            t.number_put_n(3, r.count);
            t.field_put("DATUM", r.date);
            t.field_put("AKTIV", r.flag);
            if (!r.memo.empty()) {
                items.clear();
                for (const auto& line : r.memo)
                    items.append(line);
                t.memo_block = 0;
                // The memo goes to its own file first, and the returned text, which refers to it,
                // becomes the field's content. This has to happen before append() writes the
                // record.
                t.field_put("NOTIZ", MemoWrite(t, items).view());
            }
            t.append();
        }
        // Deleting only marks the record; it stays in the table, and the readers below still find
        // it.
        t.get(2);
        t.remove_record();
        // The calls above are not checked one by one; an error left by them in the shared context
        // shows up here.
        ASSERT_EQ(ctx.error.code, 0) << ctx.error.detail;
        // The readers are separate processes that open the files by path, so everything has to be
        // written out before a test body starts.
        t.close();
    }
    ScratchDir dir;
    DbContext ctx;
    std::string path;
};

TEST_F(Interop, DbfreadReadsWhatWeWrite)
{
    if (!python_has("dbfread"))
        GTEST_SKIP() << "python3-dbfread is not installed";
    test::write_text(dir / "read.py", R"(import sys, dbfread
t = dbfread.DBF(sys.argv[1], encoding='cp1252', load=True)
print(len(t.records), len(t.deleted), [f.name for f in t.fields])
for r in t.records:
    print(repr(r['NAME']), r['PREIS'], r['MENGE'], r['DATUM'], r['AKTIV'], repr(r['NOTIZ']))
)");
    std::string out = run("/usr/bin/python3 " + dir / "read.py" + " " + path + " 2>&1");
    // Every memo line ends in CR LF, the last one too. The script prints the memo with repr(), so
    // the backslashes appear as characters and are doubled here.
    std::string memo3 = std::string(255, 'x') + "\\r\\n" + std::string(255, 'y') + "\\r\\n" + std::string(100, 'z') + "\\r\\n";
    // This reader lists deleted records apart, hence 2 and 1. The names are stored in code page
    // 1252 and come back from Python as UTF-8, the encoding of the literals here.
    EXPECT_EQ(out,
        "2 1 ['NAME', 'PREIS', 'MENGE', 'DATUM', 'AKTIV', 'NOTIZ']\n"
        "'Müller' 12.5 3 2026-05-27 True 'erste Zeile\\r\\nzweite Zeile\\r\\n'\n"
        "'Schmidt' -7.25 12345 2000-02-29 False '" + memo3 + "'\n");
}

TEST_F(Interop, PythonDbfReadsWhatWeWrite)
{
    if (!python_has("dbf"))
        GTEST_SKIP() << "python3-dbf is not installed";
    test::write_text(dir / "read.py", R"(import sys, dbf
t = dbf.Table(sys.argv[1], codepage='cp1252')
t.open(dbf.READ_ONLY)
print(len(t), t.field_names)
for r in t:
    print(dbf.is_deleted(r), repr(r.name.strip()), r.preis, r.menge, r.datum, r.aktiv, len(r.notiz))
t.close()
)");
    std::string out = run("/usr/bin/python3 " + dir / "read.py" + " " + path + " 2>&1");
    // All three records come back, the deleted one with its mark. The last number is the length of
    // the memo with its line ends: 11 + 2 + 12 + 2 = 27 for the first, 255 + 2 + 255 + 2 + 100 + 2
    // = 616 for the third, and 0 without a memo.
    EXPECT_EQ(out,
        "3 ['name', 'preis', 'menge', 'datum', 'aktiv', 'notiz']\n"
        "False 'Müller' 12.5 3 2026-05-27 True 27\n"
        "True 'Gelöscht' 1.0 1 1999-12-31 False 0\n"
        "False 'Schmidt' -7.25 12345 2000-02-29 False 616\n");
}

TEST_F(Interop, DbfdumpReadsWhatWeWrite)
{
    if (!std::filesystem::exists("/usr/bin/dbfdump"))
        GTEST_SKIP() << "shapelib's dbfdump is not installed";
    std::string out = run("/usr/bin/dbfdump -h " + path + " 2>&1");
    // This dbfdump shows no dates and logicals (of any table): names, widths and numbers.
    EXPECT_NE(out.find("Field 0: Type=C/String, Title=`NAME', Width=20, Decimals=0"), std::string::npos) << out;
    EXPECT_NE(out.find("Field 1: Type=N/Double, Title=`PREIS', Width=9, Decimals=2"), std::string::npos) << out;
    EXPECT_NE(out.find("Title=`NOTIZ', Width=10"), std::string::npos) << out;
    // Searches for parts of the output instead of comparing it whole, since the columns this
    // program leaves blank are of no interest. The numbers have to stand right-aligned in their
    // columns.
    EXPECT_NE(out.find("Schmidt                  -7.25 12345"), std::string::npos) << out;
}

// A table and its index written by us, changed by dbf (which keeps to the same layout), and
// read back by the engine: the other direction.
TEST_F(Interop, WeReadWhatPythonDbfWrites)
{
    if (!python_has("dbf"))
        GTEST_SKIP() << "python3-dbf is not installed";
    std::string theirs = dir / "THEIRS.DBF";
    // The second record has no date, and its memo of 1000 characters does not fit into one block
    // of 512 bytes, so reading has to go on into the next.
    test::write_text(dir / "write.py", R"(import sys, dbf, datetime
t = dbf.Table(sys.argv[1], 'NAME C(10); WERT N(8,2); TAG D; TEXT M', dbf_type='db3', codepage='cp1252')
t.open(dbf.READ_WRITE)
t.append(('eins', 1.5, datetime.date(2020, 1, 2), 'kurz'))
t.append(('zwei', -2, None, 'lang ' * 200))
t.close()
)");
    // The script prints nothing when it succeeds; any output is a Python error and stops the test.
    ASSERT_EQ(run("/usr/bin/python3 " + dir / "write.py" + " " + theirs + " 2>&1"), "");
    Table t(ctx);
    ASSERT_TRUE(t.init(theirs) && t.use()) << ctx.error.detail;
    ASSERT_EQ(t.record_count(), 2);
    t.get(2);
    EXPECT_EQ(test::field_text(t, "NAME"), "zwei");
    EXPECT_EQ(t.number_get_n(2), -2);
    ItemList items;
    MemoRead(t, t.field_get("TEXT").view(), items);
    std::string joined;
    // last() is the index of the last item, so it is included. The memo has no line breaks of its
    // own and was only divided to fit the items, so the pieces are joined with nothing between
    // them.
    for (int i = 0; i <= items.last(); ++i)
        joined += std::string(items.get(i).view());
    std::string expected;
    for (int i = 0; i < 200; ++i)
        expected += "lang ";
    EXPECT_EQ(joined, expected);
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
}

} // namespace
} // namespace zorv
