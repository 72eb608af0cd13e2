#include "arith_harness.h"

#include "platform/kernel/profile.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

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
    TempFolder folder;
    ProfileService profile(folder.file("windows"));
    std::string ini = folder.file("app.ini");
    spit(ini, sample);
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
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "x", "def", 255, folder.file("none.ini")), "def");
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "Background", "", 4, ini), "0 0");
    EXPECT_EQ(profile.GetPrivateProfileString("Colors", "x", "default", 4, ini), "def");
}

TEST(ProfileService, WritesKeepEveryOtherLine)
{
    TempFolder folder;
    ProfileService profile(folder.file("windows"));
    std::string ini = folder.file("app.ini");
    spit(ini, sample);

    ASSERT_TRUE(profile.WritePrivateProfileString("colors", "BACKGROUND", "red", ini));
    std::string expected(sample);
    expected.replace(expected.find("  Background = 0 0 255  \r\n"), 26, "BACKGROUND=red\r\n");
    EXPECT_EQ(slurp(ini), expected);

    // A new key goes after the section's last line that is not blank.
    ASSERT_TRUE(profile.WritePrivateProfileString("Colors", "Frame", "2", ini));
    expected.insert(expected.find("\r\n\r\n[colors]") + 2, "Frame=2\r\n");
    EXPECT_EQ(slurp(ini), expected);

    // A new section is appended; a last line without its line end gets one.
    ASSERT_TRUE(profile.WritePrivateProfileString("New", "k", " v ", ini));
    expected += "\r\n\r\n[New]\r\nk= v \r\n";
    EXPECT_EQ(slurp(ini), expected);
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
    // A DOS path: "\\" separates directories; without a drive mapping the drive is dropped.
    std::filesystem::create_directories(folder.file("Data"));
    std::string dos = "C:" + folder.file("data/x.ini");
    for (char& c : dos)
        if (c == '/')
            c = '\\';
    ASSERT_TRUE(profile.WritePrivateProfileString("s", "k", "v", dos));
    EXPECT_EQ(slurp(folder.file("Data/x.ini")), "[s]\r\nk=v\r\n");
}

TEST(ProfileService, RefusesEntriesThatWouldReadBackAsOthers)
{
    TempFolder folder;
    ProfileService profile(folder.file("windows"));
    std::string ini = folder.file("app.ini");
    spit(ini, "[s]\r\nk=v\r\n");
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
    EXPECT_EQ(slurp(ini), "[s]\r\nk=v\r\n");
    EXPECT_FALSE(profile.WritePrivateProfileString("s", "k", "v", folder.file("no/such/dir.ini")));
}

TEST(ProfileFunctions, IniReadAndWriteIni)
{
    Harness h;
    Handler writeini = runtime_handler_tables().statements[236];
    ASSERT_NE(writeini, nullptr);
    std::string ini = h.folder.file("app.ini");
    std::string file = "\"" + ini + "\"";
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
    h.statement(writeini, "\"" + h.folder.file("no/dir/x.ini") + "\",\"s\",\"k\"=1");
    EXPECT_EQ(h.last_error(), 303);
}

} // namespace
} // namespace zorv
