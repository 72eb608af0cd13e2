// Tables of a script on a drive that fills up: a write the disk refuses is reported when it
// happens, with the file's error, and what a table still had to write when the program ended
// is reported on every way the program can end.

#include "data/ndx_index.h"
#include "dbase_test_support.h"
#include "listing/listing.h"
#include "platform/dos/host_drive.h"
#include "platform/platform.h"
#include "support/full_disk.h"
#include "support/test_interpreter.h"
#include "table_check.h"

#include <gtest/gtest.h>

#include <memory>

namespace zorv {
namespace {

using test::ScratchDir;

// A host drive with `room` bytes free: files grow only by that much in all; a write past it
// is cut where the disk ends, as DOS cuts it. With a suffix, only the files whose names end
// so are held to it (a disk that fills just as the index grows).
class FullDrive final : public dos::DosDrive {
public:
    FullDrive(std::string root, const OemCodePage& oem, std::shared_ptr<std::int64_t> room, std::string suffix)
        : m_host(std::move(root), oem), m_room(std::move(room)), m_suffix(std::move(suffix))
    {
    }
    dos::Result<std::vector<dos::DosEntry>> lookup(const dos::DosPath& p, dos::NameMode m) override { return m_host.lookup(p, m); }
    dos::Result<std::unique_ptr<dos::DosFile>> open(const dos::DosPath& p, dos::Access a, dos::NameMode m) override
    {
        return wrap(m_host.open(p, a, m), p);
    }
    dos::Result<std::unique_ptr<dos::DosFile>> create(const dos::DosPath& p, dos::NameMode m) override
    {
        return wrap(m_host.create(p, m), p);
    }
    dos::Status remove(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove(p, m); }
    dos::Status rename(const dos::DosPath& a, const dos::DosPath& b, dos::NameMode m) override { return m_host.rename(a, b, m); }
    dos::Status make_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.make_directory(p, m); }
    dos::Status remove_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove_directory(p, m); }
    dos::Status set_attributes(const dos::DosPath& p, std::uint8_t a, dos::NameMode m) override { return m_host.set_attributes(p, a, m); }
    dos::Result<std::vector<dos::DosEntry>> list(const dos::DosPath& p, dos::NameMode m) override { return m_host.list(p, m); }
    dos::Result<dos::DiskSpace> disk_space() override { return m_host.disk_space(); }

private:
    class File final : public dos::DosFile {
    public:
        File(std::unique_ptr<dos::DosFile> file, std::shared_ptr<std::int64_t> room)
            : m_file(std::move(file)), m_room(std::move(room))
        {
        }
        dos::Result<std::size_t> read(void* b, std::size_t n) override { return m_file->read(b, n); }
        dos::Result<std::size_t> write(const void* b, std::size_t n) override
        {
            auto at = m_file->seek(0, dos::SeekOrigin::current);
            auto size = m_file->size();
            if (!at || !size)
                return m_file->write(b, n);
            std::uint64_t end = at.value + n;
            if (end > size.value) {
                auto grow = static_cast<std::int64_t>(end - size.value);
                if (grow > *m_room) {
                    std::int64_t fits = static_cast<std::int64_t>(size.value) + *m_room - static_cast<std::int64_t>(at.value);
                    n = fits > 0 ? static_cast<std::size_t>(fits) : 0;
                    grow = *m_room;
                }
                *m_room -= grow;
            }
            return n == 0 ? dos::Result<std::size_t>{0} : m_file->write(b, n);
        }
        dos::Result<std::uint64_t> seek(std::int64_t o, dos::SeekOrigin w) override { return m_file->seek(o, w); }
        dos::Result<std::uint64_t> size() override { return m_file->size(); }
        dos::Status truncate(std::uint64_t length) override { return m_file->truncate(length); }
        dos::Result<dos::DosDateTime> stamp() override { return m_file->stamp(); }
        dos::FileIdentity identity() const override { return m_file->identity(); }

    private:
        std::unique_ptr<dos::DosFile> m_file;
        std::shared_ptr<std::int64_t> m_room;
    };
    dos::Result<std::unique_ptr<dos::DosFile>> wrap(dos::Result<std::unique_ptr<dos::DosFile>> f, const dos::DosPath& p)
    {
        const std::string& name = p.empty() ? m_suffix : p.back();
        if (f && name.size() >= m_suffix.size() && name.compare(name.size() - m_suffix.size(), m_suffix.size(), m_suffix) == 0)
            f.value = std::make_unique<File>(std::move(f.value), m_room);
        return f;
    }
    dos::HostDrive m_host;
    std::shared_ptr<std::int64_t> m_room;
    std::string m_suffix;
};

class TableFullDisk : public ::testing::Test {
protected:
    int run(test::TestInterpreter& t, std::string listing, std::int64_t room, std::string suffix = "")
    {
        *m_room = room;
        t.platform.dos().mount(3, std::make_unique<FullDrive>(dir / "", t.platform.oem(), m_room, suffix));
        auto assembled = listing::assemble(listing);
        EXPECT_TRUE(assembled) << listing::describe(assembled.error());
        if (!assembled)
            return -1;
        t.platform.clock().set_fixed(LocalTime{2026, 5, 27});
        return t.run(*assembled);
    }
    static std::string log_text(const test::TestInterpreter& t)
    {
        std::string all;
        for (const auto& line : t.log())
            all += line + "\n";
        return all;
    }
    static int boxes(const std::string& log)
    {
        int n = 0;
        for (std::size_t p = 0; (p = log.find("\"messagebox\"", p)) != std::string::npos; ++p)
            ++n;
        return n;
    }

    ScratchDir dir;
    std::shared_ptr<std::int64_t> m_room = std::make_shared<std::int64_t>(0);
};

// Appends until the disk is full: the append whose index node cannot be written shows the
// index file's write fault at once, returns the record it stood on, and the table and index
// left behind agree.
TEST_F(TableFullDisk, AnIndexWriteThatFailsIsReportedAtOnce)
{
    test::write_text(dir / "T.STR", "NR;N;8;0\nKEY;C;40;0\n");
    test::TestInterpreter t;
    int code = run(t, test::append_until_full_program, 8000, ".NDX");
    std::string log = log_text(t);
    EXPECT_EQ(code, exit_normal) << log;
    EXPECT_EQ(boxes(log), 1) << log;
    EXPECT_NE(log.find("dB-Fehler: D:\\\\TKEY.NDX"), std::string::npos) << log;
    EXPECT_EQ(log.find("Schl\u00FCsselfeld"), std::string::npos) << log;
    std::int32_t count = 0;
    EXPECT_EQ(test::check_table_on_disk(dir / "T.DBF", dir / "TKEY.NDX", test::appended_key, count), "");
    EXPECT_GT(count, 20);
}

// A modified table whose last write (the end byte behind the records) finds the disk full
// when the program ends: on every way of ending, the failure is shown and on standard error,
// and a normal end exits as after a runtime error.
TEST_F(TableFullDisk, WhatTheEndCannotWriteIsReportedOnEveryEnd)
{
    struct Case {
        const char* name;
        const char* last_lines;
        std::uint64_t statement_limit;
        int exit_code;
    };
    const Case cases[] = {
        {"end of the program", "", 0, exit_runtime_error},
        {"END", "END\nPRINT 1\n", 0, exit_runtime_error},
        {"runtime error", "ASSIGN n&=@DBSELECT(#9)\n", 0, exit_runtime_error},
        {"statement limit", "WHILE 1\nWEND\n", 40, exit_closed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A table written by a program that ends its file right behind the last record.
        test::write_text(dir / "T.STR", "NR;N;8;0\nKEY;C;10;0\n");
        {
            DbContext ctx;
            ASSERT_TRUE(TableCreate(ctx, dir / "T.STR", dir / "T"));
            Table t(ctx);
            ASSERT_TRUE(t.init(dir / "T.DBF") && t.use());
            t.field_put("NR", "1");
            t.append();
            t.close();
        }
        std::vector<std::uint8_t> bytes = test::file_bytes(dir / "T.DBF");
        ASSERT_EQ(bytes.back(), 0x1A);
        bytes.pop_back();
        test::write_file(dir / "T.DBF", bytes);

        test::TestInterpreter t;
        t.in.statement_limit = c.statement_limit;
        ::testing::internal::CaptureStderr();
        int code = run(t, std::string(R"(DECLARE n&
ASSIGN n&=@DBOPEN(#1,"D:\T")
ASSIGN n&=@DBPUT("KEY","neu")
ASSIGN n&=@DBWRITE(1)
)") + c.last_lines, 0);
        std::string err = ::testing::internal::GetCapturedStderr();
        std::string log = log_text(t);
        EXPECT_EQ(code, c.exit_code) << log;
        EXPECT_NE(log.find("dB-Fehler: D:\\\\T.DBF"), std::string::npos) << log;
        EXPECT_NE(err.find("zorvrun: dB-Fehler: D:\\T.DBF"), std::string::npos) << err;
        // The record itself was written in place.
        DbContext ctx;
        Table table(ctx);
        ASSERT_TRUE(table.init(dir / "T.DBF") && table.use());
        table.get(1);
        EXPECT_EQ(test::field_text(table, "KEY"), "neu");
    }
}

} // namespace
} // namespace zorv
