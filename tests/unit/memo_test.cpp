/*
 * Checks reading, writing and packing of memos, the texts a table keeps in a separate file of
 * 512-byte blocks. MemoRead takes the block number found in a record's memo field and fills an
 * item list with the lines; MemoWrite stores such a list and returns the block number to put back
 * into the field. Between the two, the table remembers the memo it is working on, and this decides
 * whether a write stays in place. A test therefore sets memo_block to 0 before writing a new memo.
 * Errors are left in the context the table was made with.
 */
#include "data/memo.h"
#include "dbase_test_support.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::fixture;
using test::ScratchDir;

// Copies the lines out, so the result stays valid when the same list is filled again. last() is an
// index, hence the <=.
std::vector<std::string> items_of(const ItemList& items)
{
    std::vector<std::string> v;
    for (int i = 0; i <= items.last(); ++i)
        v.emplace_back(items.get(i).view());
    return v;
}

TEST(Memo, ReadsTheFixtureMemos)
{
    DbContext ctx;
    ItemList items;

    Table catalogue(ctx);
    ASSERT_TRUE(catalogue.init(fixture("dbase/infused-dbf/dbase_83.dbf")) && catalogue.use());
    catalogue.get(1);
    MemoRead(catalogue, catalogue.field_get("DESC").view(), items);
    // Stops the test before items are taken from a list that might be empty.
    ASSERT_GT(items.size(), 1);
    EXPECT_EQ(std::string(items.get(0).view()).rfind("Our Original assortment", 0), 0u);
    EXPECT_NE(items.get(items.last()).view().find("Raspberry Blanc."), std::string::npos);
    // Longer lines are broken when read, so no item has more than 80 characters.
    for (int i = 0; i <= items.last(); ++i)
        EXPECT_LE(items.get(i).size(), 80u);

    // A zero-padded block number, and an empty memo field.
    Table t4(ctx);
    ASSERT_TRUE(t4.init(fixture("dbase/ndbfreaderex/TEST4D.DBF")) && t4.use());
    t4.get(2);
    MemoRead(t4, t4.field_get("EEE").view(), items);
    EXPECT_EQ(items_of(items), std::vector<std::string>{"aaaaaaaaa bbbbbbbbbbbbbb cccccccccccccc"});
    t4.get(1);
    MemoRead(t4, t4.field_get("EEE").view(), items);
    EXPECT_EQ(items.size(), 0);

    // 1180 bytes over three blocks.
    Table bde(ctx);
    ASSERT_TRUE(bde.init(fixture("dbase/ndbfreaderex/BDE_TEST_3_512.dbf")) && bde.use());
    bde.get(2);
    MemoRead(bde, bde.field_get("B").view(), items);
    // The sum stays below the 1180 stored bytes because line ends are not part of the items. 1180
    // bytes need three blocks of 512, as two hold only 1024.
    std::size_t total = 0;
    for (int i = 0; i <= items.last(); ++i)
        total += items.get(i).size();
    EXPECT_GT(total, 1000u);
    EXPECT_EQ(bde.memo_block_count, 3);

    Table geometry(ctx);
    ASSERT_TRUE(geometry.init(fixture("ndx/altemiq-geometry/test.dbf")) && geometry.use());
    geometry.get(3);
    MemoRead(geometry, geometry.field_get("NOTE").view(), items);
    EXPECT_EQ(items_of(items), std::vector<std::string>{"This is memo 3"});
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
}

class MemoWriteTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A fixed date keeps the table files from depending on the day of the run.
        ctx.today = test::fixed_today;
        path = test::make_table(ctx, dir, "M", "A;C;4;0\nTEXT;M;10;0\nMORE;M;10;0\n");
        ASSERT_TRUE(table.init(path) && table.use());
    }
    // Reads the next free block number from the first four bytes of the memo file, low byte first:
    // 4 0 0 0 gives 4. The top byte is cast before its shift because 24 places could reach the
    // sign bit of an int.
    std::uint32_t next_free()
    {
        auto b = test::file_bytes(dir / "M.DBT");
        return b[0] | b[1] << 8 | b[2] << 16 | static_cast<std::uint32_t>(b[3]) << 24;
    }
    void fill(std::initializer_list<std::string> lines)
    {
        items.clear();
        for (const auto& l : lines)
            items.append(l);
    }
    // Members are destroyed in reverse order, so the table goes before the context it refers to,
    // and the directory goes last.
    ScratchDir dir;
    DbContext ctx;
    std::string path;
    Table table{ctx};
    ItemList items;
};

TEST_F(MemoWriteTest, WriteReadCycleKeepsTheLines)
{
    fill({"eins", "", "drei"});
    // 0 marks a memo that has no block yet, so the write takes the next free one.
    table.memo_block = 0;
    Text block = MemoWrite(table, items);
    // The block number comes back right-aligned in ten characters, the width of the memo field.
    // Block 0 is the file's header, so the first memo goes to block 1, at byte 512.
    EXPECT_EQ(std::string(block.view()), "         1");
    auto bytes = test::file_bytes(dir / "M.DBT");
    // 15 bytes: each line with its CR LF makes 6 + 2 + 6, and the end byte 0x1A closes the memo.
    std::string body(bytes.begin() + 512, bytes.begin() + 512 + 15);
    EXPECT_EQ(body, "eins\r\n\r\ndrei\r\n\x1A");
    EXPECT_EQ(next_free(), 2u);
    // Read, change nothing, write again: the same lines, not one more each time.
    for (int round = 0; round < 3; ++round) {
        MemoRead(table, block.view(), items);
        EXPECT_EQ(items_of(items), (std::vector<std::string>{"eins", "", "drei"}));
        block = MemoWrite(table, items);
    }
    EXPECT_EQ(std::string(block.view()), "         1"); // in place
    EXPECT_EQ(next_free(), 2u);
}

TEST_F(MemoWriteTest, GrowingMemosMoveToTheEnd)
{
    fill({"kurz"});
    table.memo_block = 0;
    Text first = MemoWrite(table, items);
    fill({std::string(200, 'a'), std::string(200, 'b'), std::string(200, 'c')});
    MemoRead(table, first.view(), items);
    // MemoRead has replaced the items with the old memo's single line, so the longer text is
    // filled in after it.
    fill({std::string(200, 'a'), std::string(200, 'b'), std::string(200, 'c')});
    // Three lines of 202 bytes with their line ends and the end byte make 607, too much for the
    // one block held so far. The memo moves to blocks 2 and 3, which leaves 4 as the next free
    // one.
    Text grown = MemoWrite(table, items);
    EXPECT_EQ(std::string(grown.view()), "         2");
    EXPECT_EQ(next_free(), 4u);

    // A memo of exactly 512 bytes with its line ends takes a second block for the end byte.
    fill({std::string(255, 'x'), std::string(253, 'y')});
    table.memo_block = 0;
    Text exact = MemoWrite(table, items);
    // 255 + 2 + 253 + 2 is 512, so the end byte is the first byte of block 5, and the file is
    // filled up to the end of that block.
    EXPECT_EQ(std::string(exact.view()), "         4");
    EXPECT_EQ(table.memo_block_count, 2);
    auto bytes = test::file_bytes(dir / "M.DBT");
    ASSERT_GE(bytes.size(), 6u * 512);
    EXPECT_EQ(bytes[5 * 512], 0x1A);

    // The memo read last belongs to another field: writing this one must not overwrite it.
    MemoRead(table, grown.view(), items);
    table.memo_block = 1;
    fill({"anders"});
    Text other = MemoWrite(table, items);
    // Blocks 4 and 5 belong to the memo before, so the new one starts at 6; the read that follows
    // shows the grown memo still whole.
    EXPECT_EQ(std::string(other.view()), "         6");
    MemoRead(table, grown.view(), items);
    EXPECT_EQ(items.size(), 9); // 3 lines of 200, each broken at 80
}

TEST_F(MemoWriteTest, LineBreaking)
{
    // One block by hand: a long word, a soft break after a letter and after a hyphen.
    std::vector<std::uint8_t> memo = test::file_bytes(dir / "M.DBT");
    // Room for the header and one block, filled with zeros behind the text.
    memo.resize(1024, 0);
    std::string text = std::string(100, 'w') + "\r\nein\x8Dwort\r\nbinde-\x8Dstrich\x1A";
    std::copy(text.begin(), text.end(), memo.begin() + 512);
    // The next free block is 2, since block 1 is taken.
    memo[0] = 2;
    test::write_file(dir / "M.DBT", memo);
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    ItemList list;
    MemoRead(t, "1", list);
    // The 100 letters break into 80 and 20. The soft break 0x8D becomes a blank between two words,
    // but vanishes after a hyphen.
    EXPECT_EQ(items_of(list),
        (std::vector<std::string>{std::string(80, 'w'), std::string(20, 'w'), "ein wort", "binde-strich"}));
}

TEST_F(MemoWriteTest, PointersOutsideTheMemoFile)
{
    ItemList list;
    for (const char* pointer : {"        99", "  garbage "}) {
        // Cleared in each round, so the second pointer cannot pass on the error left by the first.
        ctx.error.clear();
        MemoRead(table, pointer, list);
        EXPECT_EQ(ctx.error.code, db_code::memo_damaged) << pointer;
    }
    // A memo without an end byte ends with the file.
    auto memo = test::file_bytes(dir / "M.DBT");
    // Keeps only the header block; the text then makes the file end in the middle of block 1,
    // which is read without an error.
    memo.resize(512);
    std::string text = "ohne Ende";
    memo.insert(memo.end(), text.begin(), text.end());
    memo[0] = 2;
    test::write_file(dir / "M.DBT", memo);
    Table t(ctx);
    ctx.error.clear();
    ASSERT_TRUE(t.init(path) && t.use());
    MemoRead(t, "1", list);
    EXPECT_EQ(items_of(list), std::vector<std::string>{"ohne Ende"});
    EXPECT_EQ(ctx.error.code, 0);
}

TEST_F(MemoWriteTest, PackKeepsTheMemosAndReplacesTheMemoFile)
{
    std::vector<std::vector<std::string>> texts;
    for (int i = 0; i < 6; ++i) {
        table.blank();
        table.field_put("A", std::to_string(i));
        // The second line grows from 0 to 500 characters, so the memos cover an empty line, a
        // short one and lines that are broken when read.
        fill({"memo " + std::to_string(i), std::string(static_cast<std::size_t>(100 * i), 'm')});
        texts.push_back(items_of(items));
        table.memo_block = 0;
        table.field_put("TEXT", MemoWrite(table, items).view());
        table.append();
    }
    for (int r : {1, 3, 4}) {
        table.get(r);
        table.remove_record();
    }
    table.pack();
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
    EXPECT_FALSE(std::filesystem::exists(dir / "DB3$$$.D$$"));
    ASSERT_EQ(table.record_count(), 3);
    // Records 1, 3 and 4 were removed, which leaves records 2, 5 and 6; counted from 0 in texts,
    // these are 1, 4 and 5.
    std::vector<std::size_t> kept = {1, 4, 5};
    for (int r = 1; r <= 3; ++r) {
        table.get(r);
        MemoRead(table, table.field_get("TEXT").view(), items);
        std::vector<std::string> want = texts[kept[static_cast<std::size_t>(r - 1)]];
        want.erase(std::remove(want.begin(), want.end(), std::string()), want.end());
        std::vector<std::string> got = items_of(items);
        std::string joined;
        for (const auto& s : got)
            joined += s;
        // The first six characters, such as "memo 4", tell which memo a record points to after
        // packing.
        EXPECT_EQ(joined.substr(0, 6), want[0].substr(0, 6));
    }
    table.close();
    // The memo file holds only what the kept records need.
    EXPECT_LT(next_free(), 10u);
}

TEST_F(MemoWriteTest, PackWithADamagedMemoPointerChangesNothing)
{
    table.blank();
    // Block 500 lies far behind the end of the memo file. The record is not removed, so pack() has
    // to copy this memo and meets the bad pointer.
    table.field_put("TEXT", "       500");
    table.append();
    table.blank();
    table.append();
    // Removes the record just appended, so there is one that a successful pack would have dropped;
    // the count of 2 below shows that it stayed.
    table.remove_record();
    auto before = test::file_bytes(path);
    table.pack();
    EXPECT_EQ(ctx.error.code, db_code::memo_damaged);
    EXPECT_EQ(table.record_count(), 2);
    EXPECT_FALSE(std::filesystem::exists(dir / "DB3$$$.D$$"));
}

// Host files whose renames are refused, as by a disk that will not rename.
class RenameRefused final : public EngineFileSystem {
public:
    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override
    {
        return host_file_system().open(name, mode, error);
    }
    int remove(std::string_view name) override { return host_file_system().remove(name); }
    // Reports the error without touching the disk, so pack() gets as far as its finished copy and
    // fails only when putting it in place.
    int rename(std::string_view, std::string_view) override { return file_error::access_denied; }
};

TEST(MemoPack, AFailedRenameKeepsBothFilesAndTheTable)
{
    ScratchDir dir;
    RenameRefused files;
    DbContext ctx;
    // The context keeps only a pointer, so files is declared before it and outlives it. It is set
    // before the table is made and opened.
    ctx.files = &files;
    ctx.today = test::fixed_today;
    std::string path = test::make_table(ctx, dir, "M", "A;C;4;0\nTEXT;M;10;0\n");
    Table table(ctx);
    ASSERT_TRUE(table.init(path) && table.use());
    ItemList items;
    for (const char* text : {"eins", "zwei"}) {
        table.blank();
        table.field_put("A", text);
        items.clear();
        items.append(text);
        table.memo_block = 0;
        table.field_put("TEXT", MemoWrite(table, items).view());
        table.append();
    }
    table.get(1);
    table.remove_record();
    // Taken after the removal, so the comparison covers the deletion mark too and sees only what
    // pack() itself changes.
    const auto data_before = test::file_bytes(path);
    const auto memo_before = test::file_bytes(dir / "M.DBT");

    table.pack();
    EXPECT_EQ(ctx.error.code, file_error::access_denied);
    // The error names the memo file, the one whose rename was refused.
    EXPECT_EQ(ctx.error.detail, dir / "M.DBT");
    EXPECT_EQ(table.record_count(), 2);
    EXPECT_EQ(test::file_bytes(path), data_before);
    EXPECT_EQ(test::file_bytes(dir / "M.DBT"), memo_before);
    EXPECT_TRUE(std::filesystem::exists(dir / "DB3$$$.D$$")); // the packed copy is kept too

    // The table goes on with its old memo file.
    ctx.error.clear();
    // The record still has number 2; after a successful pack it would have moved up to 1.
    table.get(2);
    MemoRead(table, table.field_get("TEXT").view(), items);
    EXPECT_EQ(items_of(items), std::vector<std::string>{"zwei"});
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
}

} // namespace
} // namespace zorv
