/*
 * Drives the table engine directly, without a script, and checks what it reads, what it refuses
 * and which bytes it leaves on disk. A table is opened in two steps: init reads the header, which
 * is enough for counts and field descriptions, and use comes before records are read or written.
 * Most calls report failure through the error in the DbContext, so the tests read its code after a
 * step and clear it before provoking the next one. Reading tests open the fixtures in place, while
 * writing tests work on copies or new tables in a scratch directory and often reopen the file to
 * see what was really stored.
 */
#include "data/dbase_table.h"
#include "dbase_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace zorv {
namespace {

using test::field_text;
using test::fixture;
using test::ScratchDir;

// A context and a table opened on it in one go. The context stands first because members are
// initialised in order and the table is built from it. A test has to look at ok before relying on
// the table.
struct Opened {
    DbContext ctx;
    Table table{ctx};
    bool ok = false;
    explicit Opened(const std::string& path)
    {
        ctx.today = test::fixed_today;
        // use is skipped when init fails, so the error code left in ctx is the one from init.
        ok = table.init(path) && table.use();
    }
};

// Every valid table of the fixtures opens with the header's counts, and a few documented
// values read back exactly.
TEST(DbaseTable, ReadsEveryValidFixture)
{
    struct Case {
        const char* file;
        int records;
        int fields;
        int record; // a record to read, 0 for none
        const char* field;
        const char* value;
    } cases[] = {
        {"dbase/infused-dbf/dbase_03.dbf", 14, 31, 1, "Point_ID", "0507121"},
        {"dbase/infused-dbf/dbase_83.dbf", 67, 15, 1, "NAME", "Assorted Petits Fours"},
        {"dbase/yortus-dbffile/PYACFL.DBF", 45, 20, 0, "", ""},
        {"dbase/harbour-core/test.dbf", 500, 11, 500, "FIRST", "Kenny"},
        {"dbase/ndbfreaderex/TEST1.DBF", 0, 4, 0, "", ""},
        {"dbase/ndbfreaderex/TEST2.DBF", 1, 4, 1, "AAA", ""},
        {"dbase/ndbfreaderex/TEST4D.DBF", 3, 5, 2, "AAA", "aaa222"},
        {"dbase/ndbfreaderex/BDE_TEST_3_512.dbf", 4, 7, 2, "N10", "22222.22"},
        {"dbase/dbase-rs/KUNDEN-schema-only.DBF", 0, 49, 0, "", ""},
        {"dbase/shapefile-js/boolean-property.dbf", 9, 1, 2, "foo", "Y"},
        {"dbase/shapefile-js/number-property.dbf", 3, 1, 3, "FOO", "-4"},
        {"dbase/shapefile-js/empty.dbf", 0, 0, 0, "", ""},
        {"dbase/javadbf/wrong-exented-character-field.dbf", 16, 10, 0, "", ""},
        {"dbase/javadbf/a3.dbf", 1, 17, 0, "", ""},
        {"dbase/javadbf/agencias.dbf", 0, 102, 0, "", ""},
        {"ndx/altemiq-geometry/test.dbf", 3, 5, 3, "BOOLEAN", "N"},
        {"ndx/dbd-xbase/ndx-num.dbf", 594, 1, 0, "", ""},
        {"ndx/ndbfreaderex/test_ix.DBF", 15, 1, 0, "", ""},
        // Inconsistent files that the header length and record count still describe well.
        {"dbase/broken/corrupt_too_long.dbf", 10, 1, 10, "test", "value"},
        {"dbase/broken/invalid_value.dbf", 3, 2, 1, "BIRTHDATE", "NotAYear"},
        {"dbase/broken/rooms.dbf", 42, 2, 0, "", ""},
        {"dbase/broken/continents-null-header-record-terminator.dbf", 7, 1, 1, "name", "North America"},
        {"dbase/broken/continents_no_header_record_terminator.dbf", 7, 1, 1, "name", "North America"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        Opened o(fixture(c.file));
        // An assertion ends the whole test, so a table that does not open also leaves the later
        // fixtures of the list unchecked.
        ASSERT_TRUE(o.ok) << o.ctx.error.code << " " << o.ctx.error.detail;
        EXPECT_EQ(o.table.record_count(), c.records);
        EXPECT_EQ(o.table.field_count(), c.fields);
        // Rows with record 0 check the counts alone; this covers the empty tables, which have no
        // record to read.
        if (c.record == 0)
            continue;
        o.table.get(c.record);
        EXPECT_EQ(o.table.current_record(), c.record);
        // field_text strips the blanks at both ends, so an expected "" stands for an entirely
        // blank field. Numbers are compared as stored text, such as "-4".
        EXPECT_EQ(field_text(o.table, c.field), c.value);
        EXPECT_EQ(o.ctx.error.code, 0) << o.ctx.error.detail;
    }
}

TEST(DbaseTable, FixtureDetails)
{
    Opened harbour(fixture("dbase/harbour-core/test.dbf"));
    ASSERT_TRUE(harbour.ok);
    harbour.table.get(move::first);
    EXPECT_EQ(field_text(harbour.table, "last"), "Simpson");
    EXPECT_EQ(harbour.table.number_get_n(*harbour.table.find_field("SALARY")), 5900);
    EXPECT_EQ(field_text(harbour.table, "HIREDATE"), "19920918");
    // current_field describes the field accessed last, here HIREDATE, so these two checks must
    // stay directly behind that read.
    EXPECT_EQ(harbour.table.current_field().type, 'D');
    EXPECT_EQ(harbour.table.current_field().length, 8);

    // Field names are cut at the first zero byte, even with junk behind it.
    Opened kunden(fixture("dbase/dbase-rs/KUNDEN-schema-only.DBF"));
    ASSERT_TRUE(kunden.ok);
    EXPECT_TRUE(kunden.table.find_field("K_VORZ"));
    EXPECT_TRUE(kunden.table.find_field("K_PLZ"));

    // The first two records are deleted.
    Opened pyacfl(fixture("dbase/yortus-dbffile/PYACFL.DBF"));
    ASSERT_TRUE(pyacfl.ok);
    pyacfl.table.get(1);
    EXPECT_TRUE(pyacfl.table.deleted());

    // Stars are how a number too wide for its field is stored: no number.
    Opened numbers(fixture("dbase/shapefile-js/number-property.dbf"));
    ASSERT_TRUE(numbers.ok);
    numbers.table.get(1);
    // The result is 0 for stars as well, so the error code is what tells them from a stored zero.
    EXPECT_EQ(numbers.table.number_get_n(1), 0);
    EXPECT_EQ(numbers.ctx.error.code, db_code::not_numeric);

    // The year byte counts from 1900 in some files and is two digits in others.
    Opened dbase03(fixture("dbase/infused-dbf/dbase_03.dbf"));
    EXPECT_EQ(dbase03.table.date_text(), "13.07.05");
    // The text has the form dd.mm.yy, so position 6 is where the year starts; day and month are
    // left out of the check.
    EXPECT_EQ(pyacfl.table.date_text().substr(6), "14");
}

TEST(DbaseTable, RejectsFilesThatAreNoDbaseThreeTable)
{
    struct Case {
        const char* file;
        int code;
    } cases[] = {
        {"dbase/other-versions/dbase_02.dbf", db_code::not_dbase},
        {"dbase/other-versions/dbase_8b.dbf", db_code::not_dbase},
        {"dbase/broken/dbase-rs-fuzz/reader-new-overflow.bin", db_code::not_dbase},
        {"dbase/broken/dbase-rs-fuzz/empty-logical-field.bin", db_code::damaged_table},
        {"dbase/broken/dbase-rs-fuzz/invalid-time-word.bin", db_code::damaged_table},
        {"dbase/broken/dbase-rs-fuzz/julian-day-overflow.bin", db_code::damaged_table},
        {"dbase/broken/dbase-rs-fuzz/oob-memo-field-bytes.bin", db_code::damaged_table},
        // Record length one less than the fields need: no reading of it can be trusted.
        {"dbase/broken/stations_with_deleted.dbf", db_code::damaged_table},
        {"dbase/no-such-file.dbf", db_code::file_missing},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        // A new context for each file, so the code checked below cannot be left over from the case
        // before.
        DbContext ctx;
        Table t(ctx);
        EXPECT_FALSE(t.init(fixture(c.file)));
        EXPECT_EQ(ctx.error.code, c.code) << ctx.error.detail;
    }
    DbContext ctx;
    Table t(ctx);
    // The loop has already checked that this file is refused; this call is made for the wording of
    // the message.
    t.init(fixture("dbase/other-versions/dbase_02.dbf"));
    EXPECT_NE(ctx.error.detail.find(" ist keine dBase III-Datei"), std::string::npos);
}

TEST(DbaseTable, TruncatedFilesAreRefused)
{
    ScratchDir dir;
    auto bytes = test::file_bytes(fixture("dbase/harbour-core/test.dbf"));
    // The cuts fall inside the 32-byte main header, inside the field descriptions, and inside the
    // records: after a header of 386 bytes and 250 records of 200 bytes, 7 bytes of record 251
    // remain.
    for (std::size_t cut : {std::size_t{10}, std::size_t{100}, std::size_t{386 + 200 * 250 + 7}}) {
        SCOPED_TRACE(cut);
        std::string path = dir / "CUT.DBF";
        test::write_file(path, std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        DbContext ctx;
        Table t(ctx);
        EXPECT_FALSE(t.init(path));
        EXPECT_EQ(ctx.error.code, db_code::damaged_table);
    }
    // Just the end-of-file byte missing: every record is there.
    std::string path = dir / "CUT.DBF";
    // Built from the full bytes again, not from the last cut, and shorter by one byte.
    test::write_file(path, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1));
    DbContext ctx;
    Table t(ctx);
    EXPECT_TRUE(t.init(path));
}

TEST(DbaseTable, MovesAndTheEndFlag)
{
    Opened o(fixture("ndx/altemiq-geometry/test.dbf"));
    ASSERT_TRUE(o.ok);
    Table& t = o.table;
    t.get(move::last);
    EXPECT_EQ(t.current_record(), 3);
    t.get(move::next); // past the last record: the flag, and the record stays
    EXPECT_TRUE(t.at_end());
    EXPECT_EQ(t.current_record(), 3);
    EXPECT_EQ(field_text(t, "ID"), "3");
    t.get(move::first);
    t.get(move::previous); // before the first: record 1 again, no flag
    EXPECT_FALSE(t.at_end());
    EXPECT_EQ(t.current_record(), 1);
    t.get(2);
    EXPECT_TRUE(t.deleted());
    // get takes move constants as well as record numbers, and 0 is neither. It reports a range
    // error and leaves record 2 current.
    t.get(0);
    EXPECT_EQ(o.ctx.error.code, db_code::record_range);
    // rfind with position 0 can match at the start alone, so this tests that the message begins
    // with the record number.
    EXPECT_EQ(o.ctx.error.detail.rfind("Datensatz 0 ", 0), 0u);
    EXPECT_EQ(t.current_record(), 2);

    Opened empty(fixture("dbase/ndbfreaderex/TEST1.DBF"));
    // With no records, each of these moves, and record 1 too, ends with the end flag set and no
    // current record.
    for (std::int32_t m : {move::first, move::next, move::last, 1}) {
        empty.table.get(m);
        EXPECT_TRUE(empty.table.at_end());
        EXPECT_EQ(empty.table.current_record(), 0);
    }
}

TEST(DbaseTable, FieldAccessErrors)
{
    Opened o(fixture("ndx/altemiq-geometry/test.dbf"));
    Table& t = o.table;
    t.get(1);
    struct Case {
        int code;
        void (*run)(Table&);
    } cases[] = {
        {db_code::field_get_name, [](Table& x) { x.field_get("NOPE"); }},
        {db_code::field_get_name, [](Table& x) { x.field_get(" ID"); }}, // a leading blank is part of the name
        {db_code::field_get_number, [](Table& x) { x.field_get_n(6); }},
        {db_code::field_put_name, [](Table& x) { x.field_put("NOPE", "1"); }},
        {db_code::field_put_number, [](Table& x) { x.field_put_n(0, "1"); }},
        {db_code::number_field_range, [](Table& x) { x.number_put_n(9, 1); }},
    };
    for (const auto& c : cases) {
        o.ctx.error.clear();
        c.run(t);
        EXPECT_EQ(o.ctx.error.code, c.code);
    }
    // A failed lookup also resets the current field to a blank type and number 0, so the field
    // used before does not linger.
    t.field_get("NOPE");
    EXPECT_EQ(t.current_field().type, ' ');
    EXPECT_EQ(t.current_field().number, 0);
}

class DbaseWrite : public ::testing::Test {
protected:
    // Fixes today's date before any table is made, so the date bytes in the written headers are
    // known.
    void SetUp() override { ctx.today = test::fixed_today; }
    ScratchDir dir;
    DbContext ctx;
};

TEST_F(DbaseWrite, CreateAppendCloseReopen)
{
    // The lines vary in case, line ends and blanks around the separators, and all must be
    // accepted. The lengths given for the date and the logical field are replaced by 8 and 1.
    std::string path = test::make_table(ctx, dir, "KUNDEN", "name;c;20;0\r\nPREIS ; N ; 8; 2\nGEB;D;3;0\nOK;L;5;0\n");
    {
        Table t(ctx);
        ASSERT_TRUE(t.init(dir / "kunden")); // no extension: ".DBF"
        // 32 bytes of main header, 32 for each of the four fields and one terminator byte: 161.
        EXPECT_EQ(t.header_length(), 32 * 4 + 33);
        // The leading 1 is the deletion flag in front of the fields, which makes 38 bytes in all.
        EXPECT_EQ(t.record_length(), 1 + 20 + 8 + 8 + 1);
        EXPECT_EQ(t.field(3).length, 8); // a date is 8 long whatever the line says
        EXPECT_EQ(t.field(2).decimals, 2);
        ASSERT_TRUE(t.use());
        for (int i = 1; i <= 3; ++i) {
            // Starts each record from a blank buffer, since GEB and OK are not filled here.
            t.blank();
            t.field_put("NAME", "Kunde " + std::to_string(i));
            t.number_put_n(2, i * 1.5);
            t.append();
        }
        EXPECT_EQ(t.record_count(), 3);
        t.close();
    }
    auto bytes = test::file_bytes(path);
    EXPECT_EQ(bytes[0], 0x03);
    EXPECT_EQ(bytes[1], 126); // years since 1900
    // Low byte of the record count; the close above must have brought the header up to date.
    EXPECT_EQ(bytes[4], 3);
    // 161 bytes of header, 114 of records and the end-of-file byte: 276.
    EXPECT_EQ(bytes.size(), 161u + 3 * 38 + 1);
    EXPECT_EQ(bytes.back(), 0x1A);
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    EXPECT_EQ(t.date_text(), "27.05.26");
    t.get(2);
    // Compared without trimming: 2 * 1.5 is written with two decimals and right-aligned in 8
    // places. field_put, in contrast, stores text from the left.
    EXPECT_EQ(std::string(t.field_get("PREIS").view()), "    3.00");
    EXPECT_EQ(field_text(t, "name"), "Kunde 2");
}

TEST_F(DbaseWrite, StoringIntoFields)
{
    test::make_table(ctx, dir, "T", "N;N;5;0\nC;C;3;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(dir / "T.DBF") && t.use());
    t.field_put("N", "12");
    EXPECT_EQ(std::string(t.field_get("N").view()), "12   "); // left-aligned, as given
    t.field_put("C", "abcdef");
    EXPECT_EQ(std::string(t.field_get("C").view()), "abc"); // a character field is cut
    EXPECT_EQ(ctx.error.code, 0);
    t.field_put("N", "   42"); // stored as given when it fits
    EXPECT_EQ(std::string(t.field_get("N").view()), "   42");
    // Six digits for five places. A number is not cut like text, because the shortened digits
    // would read as a different value; the field is filled with stars instead.
    t.field_put("N", "123456");
    EXPECT_EQ(std::string(t.field_get("N").view()), "*****");
    EXPECT_EQ(ctx.error.code, db_code::number_overflow);
    // Without this the overflow code from field_put would make the check on number_put_n pass by
    // itself.
    ctx.error.clear();
    t.number_put_n(1, 1234567);
    EXPECT_EQ(std::string(t.field_get("N").view()), "*****");
    EXPECT_EQ(ctx.error.code, db_code::number_overflow);
}

TEST_F(DbaseWrite, DeleteAndRecallNeedACurrentRecord)
{
    std::string path = test::make_table(ctx, dir, "T", "A;C;3;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    // The new table has no current record, so there is nothing to mark; the call must fail and
    // must not append a record.
    t.remove_record();
    EXPECT_EQ(ctx.error.code, db_code::record_range);
    ctx.error.clear();
    t.recall_record();
    EXPECT_EQ(ctx.error.code, db_code::record_range);
    EXPECT_EQ(t.record_count(), 0);
    t.field_put("A", "x");
    t.append();
    // No get is needed in between: append leaves the new record current.
    t.remove_record();
    // Reads the record again, so the flag checked is the stored one.
    t.get(1);
    EXPECT_TRUE(t.deleted());
    t.recall_record();
    t.get(1);
    EXPECT_FALSE(t.deleted());
    EXPECT_EQ(t.record_count(), 1);
}

TEST_F(DbaseWrite, PutOutsideTheCountAppendsAsTheNextRecord)
{
    std::string path = test::make_table(ctx, dir, "T", "A;C;3;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.field_put("A", "one");
    // The table is empty, so 7 lies outside the count and the buffer is appended as record 1
    // rather than leaving a gap. put(0) then adds record 2 in the same way.
    t.put(7);
    EXPECT_EQ(t.current_record(), 1);
    t.put(0);
    EXPECT_EQ(t.record_count(), 2);
}

TEST_F(DbaseWrite, ClosingATableOnlyReadLeavesItsFileAlone)
{
    std::string path = dir.copy("ndx/altemiq-geometry/test.dbf");
    auto before = test::file_bytes(path);
    {
        Table t(ctx);
        ASSERT_TRUE(t.init(path) && t.use());
        t.get(move::last);
        t.close();
    }
    // The whole file is compared, so even a new date in the header would count as a change.
    EXPECT_EQ(test::file_bytes(path), before);
}

TEST_F(DbaseWrite, TableCreateRefusesBadLines)
{
    // detail is the exact text reported with the code. The "a" of the first case is reported as
    // "A", so field names are compared in upper case. The length cases bracket the permitted 1 to
    // 255, and the last one asks for more decimals than the field has places.
    struct Case {
        const char* structure;
        int code;
        const char* detail;
    } cases[] = {
        {"A;C;10;0\na;N;5;0\n", db_code::duplicate_field, "A"},
        {"A;C;0;0\n", db_code::field_length, "0"},
        {"A;C;256;0\n", db_code::field_length, "256"},
        {"A;C;x;0\n", db_code::field_length, "x"},
        {"A;C;10 ;0\n", db_code::field_length, "10 "}, // a blank before the ";" stays
        {"A;N;8\n", db_code::field_decimals, ""},       // a number needs its decimals
        {"A;N;8;-1\n", db_code::field_decimals, "-1"},
        {"A;N;4;5\n", db_code::field_decimals, "5"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.structure);
        test::write_text(dir / "S.TXT", c.structure);
        ctx.error.clear();
        EXPECT_FALSE(TableCreate(ctx, dir / "S.TXT", dir / "X.DBF"));
        EXPECT_EQ(ctx.error.code, c.code);
        EXPECT_EQ(ctx.error.detail, c.detail);
    }
    ctx.error.clear();
    EXPECT_FALSE(TableCreate(ctx, dir / "MISSING.TXT", dir / "X.DBF"));
    EXPECT_EQ(ctx.error.code, db_code::structure_missing);

    // An unknown type becomes "C"; a memo field makes a memo file and version 83h.
    test::make_table(ctx, dir, "M", "A;Q;4;0\nB;memo;99;9\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(dir / "M.DBF"));
    EXPECT_EQ(t.field(1).type, 'C');
    EXPECT_EQ(t.field(2).length, 10);
    EXPECT_EQ(t.version(), 0x83);
    auto memo = test::file_bytes(dir / "M.DBT");
    // A header block of 512 bytes plus the end byte. The assertion also guards the access to
    // memo[512] below.
    ASSERT_EQ(memo.size(), 513u);
    // The file starts with the number of the next free block; block 0 is the header, so an empty
    // memo file says 1.
    EXPECT_EQ(memo[0], 1);
    EXPECT_EQ(memo[512], 0x1A);
}

TEST_F(DbaseWrite, TableNamesAreFoundWithoutRegardToCase)
{
    // Table and memo file each get a spelling that differs from the one asked for. On a
    // case-sensitive file system a plain open would miss both.
    dir.copy("dbase/ndbfreaderex/TEST4D.DBF", "test4d.dbf");
    dir.copy("dbase/ndbfreaderex/TEST4D.dbt", "Test4D.dbt");
    Table t(ctx);
    ASSERT_TRUE(t.init(dir / "TEST4D.DBF") && t.use());
    EXPECT_TRUE(t.memo_file().is_open());
    EXPECT_EQ(ctx.error.code, 0);
}

TEST_F(DbaseWrite, PackRemovesDeletedRecords)
{
    std::string path = dir.copy("dbase/yortus-dbffile/PYACFL.DBF");
    // Raw bytes of the records not marked as deleted, in file order, kept for comparison with the
    // packed table.
    std::vector<std::string> live;
    {
        Table t(ctx);
        ASSERT_TRUE(t.init(path) && t.use());
        for (int i = 1; i <= t.record_count(); ++i) {
            t.get(i);
            if (!t.deleted())
                live.push_back(std::string(t.record().begin(), t.record().end()));
        }
        t.pack();
        EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
        EXPECT_EQ(t.record_count(), 15);
        t.close();
    }
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    // Has to be an assertion, as the count bounds the index into live below.
    ASSERT_EQ(t.record_count(), static_cast<int>(live.size()));
    for (int i = 1; i <= t.record_count(); ++i) {
        t.get(i);
        // Records count from 1 and the vector from 0. Packing must keep both the order and every
        // byte of the remaining records.
        EXPECT_EQ(std::string(t.record().begin(), t.record().end()), live[static_cast<std::size_t>(i - 1)]);
    }
    // A header of 674 bytes, 15 records of 94 and the end-of-file byte make 2085, so the space of
    // the 30 removed records is really given back.
    EXPECT_EQ(std::filesystem::file_size(path), 674u + 15 * 94 + 1);

    // All records deleted: an empty table, on disk too.
    for (int i = 1; i <= t.record_count(); ++i) {
        t.get(i);
        // Marking a record does not lower the count, so the loop reaches all 15; they disappear
        // with the pack that follows.
        t.remove_record();
    }
    t.pack();
    t.close();
    // A second Table reads the header from disk, so the count of 0 does not come from the state of
    // the first one.
    Table again(ctx);
    ASSERT_TRUE(again.init(path));
    EXPECT_EQ(again.record_count(), 0);
}

} // namespace
} // namespace zorv
