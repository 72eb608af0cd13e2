/*
 * Tests the dBase NDX index engine through Table, on ready-made fixture files and on indexes built
 * in a scratch directory. Tables get records by blank, field_put and append, or change them by
 * get, field_put and put, while the open indexes follow along. The resulting file is then read by
 * walk_ndx, which shares no code with the engine, so both sides cannot agree on the same mistake.
 * The tests that write call close or pack before that walk. Errors are collected in the DbContext
 * that the tables are given, so tests clear ctx.error before a step whose own outcome they check.
 */
#include "data/dbase_table.h"
#include "data/ndx_index.h"
#include "dbase_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <functional>
#include <random>

namespace zorv {
namespace {

using test::field_text;
using test::fixture;
using test::ScratchDir;

// An NDX reader of its own, straight from the bytes, to check what the engine writes: node
// sizes, equal leaf depth, every branch key equal to the largest key on its left, and the
// entries in order.
struct NdxWalk {
    // Empty when all checks passed; otherwise names a check that failed, and the entries may then
    // be incomplete.
    std::string problem;
    // Key bytes and record number, gathered from the leaves from left to right.
    std::vector<std::pair<std::string, std::uint32_t>> entries;
    // Number of levels, with the root counted as 1.
    int depth = 0;
    std::uint32_t root = 0;
    bool numeric = false;
};

std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at)
{
    // Low byte first. The top byte is widened to unsigned before the shift, since as an int a
    // value of 128 or more would run into the sign bit.
    return b[at] | b[at + 1] << 8 | b[at + 2] << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

double as_double(const std::string& key)
{
    double d;
    // Copies the bytes because a string's data need not be aligned for a double. The key must hold
    // at least 8 bytes.
    std::memcpy(&d, key.data(), 8);
    return d;
}

NdxWalk walk_ndx(const std::string& path)
{
    NdxWalk w;
    auto b = test::file_bytes(path);
    // The smallest index is a header block and one node, and blocks are 512 bytes, so the length
    // must be a multiple of that.
    if (b.size() < 1024 || b.size() % 512 != 0)
        return w.problem = "size", w;
    w.root = u32(b, 0);
    std::uint32_t blocks = u32(b, 4);
    int key_length = b[12] | b[13] << 8;
    int per_node = b[14] | b[15] << 8;
    w.numeric = (b[16] | b[17] << 8) != 0;
    int group = b[18] | b[19] << 8;
    // The header's next free block must be the one just behind the file's end: a file of 1024
    // bytes has to say 2.
    if (blocks * 512u != b.size())
        return w.problem = "next free block", w;
    // Numeric keys compare as doubles, since their stored bytes do not sort by value; character
    // keys compare as unsigned bytes.
    auto less = [&](const std::string& x, const std::string& y) {
        return w.numeric ? as_double(x) < as_double(y) : x < y;
    };
    // Set by the first leaf reached; the other leaves are compared with it.
    int leaf_depth = -1;
    // Returns the largest key below the node.
    std::function<std::string(std::uint32_t, int)> visit = [&](std::uint32_t block, int depth) -> std::string {
        // Block 0 is the header and can be no node. The depth limit ends the recursion if child
        // pointers form a loop.
        if (!w.problem.empty() || block == 0 || block >= blocks || depth > 30)
            return w.problem = "child pointer", std::string();
        std::size_t base = block * 512u;
        int n = static_cast<int>(u32(b, base));
        // Checked before a key is read, because the count decides how far into the node the loops
        // below go.
        if (n > per_node)
            return w.problem = "key count", std::string();
        auto key = [&](int i) {
            // A node starts with its 4-byte count. Each group then holds a child pointer, a record
            // number and the key, so the key begins 8 bytes into its group. With groups of 20
            // bytes, key(1) starts at base + 4 + 20 + 8 = base + 32.
            return std::string(reinterpret_cast<const char*>(&b[base + 4 + i * group + 8]), key_length);
        };
        // A leaf has 0 as its first child pointer, which cannot be mistaken for a child because
        // block 0 is the header.
        if (u32(b, base + 4) == 0) { // leaf
            if (leaf_depth < 0)
                leaf_depth = depth;
            if (leaf_depth != depth)
                return w.problem = "leaf depth", std::string();
            for (int i = 0; i < n; ++i)
                w.entries.emplace_back(key(i), u32(b, base + 4 + i * group + 4));
            return n > 0 ? key(n - 1) : std::string();
        }
        std::string largest;
        // A branch with n keys has n + 1 children. The last child has no key beside it, so its
        // largest key is not compared here but handed up to be checked by the parent.
        for (int i = 0; i <= n; ++i) {
            largest = visit(u32(b, base + 4 + i * group), depth + 1);
            if (i < n && largest != key(i))
                return w.problem = "branch key", std::string();
        }
        return largest;
    };
    visit(w.root, 1);
    w.depth = leaf_depth;
    // Neighbours may be equal, as an index can hold the same key for several records; only a step
    // down is an error.
    for (std::size_t i = 1; w.problem.empty() && i < w.entries.size(); ++i)
        if (less(w.entries[i].first, w.entries[i - 1].first))
            w.problem = "order";
    return w;
}

// Cuts the four characters of ".ndx", as the tests pass index names to open_index_list without the
// extension.
std::string strip_ndx(const std::string& path) { return path.substr(0, path.size() - 4); }

// All records in the order the active index gives.
std::vector<std::int32_t> scan(Table& t)
{
    std::vector<std::int32_t> order;
    t.get(move::first);
    // The size limit ends the scan should a faulty index lead round in a circle. The table is left
    // where the scan stopped.
    while (!t.at_end() && t.current_record() != 0 && order.size() < 100000) {
        order.push_back(t.current_record());
        t.get(move::next);
    }
    return order;
}

TEST(NdxIndex, ReadsTheFixtureIndexesInKeyOrder)
{
    struct Case {
        const char* table;
        const char* index;
        std::size_t entries;
        // Expected start of the order; an empty list checks nothing.
        std::vector<std::int32_t> first;
        // 0 means that the last record is not checked.
        std::int32_t last;
    } cases[] = {
        {"ndx/dbd-xbase/ndx-char.dbf", "ndx/dbd-xbase/ndx-char.ndx", 28, {4, 20, 1}, 12},
        {"ndx/dbd-xbase/ndx-num.dbf", "ndx/dbd-xbase/ndx-num.ndx", 594, {}, 0},
        {"ndx/dbd-xbase/ndx-date.dbf", "ndx/dbd-xbase/ndx-date.ndx", 297, {}, 0},
        {"ndx/altemiq-geometry/test.dbf", "ndx/altemiq-geometry/test.ndx", 3, {1, 2, 3}, 3},
        {"ndx/ndbfreaderex/test_ix.DBF", "ndx/ndbfreaderex/test_ix.NDX", 15, {11}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        NdxWalk w = walk_ndx(fixture(c.index));
        ASSERT_EQ(w.problem, "");
        DbContext ctx;
        Table t(ctx);
        ASSERT_TRUE(t.init(fixture(c.table)) && t.use());
        t.open_index_list(strip_ndx(fixture(c.index)));
        ASSERT_TRUE(t.index_active()) << ctx.error.detail;
        std::vector<std::int32_t> order = scan(t);
        EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
        ASSERT_EQ(order.size(), c.entries);
        // The engine's order must match the walk of the raw bytes, record by record.
        for (std::size_t i = 0; i < order.size(); ++i)
            EXPECT_EQ(static_cast<std::uint32_t>(order[i]), w.entries[i].second);
        for (std::size_t i = 0; i < c.first.size(); ++i)
            EXPECT_EQ(order[i], c.first[i]);
        if (c.last) {
            EXPECT_EQ(order.back(), c.last);
        }
        // Backwards from the last key gives the same order reversed.
        t.get(move::last);
        std::vector<std::int32_t> back;
        // Counts steps instead of testing for the start of the table, so moving back past the
        // first key does not affect the result.
        for (std::size_t i = 0; i < order.size(); ++i) {
            back.push_back(t.current_record());
            t.get(move::previous);
        }
        std::reverse(back.begin(), back.end());
        EXPECT_EQ(back, order);
    }
}

TEST(NdxIndex, SeeksInTheFixtureIndexes)
{
    DbContext ctx;
    Table chars(ctx);
    ASSERT_TRUE(chars.init(fixture("ndx/dbd-xbase/ndx-char.dbf")) && chars.use());
    chars.open_index_list(strip_ndx(fixture("ndx/dbd-xbase/ndx-char.ndx")));
    struct Case {
        const char* key;
        bool exact;
        std::int32_t record;
    } cases[] = {
        {"1", true, 4},   // the first of two equal keys
        {"10", true, 1},
        {"9", true, 12},
        {"99", true, 0},
        {"1", false, 4},  // a prefix: the first key that begins with it
        {"99", false, 0},
    };
    for (const auto& c : cases) {
        // Decides whether seek wants the whole key or takes a prefix, so it must be set before the
        // call.
        ctx.exact = c.exact;
        EXPECT_EQ(chars.seek(c.key), c.record) << c.key << " " << c.exact;
        EXPECT_EQ(chars.found(), c.record != 0);
    }

    Table numbers(ctx);
    ASSERT_TRUE(numbers.init(fixture("ndx/dbd-xbase/ndx-num.dbf")) && numbers.use());
    numbers.open_index_list(strip_ndx(fixture("ndx/dbd-xbase/ndx-num.ndx")));
    // Drops anything reported so far, so the check of the code below speaks for this numeric
    // search alone.
    ctx.error.clear();
    std::int32_t r = numbers.seek("1050   "); // trailing blanks end the number
    ASSERT_GT(r, 0);
    EXPECT_EQ(field_text(numbers, "FIELD1"), "1050");
    EXPECT_EQ(ctx.error.code, 0);
    EXPECT_EQ(numbers.seek("1100"), 0);

    // dBase keeps dates as Julian day numbers: recognised, and searched the same way.
    Table dates(ctx);
    ASSERT_TRUE(dates.init(fixture("ndx/dbd-xbase/ndx-date.dbf")) && dates.use());
    dates.open_index_list(strip_ndx(fixture("ndx/dbd-xbase/ndx-date.ndx")));
    EXPECT_EQ(dates.index(1)->date_keys(), DateKeys::julian);
    ASSERT_GT(dates.seek("19970909"), 0);
    EXPECT_EQ(field_text(dates, "FIELD1"), "19970909");
    ASSERT_GT(dates.seek("19971216"), 0);
    // One day after a date that was found: the search must not settle for the nearest key.
    EXPECT_EQ(dates.seek("19971217"), 0);
}

class NdxWrite : public ::testing::Test {
protected:
    // Pins the date before a test makes its table, so nothing that depends on ctx.today changes
    // from run to run.
    void SetUp() override { ctx.today = test::fixed_today; }
    // The structure has one line per field: name, type, width and decimals.
    std::string table(const std::string& structure)
    {
        return test::make_table(ctx, dir, "T", structure);
    }
    ScratchDir dir;
    DbContext ctx;
};

TEST_F(NdxWrite, InsertsSplitsAndKeepsEqualKeysInOrder)
{
    std::string path = table("N;N;10;2\nC;C;12;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "N", "n");
    ASSERT_TRUE(t.index_active());
    // A fixed seed gives the same keys, and so the same splits, on every run.
    std::mt19937 rng(7);
    std::vector<double> values;
    for (int i = 0; i < 3000; ++i) {
        // Gives 400 whole numbers from -200 to 199, plus 0, 0.25 or 0.5. That is at most 1200
        // different values for 3000 records, so equal keys are certain, and the fractions fit the
        // field's two decimals exactly.
        double v = static_cast<int>(rng() % 400) - 200 + (i % 3) * 0.25;
        values.push_back(v);
        t.blank();
        t.number_put_n(1, v);
        t.append();
    }
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
    t.close();
    NdxWalk w = walk_ndx(dir / "N.NDX");
    ASSERT_EQ(w.problem, "");
    // At least three levels, so branch nodes have split as well as leaves.
    EXPECT_GT(w.depth, 2);
    EXPECT_NE(w.root, 1u); // the root split
    ASSERT_EQ(w.entries.size(), values.size());
    for (std::size_t i = 1; i < w.entries.size(); ++i)
        if (as_double(w.entries[i].first) == as_double(w.entries[i - 1].first)) {
            EXPECT_LT(w.entries[i - 1].second, w.entries[i].second); // insertion order
        }
    EXPECT_EQ(as_double(w.entries.front().first), *std::min_element(values.begin(), values.end()));
}

TEST_F(NdxWrite, RewritesMoveChangedKeysAndLeaveUnchangedOnes)
{
    std::string path = table("C;C;6;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "C", "C");
    for (int i = 0; i < 400; ++i) {
        t.blank();
        char key[8];
        // Record r gets key K followed by r - 1 in four digits: record 1 has K0000, record 400 has
        // K0399.
        std::snprintf(key, sizeof key, "K%04d", i);
        t.field_put("C", key);
        t.append();
    }
    // The same key written again: no second entry.
    t.get(17);
    t.put(17);
    t.put(0 + 17);
    // Keys 100..299 move behind all others: whole leaves empty and leave their parents.
    for (int r = 101; r <= 300; ++r) {
        t.get(r);
        t.field_put("C", "Z" + std::to_string(r));
        t.put(r);
    }
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
    t.close();
    NdxWalk w = walk_ndx(dir / "C.NDX");
    ASSERT_EQ(w.problem, "");
    ASSERT_EQ(w.entries.size(), 400u);
    // Records 1 to 100 keep positions 0 to 99. Records 301 to 400 close up behind them, so
    // position 100 is record 301 and the moved keys start at position 200 with Z101.
    EXPECT_EQ(w.entries[100].second, 301u);
    EXPECT_EQ(w.entries[200].first.substr(0, 4), "Z101");

    // Reopened, the index still finds every record.
    ASSERT_TRUE(t.init(path) && t.use());
    t.open_index_list(dir / "C");
    ASSERT_TRUE(t.index_active()) << ctx.error.code << ctx.error.detail;
    EXPECT_EQ(t.seek("Z250"), 250);
    EXPECT_EQ(t.seek("K0050"), 51);
    EXPECT_EQ(scan(t).size(), 400u);
}

TEST_F(NdxWrite, ShrinkingToNothingLeavesAnEmptyLeaf)
{
    std::string path = table("C;C;4;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "C", "C");
    for (int i = 0; i < 60; ++i) {
        t.blank();
        // Keys A100 to A159 for records 1 to 60.
        t.field_put("C", "A" + std::to_string(100 + i));
        t.append();
    }
    // Every key moves to the front, one after the other, in reverse: every old leaf empties.
    for (int r = 60; r >= 1; --r) {
        t.get(r);
        // A digit sorts before "A", and going down from 0160 to 0101 makes each new key smaller
        // than all keys already there. In the end record 1 is in front again.
        t.field_put("C", "0" + std::to_string(100 + r));
        t.put(r);
    }
    t.close();
    NdxWalk w = walk_ndx(dir / "C.NDX");
    ASSERT_EQ(w.problem, "");
    ASSERT_EQ(w.entries.size(), 60u);
    EXPECT_EQ(w.entries.front().second, 1u);
}

TEST_F(NdxWrite, CharacterKeysSortByBytesAndCombineFields)
{
    std::string path = table("A;C;3;0\nB;C;2;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    for (const char* v : {"b", "B", "a", "A", "_"}) {
        t.blank();
        t.field_put("A", v);
        t.field_put("B", "x");
        t.append();
    }
    t.create_index(dir / "AB", "A + B");
    ASSERT_TRUE(t.index_active());
    EXPECT_EQ(t.current_record(), 4); // after the build: the first in key order
    // The keys begin with the bytes A 65, B 66, _ 95, a 97 and b 98, which are records 4, 2, 5, 3
    // and 1.
    EXPECT_EQ(scan(t), (std::vector<std::int32_t>{4, 2, 5, 3, 1}));
    // Both fields count with their full widths: 3 + 2 = 5.
    EXPECT_EQ(t.index(1)->key_length(), 5);
}

TEST_F(NdxWrite, KeyExpressionErrors)
{
    std::string path = table("A;C;60;0\nB;C;60;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    // An unknown field, a key of 60 + 60 = 120 characters, and an expression of 101 characters.
    for (const std::string& expression : {std::string("A+NOPE"), std::string("A+B"), std::string(101, 'A')}) {
        ctx.error.clear();
        t.create_index(dir / "X", expression);
        EXPECT_EQ(ctx.error.code, db_code::key_expression) << expression;
        EXPECT_FALSE(t.index_active());
    }
    ctx.error.clear();
    t.open_index_list(dir / "MISSING");
    EXPECT_EQ(ctx.error.code, db_code::file_missing);
    EXPECT_FALSE(t.index_active());

    // An index of a field this table lacks: every record it positions on reports the key,
    // the one a search found too.
    t.create_index(dir / "AIX", "A");
    t.blank();
    t.field_put("A", "x");
    t.append();
    t.close();
    Table other(ctx);
    // This table has a field B only. It gets one record, so that record 1, which the index names,
    // exists here too.
    ASSERT_TRUE(other.init(test::make_table(ctx, dir, "O", "B;C;60;0\n")) && other.use());
    other.append();
    other.open_index_list(dir / "AIX");
    // The index opens although its expression cannot be worked out for this table.
    ASSERT_TRUE(other.index_active());
    ctx.error.clear();
    // The search itself needs only the keys in the file, so it finds record 1 and still reports
    // the error.
    EXPECT_EQ(other.seek("x"), 1);
    EXPECT_EQ(ctx.error.code, db_code::key_expression);
    // Cleared again, so that get has to report the error on its own account.
    ctx.error.clear();
    other.get(1);
    EXPECT_EQ(ctx.error.code, db_code::key_expression);
}

TEST_F(NdxWrite, IndexListSlots)
{
    std::string path = table("A;C;4;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "I1", "A");
    t.create_index(dir / "I2", "A");
    t.open_index_list("," + (dir / "I1")); // slot 1 stays empty: no index positions the table
    EXPECT_FALSE(t.index_active());
    // The name after the comma went to slot 2: slots count from 1, and an empty one is not closed
    // up.
    EXPECT_NE(t.index(2), nullptr);
    // A blank separates names just as the comma does.
    t.open_index_list((dir / "I1") + " " + (dir / "I2"));
    EXPECT_TRUE(t.index_active());
    ASSERT_NE(t.index(2), nullptr);
    // Both open indexes follow the records written.
    t.blank();
    t.field_put("A", "q");
    t.append();
    t.close();
    EXPECT_EQ(walk_ndx(dir / "I1.NDX").entries.size(), 1u);
    EXPECT_EQ(walk_ndx(dir / "I2.NDX").entries.size(), 1u);
}

TEST_F(NdxWrite, NumericKeysReadTheWayFieldsStoreThem)
{
    std::string path = table("N;N;8;0\nD;D;8;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "N", "N");
    for (const char* v : {"10", "-5", "3", "-0", "  7  "}) {
        t.blank();
        t.field_put("N", v); // left-aligned with trailing blanks
        t.append();
    }
    EXPECT_EQ(ctx.error.code, 0) << ctx.error.detail;
    // By value: -5, 0, 3, 7, 10. Sorted as text, "10" would come before "3".
    EXPECT_EQ(scan(t), (std::vector<std::int32_t>{2, 4, 3, 5, 1}));
    ctx.exact = true;
    // Record 4 was written as "-0", and a search for "0" must find it.
    EXPECT_EQ(t.seek("0"), 4);

    // Dates of indexes we create are the yyyymmdd number.
    t.create_index(dir / "D", "D");
    // Only record 1 gets a date, and its key must come out as the last one in the index.
    t.get(1);
    t.field_put("D", "19970909");
    t.put(1);
    t.close();
    NdxWalk w = walk_ndx(dir / "D.NDX");
    ASSERT_EQ(w.problem, "");
    EXPECT_EQ(as_double(w.entries.back().first), 19970909.0);
}

// Every numeric key holds the number its field's text stands for, to the last bit, whether
// the text is a plain decimal or needs the full reading (exponent, many digits, stray signs).
TEST_F(NdxWrite, NumericKeysAreTheExactNumbersOfTheirTexts)
{
    // The texts below may have more than six decimals or an exponent. They go in through field_put
    // as text, and the key is expected to follow that text, not a value rounded to the field's
    // decimals.
    std::string path = table("N;N;20;6\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "N", "N");
    const std::vector<std::pair<const char*, double>> cases = {
        {"0.1", 0.1}, {"123.45", 123.45}, {"-0.000005", -0.000005}, {"  42  ", 42},
        {"999999999999999", 999999999999999.0}, {"99999999.9999999", 99999999.9999999},
        {"1234567890123456", 1234567890123456.0}, {"0.30000000000000004", 0.30000000000000004},
        {"+7", 7}, {".5", 0.5}, {"5.", 5}, {"-0", 0}, {"1e3", 1000}, {"-2.5E-3", -0.0025},
        {"000000000000000012", 12}, {"314159.265358", 314159.265358}};
    for (const auto& c : cases) {
        t.blank();
        t.field_put("N", c.first);
        t.append();
        ASSERT_EQ(ctx.error.code, 0) << c.first << ": " << ctx.error.detail;
    }
    t.close();
    NdxWalk w = walk_ndx(dir / "N.NDX");
    ASSERT_EQ(w.problem, "");
    ASSERT_EQ(w.entries.size(), cases.size());
    for (const auto& [key, record] : w.entries) {
        // Records were appended in the order of the cases, so record 1 belongs to cases[0]. The
        // entries themselves come in key order.
        const auto& c = cases[record - 1];
        double got = as_double(key);
        // Compares the bits because == takes -0 and 0 as equal: the text "-0" must give a key of
        // plain 0.
        EXPECT_EQ(std::memcmp(&got, &c.second, 8), 0) << c.first << " gave " << got;
    }
}

TEST_F(NdxWrite, UpdatesOfAJulianDateIndexStayJulian)
{
    // Works on copies, since the append below changes both the table and its index.
    std::string path = dir.copy("ndx/dbd-xbase/ndx-date.dbf");
    dir.copy("ndx/dbd-xbase/ndx-date.ndx");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.open_index_list(dir / "ndx-date");
    t.blank();
    t.field_put("FIELD1", "19971001");
    t.append();
    t.close();
    NdxWalk w = walk_ndx(dir / "ndx-date.ndx");
    ASSERT_EQ(w.problem, "");
    // The fixture index has 297 entries, so the appended record is number 298.
    auto it = std::find_if(w.entries.begin(), w.entries.end(), [](auto& e) { return e.second == 298u; });
    ASSERT_NE(it, w.entries.end());
    // October 1, 1997 as a Julian day number. An index that had changed to the other form would
    // hold 19971001.
    EXPECT_EQ(as_double(it->first), 2450723.0);
}

TEST_F(NdxWrite, PackRebuildsTheOpenIndexes)
{
    std::string path = table("C;C;5;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "C", "C");
    for (int i = 0; i < 50; ++i) {
        t.blank();
        // Keys run down from 1000 to 951, so key order differs from record order.
        t.field_put("C", std::to_string(1000 - i));
        t.append();
    }
    for (int r = 1; r <= 50; r += 2) {
        t.get(r);
        t.remove_record();
    }
    t.pack();
    // Packing leaves no index active, though it has rebuilt the file; the list must be opened
    // again before a search.
    EXPECT_FALSE(t.index_active());
    EXPECT_EQ(t.record_count(), 25);
    NdxWalk w = walk_ndx(dir / "C.NDX");
    ASSERT_EQ(w.problem, "");
    ASSERT_EQ(w.entries.size(), 25u);
    t.open_index_list(dir / "C");
    // The scan is complete before the loop starts, so the get calls inside cannot disturb it.
    for (std::int32_t r : scan(t)) {
        t.get(r);
        EXPECT_FALSE(t.deleted());
    }
    // Record 2 had the key "999". With record 1 removed it moves up to number 1, and the index
    // must name the new number.
    EXPECT_EQ(t.seek("999"), 1);
}

// Damaged indexes end in the database error, never a crash or a hang.
TEST_F(NdxWrite, DamagedIndexesAreRefused)
{
    struct Case {
        const char* what;
        // Position in the file. Offsets below 512 are in the header; 21 * 512 is the start of
        // block 21, the root node of this fixture.
        std::size_t offset;
        std::vector<std::uint8_t> bytes;
        int code;
    } cases[] = {
        {"keys per node 0", 14, {0, 0}, db_code::index_damaged},
        {"keys per node too many", 14, {200, 0}, db_code::index_damaged},
        {"key length 200", 12, {200, 0}, db_code::index_damaged},
        {"root 0", 0, {0, 0, 0, 0}, db_code::index_damaged},
        {"root past the end", 0, {99, 0, 0, 0}, db_code::index_damaged},
        {"next free block past the file", 4, {99, 0, 0, 0}, db_code::index_damaged},
        {"group length too small", 18, {4, 0}, db_code::index_damaged},
        {"node key count", 21 * 512, {200, 0, 0, 0}, db_code::index_damaged},
        {"child pointer past the end", 21 * 512 + 4, {200, 0, 0, 0}, db_code::index_damaged},
        {"child pointer to the root", 21 * 512 + 4, {21, 0, 0, 0}, db_code::index_damaged},
        {"expression of 150 characters", 24, std::vector<std::uint8_t>(150, 'A'), db_code::key_expression},
    };
    // One copy serves all cases, because the append further down may write to the table.
    std::string table_path = dir.copy("ndx/dbd-xbase/ndx-num.dbf");
    auto original = test::file_bytes(fixture("ndx/dbd-xbase/ndx-num.ndx"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto bytes = original;
        // Overwrites bytes in place, so the file keeps its length and only the named value is
        // wrong.
        std::copy(c.bytes.begin(), c.bytes.end(), bytes.begin() + static_cast<long>(c.offset));
        test::write_file(dir / "BAD.NDX", bytes);
        ctx.error.clear();
        Table t(ctx);
        ASSERT_TRUE(t.init(table_path) && t.use());
        t.open_index_list(dir / "BAD");
        // Damage inside a node may not show when the index is opened. Reading, searching and
        // inserting then go through the nodes, and the error must have turned up by the end.
        if (ctx.error.code == 0) {
            scan(t);
            t.seek("1050");
            t.blank();
            t.field_put("FIELD1", "1");
            t.append();
        }
        EXPECT_EQ(ctx.error.code, c.code) << ctx.error.detail;
    }
    // Cut short: the header promises blocks the file does not have.
    test::write_file(dir / "BAD.NDX", std::vector<std::uint8_t>(original.begin(), original.begin() + 700));
    ctx.error.clear();
    Table t(ctx);
    ASSERT_TRUE(t.init(table_path) && t.use());
    t.open_index_list(dir / "BAD");
    EXPECT_EQ(ctx.error.code, db_code::index_damaged);
}

} // namespace
} // namespace zorv
