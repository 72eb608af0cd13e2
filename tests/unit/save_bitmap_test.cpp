// SaveBitmapFile on a disk that takes only part of each write: the old file stays as it was and
// nothing is left beside it; on a sound disk the new file replaces the old one.

#include "file_test_support.h"

#include "media/bmp_file.h"

namespace zorv::testing {
namespace {

// A drive whose files take at most 10 bytes per write (a full disk).
class ShortWrites final : public dos::DosDrive {
public:
    ShortWrites(std::string root, const OemCodePage& oem) : m_host(std::move(root), oem) {}
    class File final : public dos::DosFile {
    public:
        explicit File(std::unique_ptr<dos::DosFile> f) : m_file(std::move(f)) {}
        dos::Result<std::size_t> read(void* b, std::size_t n) override { return m_file->read(b, n); }
        dos::Result<std::size_t> write(const void* b, std::size_t n) override
        {
            // Passes on the host's count, so a request for 58 bytes comes back as 10 written, with
            // no error of its own. Only a caller that compares the count with its request notices
            // the full disk.
            return m_file->write(b, std::min<std::size_t>(n, 10));
        }
        dos::Result<std::uint64_t> seek(std::int64_t o, dos::SeekOrigin w) override { return m_file->seek(o, w); }
        dos::Result<std::uint64_t> size() override { return m_file->size(); }
        dos::Status truncate(std::uint64_t n) override { return m_file->truncate(n); }
        dos::Result<dos::DosDateTime> stamp() override { return m_file->stamp(); }
        dos::FileIdentity identity() const override { return m_file->identity(); }

    private:
        std::unique_ptr<dos::DosFile> m_file;
    };
    dos::Result<std::vector<dos::DosEntry>> lookup(const dos::DosPath& p, dos::NameMode m) override { return m_host.lookup(p, m); }
    // Files opened here are the host's own and take writes of full length; the limit applies only
    // to files made through create.
    dos::Result<std::unique_ptr<dos::DosFile>> open(const dos::DosPath& p, dos::Access a, dos::NameMode m) override
    {
        return m_host.open(p, a, m);
    }
    dos::Result<std::unique_ptr<dos::DosFile>> create(const dos::DosPath& p, dos::NameMode m) override
    {
        // A failed result goes back untouched. On success the wrapper takes over the host file and
        // is its only owner.
        auto f = m_host.create(p, m);
        if (f)
            f.value = std::make_unique<File>(std::move(f.value));
        return f;
    }
    dos::Status remove(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove(p, m); }
    dos::Status rename(const dos::DosPath& a, const dos::DosPath& b, dos::NameMode m) override { return m_host.rename(a, b, m); }
    dos::Status make_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.make_directory(p, m); }
    dos::Status remove_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove_directory(p, m); }
    dos::Status set_attributes(const dos::DosPath& p, std::uint8_t a, dos::NameMode m) override { return m_host.set_attributes(p, a, m); }
    dos::Result<std::vector<dos::DosEntry>> list(const dos::DosPath& p, dos::NameMode m) override { return m_host.list(p, m); }
    dos::Result<dos::DiskSpace> disk_space() override { return m_host.disk_space(); }

private:
    dos::HostDrive m_host;
};

class SaveBitmap : public FileTest {};

TEST_F(SaveBitmap, AFailedWriteKeepsTheOldFile)
{
    fs::create_directories(folder / "d");
    // The stream is a temporary, closed at the end of this statement, so the old content is on
    // disk before the drive is mounted over the folder.
    std::ofstream(folder / "d" / "OLD.BMP", std::ios::binary) << "old picture";
    // Drives count from 0 for A, so 3 is the D: of the path below.
    platform->dos().mount(3, std::make_unique<ShortWrites>((folder / "d").string(), platform->oem()));
    const Bitmap surface(20, 20, 0x123456);
    EXPECT_FALSE(SaveBitmapFile(*in, "D:\\OLD.BMP", surface, {0, 0, 10, 10}));
    std::ifstream f(folder / "d" / "OLD.BMP", std::ios::binary);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(f), {}), "old picture");
    // One entry means the old file alone: a partly written file under another name would make it
    // two.
    EXPECT_EQ(std::distance(fs::directory_iterator(folder / "d"), fs::directory_iterator()), 1)
        << "nothing is left beside the old file";
}

TEST_F(SaveBitmap, ACompleteFileReplacesTheOldOne)
{
    write("OLD.BMP", "old picture");
    const Bitmap surface(20, 20, 0x123456);
    ASSERT_TRUE(SaveBitmapFile(*in, "OLD.BMP", surface, {0, 0, 10, 10}));
    // A row is 10 x 3 = 30 bytes, padded to 32, and ten rows make 320. Pixels are stored blue
    // first, so 0x123456 begins with 0x56 at offset 58 and has its red, 0x12, at offset 60.
    const std::string bytes = read("OLD.BMP");
    // 10 x 10 at 24 bits: rows of 32 bytes after the 58-byte header.
    ASSERT_EQ(bytes.size(), 58u + 320u);
    EXPECT_EQ(bytes.substr(0, 2), "BM");
    EXPECT_EQ(static_cast<unsigned char>(bytes[58]), 0x56);
    EXPECT_EQ(static_cast<unsigned char>(bytes[60]), 0x12);
    // A rectangle without width is refused. So is one of 30000 x 30000, which would need 90000
    // bytes a row and 2.7 billion in all, and no file of that name may appear.
    EXPECT_FALSE(SaveBitmapFile(*in, "OLD.BMP", surface, {0, 0, 0, 10}));
    EXPECT_FALSE(SaveBitmapFile(*in, "HUGE.BMP", surface, {0, 0, 30000, 30000}));
    EXPECT_FALSE(fs::exists(folder / "HUGE.BMP"));
}

} // namespace
} // namespace zorv::testing
