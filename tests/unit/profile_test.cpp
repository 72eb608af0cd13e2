#include "arith_harness.h"

#include "platform/dos/host_drive.h"
#include "platform/kernel/profile.h"
#include "platform/kernel/profile_files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>
#include <algorithm>

namespace zorv {
namespace {

using test::Harness;
using test::TempFolder;

std::string slurp(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void spit(const std::string& path, std::string_view content)
{
    std::ofstream(path, std::ios::binary) << content;
}

// A profile service whose drive C: is a fresh folder; the Windows directory is its folder
// "windows".
struct DriveProfile {
    TempFolder folder;
    OemCodePage oem{850};
    dos::DosFileSystem dos{oem};
    ProfileService profile{folder.file("windows")};
    DriveProfile()
    {
        dos.mount(dos::drive_c, std::make_unique<dos::HostDrive>(folder.path.string(), oem));
        profile.set_files(std::make_unique<DosProfileFiles>(dos, [] { return dos::NameMode::long_names; }));
    }
};

constexpr std::string_view sample =
    "; settings\r\n"
    "[Colors]\r\n"
    "  Background = 0 0 255  \r\n"
    ";Window=1\r\n"
    "Text=\r\n"
    "\r\n"
    "[colors]\n"
    "Border=9\n"
    "[Fonts]\r\n"
    "Size=12";

TEST(ProfileService, ReadsSectionsAndKeysWithoutRegardToCase)
{
    DriveProfile d;
    ProfileService& profile = d.profile;
    spit(d.folder.file("app.ini"), sample);
    const std::string ini = "C:\\APP.INI";
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"COLORS", "background", "0 0 255"},
        {" colors ", "Text", ""},
        {"Colors", "Window", "def"},   // a comment is no entry
        {"Colors", "Border", "def"},   // the first section of the name answers
        {"fonts", "SIZE", "12"},       // last line without a line end
        {"Missing", "Size", "def"},
        {"Colors", "Size", "def"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(profile.GetPrivateProfileString(c.section, c.key, "def", 255, ini), c.value)
            << c.section << "/" << c.key;
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "x", "def", 255, "C:\\NONE.INI"), "def");
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "Background", "", 4, ini), "0 0");
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "x", "default", 4, ini), "def");
}

TEST(ProfileService, WritesKeepEveryOtherLine)
{
    DriveProfile d;
    ProfileService& profile = d.profile;
    const std::string host = d.folder.file("app.ini");
    const std::string ini = ".\\app.ini";
    spit(host, sample);

    ASSERT_TRUE(profile.WritePrivateProfileString("colors", "BACKGROUND", "red", ini));
    std::string expected(sample);
    expected.replace(expected.find("  Background = 0 0 255  \r\n"), 26, "BACKGROUND=red\r\n");
    EXPECT_EQ(slurp(host), expected);

    // A new key goes after the section's last line that is not blank.
    ASSERT_TRUE(profile.WritePrivateProfileString("Colors", "Frame", "2", ini));
    expected.insert(expected.find("\r\n\r\n[colors]") + 2, "Frame=2\r\n");
    EXPECT_EQ(slurp(host), expected);

    // A new section is appended; a last line without its line end gets one.
    ASSERT_TRUE(profile.WritePrivateProfileString("New", "k", " v ", ini));
    expected += "\r\n\r\n[New]\r\nk= v \r\n";
    EXPECT_EQ(slurp(host), expected);
    EXPECT_EQ(profile.GetPrivateProfileString("new", "K", "", 255, ini), "v");
    EXPECT_EQ(profile.GetPrivateProfileString("Fonts", "Size", "", 255, ini), "12");
}

TEST(ProfileService, CreatesFileAndWindowsDirectory)
{
    TempFolder folder;
    ProfileService profile(folder.file("win/dows"));
    ASSERT_TRUE(profile.WriteProfileString("intl", "sDate", "/"));
    EXPECT_EQ(slurp(folder.file("win/dows/WIN.INI")), "[intl]\r\nsDate=/\r\n");
    EXPECT_EQ(profile.GetProfileString("INTL", "SDATE", ".", 80), "/");
    // A bare file name lies in the Windows directory, found without regard to case.
    spit(folder.file("win/dows/my.ini"), "[a]\nb=c\n");
    EXPECT_EQ(profile.GetPrivateProfileString("a", "b", "", 255, "MY.INI"), "c");
    ASSERT_TRUE(profile.WritePrivateProfileString("a", "d", "e", "My.Ini"));
    EXPECT_EQ(slurp(folder.file("win/dows/my.ini")), "[a]\nb=c\nd=e\r\n");
    EXPECT_FALSE(std::filesystem::exists(folder.file("win/dows/My.Ini")));
    // Without the DOS drives a name with a path is neither read nor written.
    EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "v", "C:\\X.INI"));
    EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "v", folder.file("x.ini")));
    EXPECT_FALSE(std::filesystem::exists(folder.file("x.ini")));
}

// Names with a path are DOS names of the drives: relative to the current directory, ".."
// stopping at the drive's root, found without regard to case; a folder that does not exist
// fails the write instead of naming a host file, and a read-only file is not replaced.
TEST(ProfileService, PathsStayOnTheDrives)
{
    DriveProfile d;
    ProfileService& profile = d.profile;
    namespace fs = std::filesystem;
    fs::create_directories(d.folder.file("Data"));
    ASSERT_TRUE(profile.WritePrivateProfileString("s", "k", "v", "C:\\data\\x.ini"));
    EXPECT_EQ(slurp(d.folder.file("Data/x.ini")), "[s]\r\nk=v\r\n");
    ASSERT_EQ(d.dos.change_directory("\\DATA", dos::NameMode::long_names), 0);
    EXPECT_EQ(profile.GetPrivateProfileString("s", "k", "", 255, ".\\X.INI"), "v");
    for (const char* escape : {"..\\..\\up.ini", "\\..\\root.ini", "C:..\\..\\..\\c.ini"})
        EXPECT_TRUE(profile.WritePrivateProfileString("s", "k", escape, escape)) << escape;
    EXPECT_EQ(slurp(d.folder.file("up.ini")), "[s]\r\nk=..\\..\\up.ini\r\n");
    EXPECT_TRUE(fs::exists(d.folder.file("root.ini")));
    EXPECT_TRUE(fs::exists(d.folder.file("c.ini")));
    EXPECT_FALSE(fs::exists(d.folder.path.parent_path() / "up.ini"));

    for (const char* bad : {"C:\\NOPE\\ZV.INI", "Q:\\ZV.INI", "C:\\DATA"}) {
        EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "v", bad)) << bad;
        EXPECT_EQ(profile.GetPrivateProfileString("s", "k", "def", 255, bad), "def") << bad;
    }
    std::vector<std::string> names;
    for (const auto& e : fs::recursive_directory_iterator(d.folder.path))
        names.push_back(fs::relative(e.path(), d.folder.path).string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"Data", "Data/x.ini", "c.ini", "root.ini", "up.ini"}));

    fs::permissions(d.folder.file("up.ini"), fs::perms::owner_write | fs::perms::group_write
        | fs::perms::others_write, fs::perm_options::remove);
    EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "new", "\\UP.INI"));
    EXPECT_EQ(slurp(d.folder.file("up.ini")), "[s]\r\nk=..\\..\\up.ini\r\n");
    // A file kept whole: the new one takes the place of the old one with its permissions.
    fs::permissions(d.folder.file("c.ini"), fs::perms::owner_read | fs::perms::owner_write);
    ASSERT_TRUE(profile.WritePrivateProfileString("s", "k", "w", "\\C.INI"));
    EXPECT_EQ(fs::status(d.folder.file("c.ini")).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(profile.GetPrivateProfileString("s", "k", "", 255, "c:\\c.ini"), "w");
}

TEST(ProfileService, RefusesEntriesThatWouldReadBackAsOthers)
{
    DriveProfile d;
    ProfileService& profile = d.profile;
    const std::string host = d.folder.file("app.ini");
    const std::string ini = "C:\\APP.INI";
    spit(host, "[s]\r\nk=v\r\n");
    struct Case {
        const char* section;
        const char* key;
        const char* value;
    } cases[] = {
        {"s", "a=b", "v"}, {"s", "[t]", "v"}, {"s", "k", "v\r\nx=y"}, {"s", "k", "v\nx"},
        {"s]", "k", "v"}, {"s\n", "k", "v"},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(profile_entry_is_safe(c.section, c.key, c.value)) << c.key;
        EXPECT_FALSE(profile.WritePrivateProfileString(c.section, c.key, c.value, ini)) << c.key;
    }
    EXPECT_EQ(slurp(host), "[s]\r\nk=v\r\n");
    EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "v", "C:\\NO\\SUCH\\DIR.INI"));
}

TEST(ProfileFunctions, IniReadAndWriteIni)
{
    Harness h;
    Handler writeini = runtime_handler_tables().statements[236];
    ASSERT_NE(writeini, nullptr);
    std::string ini = h.folder.file("app.ini");
    std::string file = "\"C:\\app.ini\"";
    h.statement(writeini, file + ",\"Main\",\"Name\"=\"  Anna  \"");
    EXPECT_EQ(h.last_error(), 0);
    EXPECT_TRUE(h.in.handled);
    EXPECT_EQ(h.eval("@INIREAD$(" + file + ",\"main\",\"NAME\")").text.view(), "Anna");
    EXPECT_EQ(h.in.reg.kind, ValueKind::text);
    EXPECT_EQ(h.eval("@INIREAD$(" + file + ",\"main\",\"none\")").text.view(), "");
    h.statement(writeini, file + ",\"Main\",\"Count\"=7");
    EXPECT_EQ(h.eval("@INIREAD$(" + file + ",\"Main\",\"Count\")").text.view(), "7");

    // At most 254 characters come back: the platform's buffer holds 255 with its terminator.
    spit(ini, "[Main]\r\nLong=" + std::string(300, 'x') + "\r\n");
    EXPECT_EQ(h.eval("@INIREAD$(" + file + ",\"Main\",\"Long\")").text.size(), 254u);

    std::string before = slurp(ini);
    for (const char* bad : {",\"Main\",\"a=b\"=1", ",\"Main\",\"[x]\"=1", ",\"Main\",\"k\"=\"a\\nb\""}) {
        h.statement(writeini, file + bad);
        EXPECT_EQ(h.last_error(), 303) << bad;
    }
    EXPECT_EQ(slurp(ini), before);
    h.statement(writeini, "\"C:\\NO\\DIR\\X.INI\",\"s\",\"k\"=1");
    EXPECT_EQ(h.last_error(), 303);
    // A read-only profile is refused as the text channels refuse it.
    std::filesystem::permissions(ini, std::filesystem::perms::owner_write, std::filesystem::perm_options::remove);
    h.statement(writeini, file + ",\"Main\",\"Count\"=8");
    EXPECT_EQ(h.last_error(), 303);
    EXPECT_EQ(slurp(ini), before);
}

} // namespace
} // namespace zorv
