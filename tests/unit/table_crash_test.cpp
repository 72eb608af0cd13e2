// What a crash or a full disk leaves of a table and its index: the engine writes through a file
// system that stops after a given number of writes (the process died there) or that refuses
// to let files grow (the disk is full), and the files are then checked as another reader
// would find them.

#include "data/dbase_table.h"
#include "data/ndx_index.h"
#include "dbase_test_support.h"
#include "table_check.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace zorv {
namespace {

using test::ScratchDir;

// The host's files, with two ways to fail. `writes_left`: after that many writes nothing more
// reaches the disk, while the engine carries on unaware (a process killed after that write).
// `growth_left`: the bytes files may still grow by; a write past that is cut where the disk
// ends and fails (a full disk). Negative: no limit.
class FailingFiles final : public EngineFileSystem {
public:
    std::int64_t writes_left = -1;
    std::int64_t growth_left = -1;
    std::string only_suffix; // when set, only files whose name ends so are limited
    int writes = 0;

    std::unique_ptr<EngineFile> open(std::string_view name, OpenMode mode, int& error) override
    {
        auto file = host_file_system().open(name, mode, error);
        if (!file)
            return nullptr;
        bool limited = only_suffix.empty()
            || (name.size() >= only_suffix.size() && name.substr(name.size() - only_suffix.size()) == only_suffix);
        return std::make_unique<File>(std::move(file), *this, limited);
    }
    int remove(std::string_view name) override { return host_file_system().remove(name); }
    int rename(std::string_view from, std::string_view to) override { return host_file_system().rename(from, to); }

private:
    class File final : public EngineFile {
    public:
        File(std::unique_ptr<EngineFile> file, FailingFiles& owner, bool limited)
            : m_file(std::move(file)), m_owner(owner), m_limited(limited)
        {
        }
        std::int64_t read_at(std::uint64_t offset, void* destination, std::size_t count) override
        {
            return m_file->read_at(offset, destination, count);
        }
        bool write_at(std::uint64_t offset, const void* source, std::size_t count) override
        {
            if (!admit())
                return true;
            std::uint64_t size = m_file->size();
            if (m_limited && m_owner.growth_left >= 0 && offset + count > size) {
                std::uint64_t growth = offset + count - size;
                if (growth > static_cast<std::uint64_t>(m_owner.growth_left)) {
                    std::uint64_t fits = size + static_cast<std::uint64_t>(m_owner.growth_left);
                    if (fits > offset)
                        m_file->write_at(offset, source, static_cast<std::size_t>(fits - offset));
                    m_owner.growth_left = 0;
                    return false;
                }
                m_owner.growth_left -= static_cast<std::int64_t>(growth);
            }
            return m_file->write_at(offset, source, count);
        }
        std::uint64_t size() override { return m_file->size(); }
        bool truncate(std::uint64_t length) override { return !admit() || m_file->truncate(length); }

    private:
        bool admit()
        {
            ++m_owner.writes;
            if (m_owner.writes_left == 0)
                return false;
            if (m_owner.writes_left > 0)
                --m_owner.writes_left;
            return true;
        }
        std::unique_ptr<EngineFile> m_file;
        FailingFiles& m_owner;
        bool m_limited;
    };
};

// Long keys make small nodes (10 keys), so a few dozen records split leaves and interior
// nodes and grow the tree; every third record shares one key, so runs of equal keys cross
// leaves.
std::string key_of(std::int32_t r)
{
    if (r % 3 == 0)
        return "GLEICH";
    char buf[16];
    std::snprintf(buf, sizeof buf, "K%05d", static_cast<int>(r * 7919 % 1000));
    return buf;
}

void append_records(EngineFileSystem& files, const std::string& dbf, const std::string& ndx_base,
    std::int32_t first, std::int32_t last, DbError* error_out = nullptr, std::int32_t* failed_at = nullptr)
{
    DbContext ctx;
    ctx.files = &files;
    Table t(ctx);
    ASSERT_TRUE(t.init(dbf) && t.use());
    t.open_index_list(ndx_base);
    ASSERT_TRUE(t.index_active());
    for (std::int32_t r = first; r <= last; ++r) {
        t.blank();
        t.field_put("NR", std::to_string(r));
        t.field_put("KEY", key_of(r));
        t.append();
        if (ctx.error.is_set()) {
            if (error_out)
                *error_out = ctx.error;
            if (failed_at)
                *failed_at = r;
            // A failed append changes nothing of the table.
            EXPECT_EQ(t.record_count(), r - 1);
            break;
        }
    }
    t.close();
}

// The engine's own walk of the index gives every counted record once, in key order, records
// with equal keys in the order they were appended.
void expect_key_order(const std::string& dbf, const std::string& ndx_base, std::int32_t count)
{
    std::vector<std::int32_t> order = test::records_in_key_order(dbf, ndx_base);
    ASSERT_EQ(order.size(), static_cast<std::size_t>(count));
    std::vector<bool> seen(static_cast<std::size_t>(count) + 1, false);
    for (std::size_t i = 0; i < order.size(); ++i) {
        ASSERT_TRUE(order[i] >= 1 && order[i] <= count && !seen[static_cast<std::size_t>(order[i])]) << order[i];
        seen[static_cast<std::size_t>(order[i])] = true;
        if (i > 0) {
            std::string a = key_of(order[i - 1]), b = key_of(order[i]);
            ASSERT_TRUE(a < b || (a == b && order[i - 1] < order[i])) << order[i - 1] << " before " << order[i];
        }
    }
}

class TableCrash : public ::testing::Test {
protected:
    void SetUp() override
    {
        DbContext ctx;
        dbf = test::make_table(ctx, dir, "T", "NR;N;8;0\nKEY;C;40;0\n");
        ndx = dir / "TKEY";
        Table t(ctx);
        ASSERT_TRUE(t.init(dbf) && t.use());
        t.create_index(ndx, "KEY");
        t.close();
        append_records(host_file_system(), dbf, ndx, 1, initial);
        dbf_bytes = test::file_bytes(dbf);
        ndx_bytes = test::file_bytes(ndx + ".NDX");
    }
    void restore()
    {
        test::write_file(dbf, dbf_bytes);
        test::write_file(ndx + ".NDX", ndx_bytes);
    }

    static constexpr std::int32_t initial = 40;
    ScratchDir dir;
    std::string dbf, ndx;
    std::vector<std::uint8_t> dbf_bytes, ndx_bytes;
};

// The process dies after each write in turn, while 40 records are appended to 40 (leaf splits,
// interior splits, a new root). Whatever write was the last, the table counts every record
// whose append had finished, the index holds the counted records and at most the one whose
// append was cut short, a script that opens them finds exactly the counted records in key
// order, and appending goes on from there.
TEST_F(TableCrash, EveryWriteOfAnAppendLeavesAConsistentTableAndIndex)
{
    FailingFiles counting;
    append_records(counting, dbf, ndx, initial + 1, 2 * initial);
    const int total = counting.writes;
    ASSERT_GT(total, initial);
    for (int k = 0; k <= total; ++k) {
        SCOPED_TRACE("killed after write " + std::to_string(k) + " of " + std::to_string(total));
        restore();
        FailingFiles dying;
        dying.writes_left = k;
        append_records(dying, dbf, ndx, initial + 1, 2 * initial);
        std::int32_t count = 0;
        EXPECT_EQ(test::check_table_on_disk(dbf, ndx + ".NDX", key_of, count), "");
        EXPECT_GE(count, initial);
        ASSERT_NO_FATAL_FAILURE(expect_key_order(dbf, ndx, count));
        append_records(host_file_system(), dbf, ndx, count + 1, count + 3);
        std::int32_t after = 0;
        EXPECT_EQ(test::check_table_on_disk(dbf, ndx + ".NDX", key_of, after), "");
        EXPECT_EQ(after, count + 3);
        ASSERT_NO_FATAL_FAILURE(expect_key_order(dbf, ndx, after));
        if (HasFailure())
            break;
    }
}

// The disk fills while records are appended, first the index's file, then the table's: the
// append that cannot be written fails at once with the file's write fault (not as a key
// error, not only when the table is closed), counts nothing, and leaves table and index as
// they were; with room again, appending goes on.
TEST_F(TableCrash, AFullDiskFailsTheAppendAtOnceAndKeepsTheFilesValid)
{
    struct Case {
        const char* suffix;
        std::int64_t room;
    };
    for (const Case& c : {Case{".NDX", 0}, Case{".NDX", 1500}, Case{".DBF", 0}, Case{".DBF", 700}, Case{"", 2000}}) {
        SCOPED_TRACE(std::string("full: ") + c.suffix + " after " + std::to_string(c.room) + " bytes");
        restore();
        FailingFiles full;
        full.growth_left = c.room;
        full.only_suffix = c.suffix;
        DbError error;
        std::int32_t failed_at = 0;
        append_records(full, dbf, ndx, initial + 1, 10 * initial, &error, &failed_at);
        ASSERT_GT(failed_at, 0) << "no append failed";
        EXPECT_EQ(error.code, file_error::write_fault);
        std::string suffix = error.detail.substr(error.detail.size() - 4);
        EXPECT_TRUE(suffix == ".NDX" || suffix == ".DBF") << error.detail;
        std::int32_t count = 0;
        EXPECT_EQ(test::check_table_on_disk(dbf, ndx + ".NDX", key_of, count), "");
        EXPECT_EQ(count, failed_at - 1);
        ASSERT_NO_FATAL_FAILURE(expect_key_order(dbf, ndx, count));
        append_records(host_file_system(), dbf, ndx, count + 1, count + 20);
        EXPECT_EQ(test::check_table_on_disk(dbf, ndx + ".NDX", key_of, count), "");
        EXPECT_EQ(count, failed_at + 19);
    }
}

// Building an index on a full disk fails with the write fault and leaves no active index.
TEST_F(TableCrash, AnIndexThatCannotBeBuiltIsNotUsed)
{
    FailingFiles full;
    full.growth_left = 2000;
    DbContext ctx;
    ctx.files = &full;
    Table t(ctx);
    ASSERT_TRUE(t.init(dbf) && t.use());
    t.create_index(dir / "NEU", "KEY");
    EXPECT_EQ(ctx.error.code, file_error::write_fault);
    EXPECT_FALSE(t.index_active());
    t.close();
}

// A pack counts the kept records in the header before it cuts the file: a process killed
// after the pack, before the table is closed, leaves a table that opens with those records.
TEST_F(TableCrash, APackIsCountedBeforeTheTableIsClosed)
{
    DbContext ctx;
    Table t(ctx);
    ASSERT_TRUE(t.init(dbf) && t.use());
    for (std::int32_t r = 2; r <= initial; r += 2) {
        t.get(r);
        t.remove_record();
    }
    t.pack();
    ASSERT_EQ(ctx.error.code, 0) << ctx.error.detail;
    DbContext other;
    Table after(other);
    ASSERT_TRUE(after.init(dbf)) << other.error.detail;
    EXPECT_EQ(after.record_count(), initial / 2);
    t.close();
}

// Appending to a long run of equal keys costs a descent, not a walk along the run: the nodes
// one more append visits stay the same however many equal keys there are.
TEST(NdxEqualKeys, AnAppendVisitsAsManyNodesAtAnyLengthOfTheRun)
{
    ScratchDir dir;
    DbContext ctx;
    std::string path = test::make_table(ctx, dir, "T", "KEY;C;10;0\n");
    Table t(ctx);
    ASSERT_TRUE(t.init(path) && t.use());
    t.create_index(dir / "TKEY", "KEY");
    NdxIndex* ix = t.index(1);
    ASSERT_NE(ix, nullptr);
    std::vector<std::uint64_t> cost;
    for (int i = 1; i <= 4000; ++i) {
        t.blank();
        t.field_put("KEY", "GLEICH");
        std::uint64_t before = ix->nodes_visited();
        t.append();
        if (i == 100 || i == 4000)
            cost.push_back(ix->nodes_visited() - before);
    }
    ASSERT_EQ(ctx.error.code, 0) << ctx.error.detail;
    EXPECT_LE(cost[1], cost[0] + 4) << "100th append: " << cost[0] << " nodes, 4000th: " << cost[1];
    EXPECT_EQ(ix->move(move::last), 4000);
    t.close();
}

} // namespace
} // namespace zorv
