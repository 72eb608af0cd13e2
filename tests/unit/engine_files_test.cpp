// The table engine's files through the platform's DOS file system.

#include "data/engine_files.h"
#include "platform/dos/host_drive.h"
#include "platform/kernel/oem_codepage.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <unistd.h>

namespace zorv {
namespace {

namespace fs = std::filesystem;

// A host drive that refuses to rename one file, as a disk that will not let it go.
class RefusesRename final : public dos::DosDrive {
public:
    // The refused name is compared with the last part of the source path exactly as the caller
    // spells it, so case matters. Everything else goes to the wrapped host drive.
    RefusesRename(std::string root, const OemCodePage& oem, std::string refused)
        : m_host(std::move(root), oem), m_refused(std::move(refused))
    {
    }
    dos::Result<std::vector<dos::DosEntry>> lookup(const dos::DosPath& p, dos::NameMode m) override { return m_host.lookup(p, m); }
    dos::Result<std::unique_ptr<dos::DosFile>> open(const dos::DosPath& p, dos::Access a, dos::NameMode m) override { return m_host.open(p, a, m); }
    dos::Result<std::unique_ptr<dos::DosFile>> create(const dos::DosPath& p, dos::NameMode m) override { return m_host.create(p, m); }
    dos::Status remove(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove(p, m); }
    dos::Status rename(const dos::DosPath& a, const dos::DosPath& b, dos::NameMode m) override
    {
        // The root has no parts, and back() on an empty path would be undefined, so emptiness is
        // tested first.
        return !a.empty() && a.back() == m_refused ? dos::error::access_denied : m_host.rename(a, b, m);
    }
    dos::Status make_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.make_directory(p, m); }
    dos::Status remove_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove_directory(p, m); }
    dos::Status set_attributes(const dos::DosPath& p, std::uint8_t a, dos::NameMode m) override { return m_host.set_attributes(p, a, m); }
    dos::Result<std::vector<dos::DosEntry>> list(const dos::DosPath& p, dos::NameMode m) override { return m_host.list(p, m); }
    dos::Result<dos::DiskSpace> disk_space() override { return m_host.disk_space(); }

private:
    dos::HostDrive m_host;
    std::string m_refused;
};

// Each test gets its own folder mounted as D: and made the current drive, with one ten-byte table
// in its data folder. Names without a drive therefore resolve there.
class DosEngineFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Process id and test name keep tests that run at the same time out of each other's
        // folders.
        root = fs::temp_directory_path() / ("zorv_engine_" + std::to_string(::getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(root);
        fs::create_directories(root / "data");
        write("data/kunden.dbf", "0123456789");
        system.mount(3, std::make_unique<dos::HostDrive>(root.string(), oem));
        system.select_drive(3);
    }
    void TearDown() override
    {
        // The overload with an error code does not throw on a file system error, so a failed
        // cleanup cannot end the test run.
        std::error_code ec;
        fs::remove_all(root, ec);
    }
    void write(const std::string& name, const std::string& bytes) { std::ofstream(root / name, std::ios::binary) << bytes; }
    std::string read(const std::string& name)
    {
        std::ifstream f(root / name, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    std::set<std::string> names(const fs::path& folder)
    {
        std::set<std::string> out;
        for (const auto& e : fs::directory_iterator(folder))
            out.insert(e.path().filename().string());
        return out;
    }

    // The order of these members matters: system is built from oem, and files from system.
    // Destruction runs the other way, so nothing outlives what it refers to.
    fs::path root;
    OemCodePage oem{850};
    dos::DosFileSystem system{oem};
    dos::NameMode mode = dos::NameMode::long_names;
    // Both functions capture the fixture and look at its members when called, so a test can change
    // mode between two calls and the next open follows it.
    DosEngineFileSystem files{system, [this](std::string_view ansi) { return oem.AnsiToOem(ansi); },
        [this] { return mode; }};
};

TEST_F(DosEngineFiles, NamesResolveTheDosWayAndFilesReadWriteAndCut)
{
    int error = -1;
    auto f = files.open("D:\\DATA\\KUNDEN.DBF", OpenMode::read_write, error);
    ASSERT_TRUE(f) << error;
    char buf[4] = {};
    EXPECT_EQ(f->read_at(6, buf, 4), 4);
    EXPECT_EQ(std::string(buf, 4), "6789");
    // Two bytes are left from position 8; the short count is the answer, not an error.
    EXPECT_EQ(f->read_at(8, buf, 4), 2); // short at the end
    // Writing at 12 in a file of ten bytes leaves a gap of two, and the size becomes 12 + 2 = 14.
    EXPECT_TRUE(f->write_at(12, "AB", 2));
    EXPECT_EQ(f->size(), 14u);
    EXPECT_TRUE(f->truncate(3));
    // The file is closed before the host reads it back, so the cut to three bytes is checked on
    // disk.
    f.reset();
    EXPECT_EQ(read("data/kunden.dbf"), "012");

    // A file made under its ANSI name gets it on the host; the classic services cut to 8.3.
    ASSERT_TRUE(files.open("\\data\\M\xFC" "ller.dbf", OpenMode::create, error));
    EXPECT_TRUE(fs::exists(root / "data" / "M\u00FCller.dbf"));
    // From here on names follow the 8.3 rules: "Kundenverzeichnis" keeps its first eight letters,
    // "Kundenve", and the extension stays.
    mode = dos::NameMode::short_names;
    ASSERT_TRUE(files.open("Kundenverzeichnis.dbf", OpenMode::create, error));
    EXPECT_TRUE(fs::exists(root / "Kundenve.dbf"));

    struct Case {
        const char* name;
        OpenMode mode;
        int error;
    };
    fs::permissions(root / "data" / "kunden.dbf", fs::perms::owner_read);
    // These are the DOS codes: 2 for a missing file, 3 for a missing folder, 15 for a drive that
    // is not there and 5 for access denied. Creating a file does not create its folder.
    for (const Case& c : {Case{"FEHLT.DBF", OpenMode::read, 2}, Case{"NIRGENDS\\K.DBF", OpenMode::create, 3},
             Case{"Q:\\K.DBF", OpenMode::read, 15}, Case{"DATA\\KUNDEN.DBF", OpenMode::read_write, 5}}) {
        EXPECT_FALSE(files.open(c.name, c.mode, error)) << c.name;
        EXPECT_EQ(error, c.error) << c.name;
    }
}

TEST_F(DosEngineFiles, RenameReplacesAnExistingFileUnderItsOwnSpelling)
{
    write("data/Kunden.dbt", "alt");
    write("data/NEU.TMP", "neu");
    // The target is found without regard to case. The new content takes over the spelling on disk,
    // Kunden.dbt, and not the one in the call.
    EXPECT_EQ(files.rename("DATA\\NEU.TMP", "DATA\\KUNDEN.DBT"), 0);
    EXPECT_EQ(read("data/Kunden.dbt"), "neu");
    EXPECT_EQ(names(root / "data"), (std::set<std::string>{"Kunden.dbt", "kunden.dbf"}));
    // A missing source must be reported before the target is touched, or the old content would be
    // lost.
    EXPECT_EQ(files.rename("DATA\\FEHLT.TMP", "DATA\\KUNDEN.DBT"), 2);
    EXPECT_EQ(read("data/Kunden.dbt"), "neu");
}

TEST_F(DosEngineFiles, AFailedReplacingRenameKeepsBothFiles)
{
    // E: shows the same host folder as the data folder on D:, but refuses to move NEU.TMP. The
    // replacement therefore fails at its decisive step, and the old target must still be there
    // under its name.
    system.mount(4, std::make_unique<RefusesRename>((root / "data").string(), oem, "NEU.TMP"));
    write("data/Kunden.dbt", "alt");
    write("data/NEU.TMP", "neu");
    EXPECT_EQ(files.rename("E:\\NEU.TMP", "E:\\KUNDEN.DBT"), dos::error::access_denied);
    EXPECT_EQ(read("data/Kunden.dbt"), "alt");
    EXPECT_EQ(read("data/NEU.TMP"), "neu");
    // Comparing the whole folder also catches a helper file left behind by the attempt.
    EXPECT_EQ(names(root / "data"), (std::set<std::string>{"Kunden.dbt", "NEU.TMP", "kunden.dbf"}));
}

} // namespace
} // namespace zorv
