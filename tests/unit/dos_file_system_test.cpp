/*
 * Runs the DOS file services against a real host folder and checks both the DOS result and what is
 * left on the host. The fixture builds a new folder tree for each test and mounts part of it as
 * C:. A test then changes files from one side, through the DOS calls or through std::filesystem,
 * and looks at them from the other. The expected spellings count on a host file system that tells
 * upper from lower case and supports symbolic links. Some tests mount more drives, a few of them
 * over the same host folder, to compare how the drives' settings change the answers.
 */
#include "platform/dos/dos_file_system.h"
#include "platform/dos/host_drive.h"
#include "platform/dos/host_names.h"
#include "platform/dos/drive_mapping.h"
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace zorv::dos {
namespace {

namespace fs = std::filesystem;

// A drive C: in a fresh folder, with a file beside the folder that no DOS name may reach.
class DosFileSystemTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep test processes that run at the same time out of
        // each other's folders.
        base = fs::temp_directory_path() / ("zorv_dos_" + std::to_string(::getpid()) + "_"
            + ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // A folder left by an earlier run with the same process id would add entries to the
        // listings and take alias numbers, so it goes first.
        fs::remove_all(base);
        root = base / "c";
        fs::create_directories(root / "Data");
        // This file lies in base, one level above the mounted root. A path that climbed over the
        // drive's root would read "outside" instead of failing.
        write(base / "secret.txt", "outside");
        write(root / "kunden.dbf", "K");
        system.mount(drive_c, std::make_unique<HostDrive>(root.string(), oem));
    }
    void TearDown() override
    {
        std::error_code ec;
        // Emptying a folder needs write permission on it, so the owner's rights are added back
        // before the removal. Both calls take an error code, so a failed clean-up neither throws
        // nor fails the test.
        fs::permissions(root, fs::perms::owner_all, fs::perm_options::add, ec);
        fs::remove_all(base, ec);
    }
    static void write(const fs::path& p, const std::string& bytes)
    {
        // The temporary stream is closed at the end of this statement, so the bytes are there for
        // the DOS side when write returns. The parent folder must already exist.
        std::ofstream(p, std::ios::binary) << bytes;
    }
    static std::string read(const fs::path& p)
    {
        std::ifstream f(p, std::ios::binary);
        std::stringstream s;
        s << f.rdbuf();
        return s.str();
    }
    // Gives the content, or "<error N>" with the DOS error number when the open fails, so a table
    // can hold successes and failures as plain strings. It makes one read of at most 64 bytes,
    // which is enough for the short contents used here.
    std::string read_dos(std::string_view path, NameMode mode = NameMode::long_names)
    {
        auto f = system.open(path, Access::read, mode);
        if (!f)
            return "<error " + std::to_string(f.error) + ">";
        char buf[64];
        auto n = f.value->read(buf, sizeof buf);
        return std::string(buf, n.value);
    }

    fs::path base, root;
    // Members are built in the order they are declared, so oem must stay above system, which is
    // constructed from it.
    OemCodePage oem{850};
    DosFileSystem system{oem};
};

// A missing last name gives 2 (file not found), while a missing or non-folder name before it gives
// 3 (path not found). An unmounted drive gives 15, and opening a directory gives 5. For
// C:\DATA\..\..\secret.txt the first ".." returns to the root and the second stays there, so
// secret.txt is looked up in the root and gives 2.
TEST_F(DosFileSystemTest, PathsResolveWithoutCaseAndStayInsideTheDrive)
{
    write(root / "Data" / "Notes.TXT", "N");
    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"KUNDEN.DBF", "K"},
        {"c:\\Kunden.Dbf", "K"},
        {"C:kunden.dbf", "K"},
        {"/kunden.dbf", "K"},
        {"DATA\\NOTES.TXT", "N"},
        {"data/notes.txt", "N"},
        {"DATA\\.\\..\\DATA\\\\NOTES.TXT", "N"},
        {"..\\kunden.dbf", "K"},               // ".." at the root stays at the root
        {"C:\\..\\..\\..\\KUNDEN.DBF", "K"},
        {"..\\secret.txt", "<error 2>"},       // the folder above the drive is out of reach
        {"C:\\DATA\\..\\..\\secret.txt", "<error 2>"},
        {"MISSING\\KUNDEN.DBF", "<error 3>"},
        {"KUNDEN.DBF\\X", "<error 3>"},
        {"NOPE.DBF", "<error 2>"},
        {"Q:\\KUNDEN.DBF", "<error 15>"},
        {"DATA", "<error 5>"},
        {"KUN*.DBF", "<error 2>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_dos(c.path), c.content) << c.path;
}

TEST_F(DosFileSystemTest, NewFilesKeepTheSpellingAndExistingFilesKeepTheirNames)
{
    auto f = system.create("NeuDatei.Txt", NameMode::long_names);
    ASSERT_TRUE(f);
    f.value->write("abc", 3);
    // Dropping the handle closes the file, so the host-side read below sees what was written.
    f.value.reset();
    EXPECT_EQ(read(root / "NeuDatei.Txt"), "abc");

    ASSERT_TRUE(system.create("KUNDEN.DBF", NameMode::long_names)); // empties kunden.dbf
    EXPECT_EQ(read(root / "kunden.dbf"), "");
    // The existing file was found without regard to case and emptied in place. A second file under
    // the new spelling would leave two host files for one DOS name.
    EXPECT_FALSE(fs::exists(root / "KUNDEN.DBF"));

    // The base name is cut to eight characters, Kundenve, and the extension already fits. The cut
    // keeps the caller's upper and lower case.
    ASSERT_TRUE(system.create("Kundenverzeichnis.txt", NameMode::short_names));
    EXPECT_TRUE(fs::exists(root / "Kundenve.txt")); // the classic services cut to 8.3
}

TEST_F(DosFileSystemTest, TruncateCutsAndExtendsOnlyWritableFiles)
{
    write(root / "data.bin", "0123456789");
    auto f = system.open("DATA.BIN", Access::read_write, NameMode::long_names);
    ASSERT_TRUE(f);
    // The position is put at 8 so that cutting the file to 4 bytes leaves it beyond the end.
    ASSERT_EQ(f.value->seek(8, SeekOrigin::begin).value, 8u);
    EXPECT_EQ(f.value->truncate(4), 0);
    EXPECT_EQ(f.value->size().value, 4u);
    EXPECT_EQ(f.value->seek(0, SeekOrigin::current).value, 8u); // the position stays
    EXPECT_EQ(f.value->truncate(6), 0);
    f.value.reset();
    // Growing from 4 to 6 bytes fills the gap with zeros and does not bring back the old "45". The
    // explicit length 6 is needed because a plain literal would end at the first zero byte.
    EXPECT_EQ(read(root / "data.bin"), std::string("0123\0\0", 6));

    auto r = system.open("DATA.BIN", Access::read, NameMode::long_names);
    ASSERT_TRUE(r);
    // The handle's access decides here, not the file's attributes: the file is writable, but it
    // was opened for reading. The size of 6 shows that nothing was cut.
    EXPECT_EQ(r.value->truncate(0), error::access_denied);
    EXPECT_EQ(r.value->size().value, 6u);
}

TEST_F(DosFileSystemTest, LongNamesHaveStableUniqueAliases)
{
    write(root / "Kundenliste 1995.txt", "95");
    write(root / "Kundenliste 1996.txt", "96");
    write(root / "KUNDEN~1.TXT", "native"); // a real 8.3 name wins its own spelling
    // Both long names shorten to the stem KUNDEN. Number 1 is taken by the real KUNDEN~1.TXT, so
    // they get 2 and 3.
    EXPECT_EQ(system.short_path("kundenliste 1995.TXT").value, "C:\\KUNDEN~2.TXT");
    EXPECT_EQ(system.short_path("Kundenliste 1996.txt").value, "C:\\KUNDEN~3.TXT");
    EXPECT_EQ(system.long_path("kunden~3.txt").value, "C:\\Kundenliste 1996.txt");
    EXPECT_EQ(read_dos("KUNDEN~1.TXT"), "native");
    EXPECT_EQ(read_dos("KUNDEN~2.TXT", NameMode::short_names), "95");
    // In short-name mode a file is reached by its alias; its long name is not found.
    EXPECT_EQ(read_dos("Kundenliste 1995.txt", NameMode::short_names), "<error 2>");
    EXPECT_EQ(system.short_path("Data").value, "C:\\DATA");
    EXPECT_EQ(system.short_path("nothing.txt").error, error::file_not_found);

    // A new file does not take the alias of one that is already there.
    write(root / "Kundenliste 1994.txt", "94");
    // The 1994 file sorts before the other two, so numbering the folder afresh could hand it ~2. A
    // program may still hold the old alias, so 1995 keeps ~2 and the newcomer gets the next free
    // number, 4.
    EXPECT_EQ(system.short_path("Kundenliste 1995.txt").value, "C:\\KUNDEN~2.TXT");
    EXPECT_EQ(system.short_path("Kundenliste 1994.txt").value, "C:\\KUNDEN~4.TXT");
}

TEST_F(DosFileSystemTest, CurrentDirectoryPerDrive)
{
    fs::create_directories(base / "d" / "Work");
    // Drives are numbered from A: as 0, so 3 is D: and the 16 used further down is Q:, which is
    // not mounted.
    system.mount(3, std::make_unique<HostDrive>((base / "d").string(), oem));
    write(root / "Data" / "x.txt", "X");

    EXPECT_EQ(system.change_directory("data", NameMode::long_names), 0);
    EXPECT_EQ(system.change_directory("D:\\WORK", NameMode::long_names), 0);
    EXPECT_EQ(system.current_drive(), drive_c); // changing D:'s directory does not select D:
    // A name without a folder is looked up in the current directory of the current drive, here
    // C:\Data.
    EXPECT_EQ(read_dos("X.TXT"), "X");
    // The current directory comes back without drive letter or leading backslash, in the host's
    // spelling for long names and as the short name in the other mode.
    EXPECT_EQ(system.current_directory(drive_c, NameMode::long_names).value, "Data");
    EXPECT_EQ(system.current_directory(3, NameMode::short_names).value, "WORK");
    EXPECT_EQ(system.change_directory("NOWHERE", NameMode::long_names), error::path_not_found);
    // The failed change above leaves the old directory in force.
    EXPECT_EQ(system.current_directory(drive_c, NameMode::long_names).value, "Data");

    EXPECT_EQ(system.select_drive(16), error::invalid_drive);
    EXPECT_EQ(system.current_drive(), drive_c);
    // DATA is still the current directory of C:, and that is reported with its own error. After
    // the step up to the root, the same call fails because x.txt is in the folder.
    EXPECT_EQ(system.remove_directory("C:\\DATA", NameMode::long_names), error::current_directory);
    EXPECT_EQ(system.change_directory("..", NameMode::long_names), 0);
    EXPECT_EQ(system.remove_directory("DATA", NameMode::long_names), error::access_denied); // not empty
    // One call makes one level: NEW does not exist yet, so SUB has no parent.
    EXPECT_EQ(system.make_directory("NEW\\SUB", NameMode::long_names), error::path_not_found);
    EXPECT_EQ(system.make_directory("New", NameMode::long_names), 0);
    // Names are compared without case, so NEW is already taken by New.
    EXPECT_EQ(system.make_directory("NEW", NameMode::long_names), error::access_denied);
    EXPECT_TRUE(fs::is_directory(root / "New"));
    EXPECT_EQ(system.remove_directory("new", NameMode::long_names), 0);
}

TEST_F(DosFileSystemTest, AttributesReadOnlyAndKept)
{
    EXPECT_EQ(system.stat("KUNDEN.DBF", NameMode::long_names).value.attributes, attribute::archive);
    EXPECT_EQ(system.stat("DATA", NameMode::long_names).value.attributes, attribute::directory);

    ASSERT_EQ(system.set_attributes("KUNDEN.DBF", attribute::read_only | attribute::hidden,
                  NameMode::long_names), 0);
    // Setting attributes replaces the whole set. The archive bit reported before is gone because
    // it was not passed.
    EXPECT_EQ(system.stat("kunden.dbf", NameMode::long_names).value.attributes,
        attribute::read_only | attribute::hidden);
    EXPECT_EQ(system.open("KUNDEN.DBF", Access::read_write, NameMode::long_names).error, error::access_denied);
    EXPECT_EQ(system.create("KUNDEN.DBF", NameMode::long_names).error, error::access_denied);
    EXPECT_EQ(system.remove("KUNDEN.DBF", NameMode::long_names), error::access_denied);
    // Reading is still allowed, and the content shows that the refused create did not empty the
    // file first.
    EXPECT_EQ(read_dos("KUNDEN.DBF"), "K");
    ASSERT_EQ(system.set_attributes("KUNDEN.DBF", attribute::archive, NameMode::long_names), 0);
    EXPECT_EQ(system.remove("KUNDEN.DBF", NameMode::long_names), 0);
    EXPECT_FALSE(fs::exists(root / "kunden.dbf"));
}

TEST_F(DosFileSystemTest, RenameRefusesExistingTargetsButAllowsANewSpelling)
{
    write(root / "other.txt", "O");
    EXPECT_EQ(system.rename("KUNDEN.DBF", "OTHER.TXT", NameMode::long_names), error::access_denied);
    EXPECT_EQ(read(root / "other.txt"), "O");
    // The new name differs from the old one only in case, so a look-up of the target finds the
    // source itself. That must not count as an existing target.
    EXPECT_EQ(system.rename("kunden.dbf", "Kunden.DBF", NameMode::long_names), 0);
    EXPECT_TRUE(fs::exists(root / "Kunden.DBF"));
    // A rename may also move the file to another folder of the drive.
    EXPECT_EQ(system.rename("KUNDEN.DBF", "DATA\\K.DBF", NameMode::long_names), 0);
    EXPECT_EQ(read(root / "Data" / "K.DBF"), "K");
    EXPECT_EQ(system.rename("NONE.TXT", "X.TXT", NameMode::long_names), error::file_not_found);
}

TEST_F(DosFileSystemTest, ReplaceTakesTheTargetsPlaceAndKeepsItsPermissions)
{
    write(root / "new.tmp", "N");
    // Permissions are set to a fixed value so that the check after the replacement does not depend
    // on the umask of the test run.
    fs::permissions(root / "kunden.dbf", fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_EQ(system.set_attributes("KUNDEN.DBF", attribute::hidden, NameMode::long_names), 0);
    EXPECT_EQ(system.replace("NEW.TMP", "KUNDEN.DBF", NameMode::long_names), 0);
    EXPECT_EQ(read(root / "kunden.dbf"), "N");
    EXPECT_FALSE(fs::exists(root / "new.tmp"));
    EXPECT_EQ(fs::status(root / "kunden.dbf").permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(system.stat("KUNDEN.DBF", NameMode::long_names).value.attributes & attribute::hidden, attribute::hidden);

    // The first replacement used up new.tmp, so it is written again for the calls that must fail.
    write(root / "new.tmp", "M");
    // Unlike rename, replace needs a target that exists. It must also be a file and not read-only,
    // as the next calls show.
    EXPECT_EQ(system.replace("NEW.TMP", "NONE.DBF", NameMode::long_names), error::file_not_found);
    EXPECT_EQ(system.replace("NEW.TMP", "DATA", NameMode::long_names), error::access_denied);
    ASSERT_EQ(system.set_attributes("KUNDEN.DBF", attribute::read_only, NameMode::long_names), 0);
    EXPECT_EQ(system.replace("NEW.TMP", "KUNDEN.DBF", NameMode::long_names), error::access_denied);
    EXPECT_EQ(read(root / "kunden.dbf"), "N");
    // The ".." stays at the root, so the target is C:\secret.txt, which does not exist. The file
    // in base must keep its content.
    EXPECT_EQ(system.replace("NEW.TMP", "..\\secret.txt", NameMode::long_names), error::file_not_found);
    EXPECT_EQ(read(base / "secret.txt"), "outside");
}

// A program named with a drive letter (as the file dialog names it) is a file of that drive
// or nothing: never a host file that happens to carry the name.
TEST_F(DosFileSystemTest, ProgramNamesWithADriveStayOnTheDrive)
{
    write(root / "Prog.zvc", "P");
    const fs::path here = fs::current_path();
    // With the drive's folder as the working directory, a look-up of the unchanged name on the
    // host would find the file written next.
    fs::current_path(root);
    // On a POSIX host the colon and backslashes are ordinary characters, so this makes one file in
    // root whose whole name is C:\NOPE\P.ZVC.
    write(root / "C:\\NOPE\\P.ZVC", "literal");
    EXPECT_EQ(program_host_path(system, "C:\\PROG.ZVC"), (root / "Prog.zvc").string());
    EXPECT_EQ(program_host_path(system, "C:\\NOPE\\P.ZVC"), std::nullopt);
    EXPECT_EQ(program_host_path(system, "Q:\\PROG.ZVC"), std::nullopt);
    EXPECT_EQ(program_host_path(system, "C:\\..\\secret.txt"), std::nullopt);
    // A name without a drive is the user's own host name.
    EXPECT_EQ(program_host_path(system, "prog.ZVC"), "Prog.zvc");
    // The working directory belongs to the whole process, and TearDown deletes this folder, so
    // later tests need the old one back. The checks above use EXPECT and not ASSERT, so a failed
    // one still gets here.
    fs::current_path(here);
}

// Links inside a drive's folder are followed wherever they lead, unless the drive is mapped
// with ",nolinks": then only links that stay inside the folder are.
TEST_F(DosFileSystemTest, NoLinksDrivesRefuseLinksOutOfTheirFolder)
{
    fs::create_symlink(root / "Data", root / "inside");
    fs::create_symlink(base / "secret.txt", root / "out.txt");
    fs::create_symlink(base, root / "outdir");
    // The target made.txt does not exist. Creating a file through this link would make it in base,
    // outside the drive.
    fs::create_symlink(base / "made.txt", root / "dangling.txt");
    write(root / "Data" / "n.txt", "N");

    // D: and E: share one host folder, so a difference between their answers comes from the
    // nolinks option alone.
    const std::string d = "D=" + root.string() + ",nolinks", e = "E=" + root.string();
    const char* argv[] = {"zorvrun", "--drive", d.c_str(), "--drive", e.c_str(), "P"};
    std::string error;
    auto options = zorv::parse_runtime_options(6, argv, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->drives['D'], root.string());
    EXPECT_EQ(options->drives_without_outside_links, (std::set<char>{'D'}));
    ASSERT_TRUE(mount_host_folders(system, options->drives, error, options->drives_without_outside_links)) << error;

    struct Case {
        const char* path;
        const char* content;
    } cases[] = {
        {"E:\\OUT.TXT", "outside"},       // followed by default
        {"E:\\OUTDIR\\SECRET.TXT", "outside"},
        {"D:\\INSIDE\\N.TXT", "N"},      // a link that stays inside
        {"D:\\OUT.TXT", "<error 5>"},
        {"D:\\OUTDIR\\SECRET.TXT", "<error 5>"},
        {"D:\\DANGLING.TXT", "<error 2>"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(read_dos(c.path), c.content) << c.path;
    // Reading the dangling link gives 2 because there is nothing to open, but creating through it
    // must be refused with access denied.
    EXPECT_EQ(system.create("D:\\dangling.txt", NameMode::long_names).error, error::access_denied);
    EXPECT_EQ(system.create("D:\\OUT.TXT", NameMode::long_names).error, error::access_denied);
    EXPECT_EQ(system.create("D:\\OUTDIR\\NEW.TXT", NameMode::long_names).error, error::access_denied);
    EXPECT_EQ(system.remove("D:\\OUT.TXT", NameMode::long_names), error::access_denied);
    EXPECT_FALSE(fs::exists(base / "made.txt"));
    EXPECT_EQ(read(base / "secret.txt"), "outside");
    FindState state;
    std::vector<std::string> names;
    // The mask 0x10 adds directories to the result. The three links that lead out of the folder
    // are left out, while the inner one is listed under its own name.
    for (auto e = system.find_first("D:\\*.*", 0x10, NameMode::long_names, state); e; e = system.find_next(state))
        names.push_back(e.value.long_name);
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "inside", "kunden.dbf"}));
}

// The direct look-up of a file name gives the answer of a stat through the folder's listing.
TEST_F(DosFileSystemTest, HoldsFileAnswersAsTheListingDoes)
{
    // Two host files differ only in case, so either may answer for the DOS name.
    write(root / "Ctl3D.DLL", "3");
    write(root / "ctl3d.dll", "3");
    fs::create_directories(root / "Lib.dll");
    write(root / "Data" / "Bericht vom Montag.txt", "B");
    write(root / "Data" / "Bericht vom Dienstag.txt", "B");
    fs::create_symlink(base / "secret.txt", root / "out.dll");
    fs::create_symlink(base / "missing.dll", root / "gone.dll");
    const std::string c = "C=" + root.string(), d = "D=" + root.string() + ",nolinks";
    const char* argv[] = {"zorvrun", "--drive", c.c_str(), "--drive", d.c_str(), "P"};
    std::string error;
    auto options = zorv::parse_runtime_options(6, argv, error);
    ASSERT_TRUE(options) << error;
    ASSERT_TRUE(mount_host_folders(system, options->drives, error, options->drives_without_outside_links)) << error;
    // The table's names without a drive are looked up in C:\DATA. Its two long names share the
    // stem BERICH and take the aliases ~1 and ~2, so BERICH~3.TXT must not be found.
    ASSERT_EQ(system.change_directory("C:\\DATA", NameMode::long_names), error::none);

    struct Case {
        const char* path;
        bool holds;
    } cases[] = {
        {"C:\\CTL3D.DLL", true}, {"C:\\Ctl3D.DLL", true}, {"C:\\cTL3d.dLL", true},
        {"C:\\LIB.DLL", false},  // a directory
        {"C:\\OUT.DLL", true}, {"D:\\OUT.DLL", false}, // a link out of a folder without links
        {"C:\\GONE.DLL", false}, {"C:\\NONE.DLL", false}, {"C:\\", false},
        {"bericht vom montag.txt", true}, {"BERICH~2.TXT", true}, {"BERICH~3.TXT", false},
        {"C:\\DATA\\..\\KUNDEN.DBF", true}, {"C:\\KUNDEN.DBF\\X.DLL", false},
        {"C:\\NOWHERE\\X.DLL", false}, {"Q:\\X.DLL", false},
    };
    for (const auto& c : cases) {
        auto entry = system.stat(c.path, NameMode::long_names);
        // A directory can be found by stat but is not a file, so it counts as not held. Both
        // answers are checked against the table, so they cannot agree on a wrong one.
        const bool listed = entry && !(entry.value.attributes & attribute::directory);
        EXPECT_EQ(listed, c.holds) << c.path;
        EXPECT_EQ(system.holds_file(c.path), c.holds) << c.path;
    }
}

TEST_F(DosFileSystemTest, FindFirstAndNext)
{
    fs::create_directories(root / "Data" / "Sub");
    write(root / "Data" / "b.txt", "");
    write(root / "Data" / "A.TXT", "");
    write(root / "Data" / "Kundenliste 1995.txt", "");
    write(root / "Data" / ".hidden", "");

    // Joins the names found with blanks. The state carries the search from find_first to each
    // find_next, so every call starts with its own. The error that ends the loop is dropped: no
    // match and a missing folder both give an empty string.
    auto names = [&](std::string_view pattern, std::uint8_t mask, NameMode mode) {
        FindState state;
        std::string out;
        for (auto e = system.find_first(pattern, mask, mode, state); e; e = system.find_next(state))
            out += (out.empty() ? "" : " ") + (mode == NameMode::long_names ? e.value.long_name : e.value.short_name);
        return out;
    };
    // 55 is 0x37: read-only, hidden, system, directory and archive (1 + 2 + 4 + 16 + 32). With
    // mask 0 the dot entries, Sub and .hidden drop out, so a host name with a leading dot counts
    // as hidden.
    EXPECT_EQ(names("DATA\\*.*", 55, NameMode::long_names), ". .. .hidden A.TXT b.txt Kundenliste 1995.txt Sub");
    EXPECT_EQ(names("C:\\DATA\\*.*", 0, NameMode::long_names), "A.TXT b.txt Kundenliste 1995.txt");
    EXPECT_EQ(names("data\\*.TXT", 55, NameMode::short_names), "A.TXT B.TXT KUNDEN~1.TXT");
    // The pattern matches the file's alias, KUNDEN~1.TXT, though the long name is what comes back.
    EXPECT_EQ(names("data\\kunden~1.*", 55, NameMode::long_names), "Kundenliste 1995.txt");
    EXPECT_EQ(names("*.*", 55, NameMode::long_names), "Data kunden.dbf"); // no dot entries at the root
    EXPECT_EQ(names("DATA\\*.XYZ", 55, NameMode::long_names), "");
    EXPECT_EQ(names("NOWHERE\\*.*", 55, NameMode::long_names), "");
}

TEST_F(DosFileSystemTest, DiskSpaceOfMountedDrivesOnly)
{
    auto space = system.disk_space(drive_c);
    ASSERT_TRUE(space);
    EXPECT_GT(space.value.total_bytes, 0u);
    // The numbers depend on the host's disk, so only their relation can be checked.
    EXPECT_LE(space.value.free_bytes, space.value.total_bytes);
    EXPECT_EQ(system.disk_space(16).error, error::invalid_drive);
}

} // namespace
} // namespace zorv::dos
