/*
 * Runs the file statements by token and checks their effect on three sides: the runtime message
 * number, the pending file error and the bytes on the host. A handle is first bound to a name,
 * then opened, used and closed, and later statements go by that binding. Reading the file error
 * clears it, so a check placed earlier or later would see another code. Tests that expect a
 * runtime message set ERRORMODE to -1 first, because otherwise the message ends the program.
 */
#include "file_test_support.h"

#include "data/file_handles.h"

namespace zorv::testing {
namespace {

TEST_F(FileTest, HandleArgumentsAreCheckedBeforeAnything)
{
    // ERRORMODE is not set yet, so the bad handle ends the program and run returns the exit code.
    EXPECT_EQ(run(tok::opentext, "#9"), exit_runtime_error);
    run(tok::errormode, "-1");
    // A message of 0 means the argument was accepted. Blanks between # and the number are allowed,
    // so "#  3" passes and "# 9 " fails only for its range; a number without # gives 104.
    struct Case {
        std::uint8_t token;
        const char* args;
        int message;
    } cases[] = {
        {tok::opentext, "1", 104},
        {tok::opentext, "#0", 210},
        {tok::assignfile, "# 9 ,\"X.TXT\"", 210},
        {tok::closetext, "#  3", 0},
    };
    for (const auto& c : cases) {
        // The last number stays until something overwrites it, so an earlier case could pass for
        // this one.
        in->error.last_number = 0;
        run(c.token, c.args);
        EXPECT_EQ(in->error.last_number, c.message) << c.args;
    }
    EXPECT_FALSE(fs::exists(folder / "X.TXT"));
    EXPECT_EQ(file_error(), 102); // CLOSETEXT #3 on a handle without a name
}

TEST_F(FileTest, TextChannelWritesAppendsAndReadsBackLines)
{
    run(tok::assignfile, "#1,\"Log.TXT\"");
    run(tok::createtext, "#1");
    WriteTextChannel(*in, 1, "eins\r\n");
    WriteTextChannel(*in, 1, std::string(200, 'x') + "\r\n");
    run(tok::closetext, "#1");
    run(tok::assignfile, "#2,\"LOG.TXT\""); // another handle, another spelling, the same file
    run(tok::appendtext, "#2");
    // LF, CR and CR LF each end a line, which gives three more lines after the first two. The
    // literal is split after \x1A because the d of "danach" would be read as a hex digit.
    WriteTextChannel(*in, 2, "drei\nvier\rf\xFCnf\r\n\x1A" "danach");
    run(tok::closetext, "#2");
    EXPECT_EQ(file_error(), 0);
    EXPECT_FALSE(fs::exists(folder / "LOG.TXT"));

    run(tok::opentext, "#2");
    std::vector<std::string> lines;
    while (auto line = ReadTextLine(*in, 2))
        lines.push_back(line->str());
    ASSERT_EQ(lines.size(), 5u);
    EXPECT_EQ(lines[0], "eins");
    EXPECT_EQ(lines[1], std::string(200, 'x'));
    EXPECT_EQ(lines[2], "drei");
    EXPECT_EQ(lines[3], "vier");
    EXPECT_EQ(lines[4], "f\xFCnf"); // Ctrl+Z ends the text
    EXPECT_TRUE(TextChannelAtEnd(*in, 2));
    EXPECT_EQ(file_error(), 0);

    // The channel is open for reading, so writing sets 105 and leaves the file alone.
    WriteTextChannel(*in, 2, "no");
    EXPECT_EQ(file_error(), 105);
    run(tok::closetext, "#2");
    // The first close succeeds; the second finds the channel closed and sets 103.
    run(tok::closetext, "#2");
    EXPECT_EQ(file_error(), 103);
    run(tok::assignfile, "#3,\"none.txt\"");
    // Appending needs an existing file: it sets 2 and creates nothing.
    run(tok::appendtext, "#3");
    EXPECT_EQ(file_error(), 2);
    EXPECT_FALSE(fs::exists(folder / "none.txt"));
}

TEST_F(FileTest, AFailedChannelStaysSilentAloneUntilTheCodeIsRead)
{
    run(tok::assignfile, "#1,\"optional.cfg\"");
    run(tok::opentext, "#1");
    run(tok::assignfile, "#2,\"run.log\"");
    run(tok::createtext, "#2");
    // The pending error belongs to #1, so #2 still writes normally.
    WriteTextChannel(*in, 2, "started\r\n");
    EXPECT_FALSE(ReadTextLine(*in, 1)); // the failed channel reads nothing
    run(tok::closetext, "#2");
    EXPECT_EQ(read("run.log"), "started\r\n");

    write("optional.cfg", "a=1\r\n");
    run(tok::opentext, "#1");
    EXPECT_FALSE(ReadTextLine(*in, 1)); // still silent: the code has not been read
    // Reading the code releases the channel. The silent read above consumed nothing, so the first
    // line is still waiting.
    EXPECT_EQ(file_error(), 2);
    EXPECT_EQ(file_error(), 0);
    EXPECT_EQ(ReadTextLine(*in, 1).value_or("<none>").str(), "a=1");
}

TEST_F(FileTest, ByteChannelOpensWritesSeeksAndReads)
{
    run(tok::assignfile, "#1,\"DATA.BIN\"");
    run(tok::openbin, "#1");
    EXPECT_TRUE(fs::exists(folder / "DATA.BIN"));
    // Only the low byte is stored: 300 - 256 = 44, and the -1 below becomes 255.
    run(tok::writebyte, "#1,300");
    run(tok::writebyte, "#1,65");
    EXPECT_EQ(eval("@\x5E#1)").long_int, 2);  // @FILEPOS
    // The file has two bytes. Moving to 5 leaves bytes 2 to 4 as zeros, and the write at 5 makes
    // the length 6.
    run(tok::seekbin, "#1,5");
    run(tok::writebyte, "#1,-1");
    EXPECT_EQ(eval("@\x5F#1)").long_int, 6);  // @FILELEN: the seek past the end extended it
    run(tok::seekbin, "#1,0");
    EXPECT_EQ(eval("@\x5D#1)").long_int, 44); // @FILEBYTE
    run(tok::seekbin, "#1,6");
    // Reading at the end gives 0, which is also a valid byte; error 100 tells the two apart.
    EXPECT_EQ(eval("@\x5D#1)").long_int, 0);
    EXPECT_EQ(file_error(), 100);
    run(tok::closebin, "#1");
    // The length is passed because the zeros inside would otherwise end the string after two
    // bytes.
    EXPECT_EQ(read("DATA.BIN"), std::string("\x2C" "A\0\0\0\xFF", 6));

    run(tok::openbin, "#1"); // an existing file keeps its content and starts at byte 0
    EXPECT_EQ(eval("@\x5D#1)").long_int, 44);
    run(tok::closebin, "#1");
    run(tok::writebyte, "#1,1");
    EXPECT_EQ(file_error(), 103);

    // FILEMODE 0 makes the next OPENBIN read-only: opening works, and the write is refused with 5.
    run(tok::filemode, "0");
    run(tok::openbin, "#1");
    run(tok::writebyte, "#1,1");
    EXPECT_EQ(file_error(), 5);
    EXPECT_EQ(read("DATA.BIN").size(), 6u);
}

TEST_F(FileTest, OpenBinCreatesOnlyAMissingFile)
{
    write("locked.dat", "keep");
    run(tok::assignfile, "#1,\"LOCKED.DAT\"");
    // Attribute 1 is the DOS read-only bit. It blocks opening for writing and erasing until
    // SETATTRIB 32, the archive bit alone, takes it away.
    run(tok::setattrib, "#1,1");
    EXPECT_EQ(file_error(), 0);
    run(tok::openbin, "#1"); // read and write on a read-only file: refused, and nothing else
    EXPECT_EQ(file_error(), 5);
    EXPECT_EQ(read("locked.dat"), "keep");
    EXPECT_EQ(eval("@\x56#1)").long_int, 1); // @FILEATTR: exactly what SETATTRIB set
    run(tok::erasefile, "#1");
    EXPECT_EQ(file_error(), 5);
    run(tok::setattrib, "#1,32");
    run(tok::erasefile, "#1");
    EXPECT_EQ(file_error(), 0);
    EXPECT_FALSE(fs::exists(folder / "locked.dat"));
}

TEST_F(FileTest, AssignAndRenameBindToTheFileAsItIs)
{
    write("kunden.dbf", "K");
    write("other.txt", "O");
    run(tok::assignfile, "#1,\"KUNDEN.DBF\"");
    EXPECT_TRUE(fs::exists(folder / "kunden.dbf")); // no rename to the script's spelling
    EXPECT_FALSE(fs::exists(folder / "KUNDEN.DBF"));

    run(tok::renamefile, "#1,\"OTHER.TXT\""); // the target exists: the rename fails
    EXPECT_EQ(file_error(), 5);
    // A failed rename leaves the handle bound to its old name. Had it moved to the new one, this
    // would erase other.txt.
    run(tok::erasefile, "#1"); // and erases the handle's own file, not the other one
    EXPECT_FALSE(fs::exists(folder / "kunden.dbf"));
    EXPECT_EQ(read("other.txt"), "O");

    run(tok::assignfile, "#2,\"other.txt\"");
    // The name becomes Neu\txt, a file in a folder that does not exist, hence error 3.
    run(tok::renamefile, "#2,\"Neu\\.txt\""); // escapes are replaced: "\." is a backslash
    EXPECT_EQ(file_error(), 3);
    run(tok::renamefile, "#2,\"Neu.txt\"");
    EXPECT_EQ(file_error(), 0);
    // After a successful rename the handle follows the file, so it opens without a new ASSIGNFILE.
    run(tok::opentext, "#2");
    EXPECT_EQ(ReadTextLine(*in, 2).value_or("<none>").str(), "O");
    EXPECT_TRUE(fs::exists(folder / "Neu.txt"));
}

TEST_F(FileTest, CopyFileReadsTheSourceOnlyAndRefusesItself)
{
    std::string big(16384, 'z');
    big[0] = 'a';
    write("big.dat", big);
    // Without write permission, the copy works only if the source is opened for reading alone.
    fs::permissions(folder / "big.dat", fs::perms::owner_read);
    EXPECT_EQ(run(tok::copyfile, "\"BIG.DAT\">\"Copy.dat\""), -1);
    EXPECT_EQ(read("Copy.dat"), big);
    // Both spellings name one file. The check has to come before the target is created, since
    // creating it would empty the source.
    EXPECT_EQ(run(tok::copyfile, "\"copy.dat\">\"COPY.DAT\""), exit_runtime_error);
    EXPECT_EQ(read("Copy.dat"), big);

    run(tok::errormode, "-1");
    struct Case {
        const char* args;
        int message;
    } cases[] = {
        {"\"missing.dat\">\"x.dat\"", 300},
        {"\"big.dat\">\"NODIR\\x.dat\"", 301},
        {"\"big.dat\">\"big.dat\"", 301},
    };
    for (const auto& c : cases) {
        in->error.last_number = 0;
        run(tok::copyfile, c.args);
        EXPECT_EQ(in->error.last_number, c.message) << c.args;
    }
    // The source is opened first, so its failure leaves no empty target behind.
    EXPECT_FALSE(fs::exists(folder / "x.dat"));
    EXPECT_EQ(read("big.dat"), big);
}

// A drive whose disk takes only a few bytes per file, and reports a huge size.
class FullDisk final : public dos::DosDrive {
public:
    FullDisk(std::string root, const OemCodePage& oem) : m_host(std::move(root), oem) {}
    // Wraps a real file and owns it. Only write behaves differently; the rest is passed through.
    class ShortFile final : public dos::DosFile {
    public:
        explicit ShortFile(std::unique_ptr<dos::DosFile> f) : m_file(std::move(f)) {}
        dos::Result<std::size_t> read(void* b, std::size_t n) override { return m_file->read(b, n); }
        dos::Result<std::size_t> write(const void* b, std::size_t n) override
        {
            // A full disk shows as a short count and not as an error, so a caller has to compare
            // the count with what it asked for. The cap holds for each call: asked for 40 bytes,
            // it writes 10.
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
    dos::Result<std::unique_ptr<dos::DosFile>> open(const dos::DosPath& p, dos::Access a, dos::NameMode m) override
    {
        auto f = m_host.open(p, a, m);
        // A failed open has no file to wrap, and its error goes back unchanged.
        if (f)
            f.value = std::make_unique<ShortFile>(std::move(f.value));
        return f;
    }
    dos::Result<std::unique_ptr<dos::DosFile>> create(const dos::DosPath& p, dos::NameMode m) override
    {
        auto f = m_host.create(p, m);
        if (f)
            f.value = std::make_unique<ShortFile>(std::move(f.value));
        return f;
    }
    dos::Status remove(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove(p, m); }
    dos::Status rename(const dos::DosPath& a, const dos::DosPath& b, dos::NameMode m) override { return m_host.rename(a, b, m); }
    dos::Status make_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.make_directory(p, m); }
    dos::Status remove_directory(const dos::DosPath& p, dos::NameMode m) override { return m_host.remove_directory(p, m); }
    dos::Status set_attributes(const dos::DosPath& p, std::uint8_t a, dos::NameMode m) override { return m_host.set_attributes(p, a, m); }
    dos::Result<std::vector<dos::DosEntry>> list(const dos::DosPath& p, dos::NameMode m) override { return m_host.list(p, m); }
    // These are 5 TiB and 6 GiB, both above 2147483647, the largest value a signed 32-bit result
    // can hold.
    dos::Result<dos::DiskSpace> disk_space() override { return {{5ull << 40, 3ull << 31}}; }

private:
    dos::HostDrive m_host;
};

TEST_F(FileTest, AFullDiskIsAFailedWriteAndHugeDisksAreClamped)
{
    fs::create_directories(folder / "d");
    platform->dos().mount(3, std::make_unique<FullDisk>((folder / "d").string(), platform->oem()));
    write("src.txt", std::string(100, 's'));
    run(tok::errormode, "-1");
    run(tok::copyfile, "\"src.txt\">\"D:\\dst.txt\"");
    // The first write accepts 10 of the 100 bytes, and the copy reports 303.
    EXPECT_EQ(in->error.last_number, 303);

    run(tok::assignfile, "#1,\"D:\\log.txt\"");
    run(tok::createtext, "#1");
    WriteTextChannel(*in, 1, std::string(40, 'l'));
    run(tok::assignfile, "#2,\"D:\\log2.txt\"");
    run(tok::openbin, "#2");
    run(tok::closetext, "#1");
    // The 40 characters did not fit, and the short write shows up as file error 101.
    EXPECT_EQ(file_error(), 101);

    EXPECT_EQ(eval("@\xC0\"D\")").long_int, 2147483647); // @DISKSIZE
    // The drive may be given in either case and with or without a colon. One that is not mounted
    // gives -1.
    EXPECT_EQ(eval("@\xC1\"d:\")").long_int, 2147483647); // @DISKFREE
    EXPECT_EQ(eval("@\xC1\"Q\")").long_int, -1);
    auto c = eval("@\xC0\"@\")").long_int; // the current drive: C:
    EXPECT_GT(c, 0);
}

TEST_F(FileTest, OpenTextChannelsAreWrittenAtTheEnd)
{
    run(tok::assignfile, "#4,\"unclosed.txt\"");
    run(tok::createtext, "#4");
    WriteTextChannel(*in, 4, "pending\r\n");
    // Text waits in the channel's buffer, so the host file exists but is still empty.
    EXPECT_EQ(read("unclosed.txt"), "");
    // Ending the modules writes out what open channels hold, even without CLOSETEXT.
    in->end_modules(0);
    EXPECT_EQ(read("unclosed.txt"), "pending\r\n");
}

TEST_F(FileTest, DirectoriesAndDrives)
{
    run(tok::makedir, "\"Daten\\\"");
    EXPECT_TRUE(fs::is_directory(folder / "Daten"));
    EXPECT_EQ(file_error(), 0);
    run(tok::changedir, "\"DATEN\\\"");
    // The path shows the folder as it is spelled on disk, not as CHANGEDIR was given it. The
    // trailing backslash is dropped.
    EXPECT_EQ(eval("@\xC2\"@\")").text.str(), "C:\\Daten"); // @CURDIR$
    run(tok::changedir, "\"Q:\\DATEN\"");
    EXPECT_EQ(file_error(), 15);
    // The failed change to Q: left the current folder of C: as it was.
    EXPECT_EQ(eval("@\xC2\"c\")").text.str(), "C:\\Daten");
    // Daten is still the current folder, and DOS refuses to remove that with error 16. The change
    // to the root below has to come before the removal can work.
    run(tok::removedir, "\"C:\\DATEN\"");
    EXPECT_EQ(file_error(), 16);
    run(tok::changedir, "\"C:\\\"");
    EXPECT_EQ(file_error(), 0);
    EXPECT_EQ(eval("@\xC2\"C\")").text.str(), "C:\\");
    // Going up from the root stays at the root and sets no error.
    run(tok::changedir, "\"..\\..\"");
    EXPECT_EQ(eval("@\xC2\"C\")").text.str(), "C:\\");
    run(tok::changedir, "\"C:\"");
    EXPECT_EQ(file_error(), 0);
    run(tok::removedir, "\"daten\"");
    EXPECT_EQ(file_error(), 0);
    EXPECT_FALSE(fs::exists(folder / "Daten"));
    // The folder is gone now, so the second removal reports 3, path not found.
    run(tok::removedir, "\"daten\"");
    EXPECT_EQ(file_error(), 3);
}

} // namespace
} // namespace zorv::testing
