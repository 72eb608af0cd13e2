/*
 * Evaluates file functions and system variables from tokenised argument text and compares the
 * registers with real files in the folder mounted as C:. Statements run in between change
 * interpreter state, such as the long name setting, so the same call can answer differently later
 * in a test. Reading the file error clears it, which makes the order of the checks part of each
 * test.
 */
#include "file_test_support.h"

#include "data/file_handles.h"

#include <ctime>
#include <utime.h>

namespace zorv::testing {
namespace {

class FileFunctionsTest : public FileTest {
protected:
    // Starts a search with the pattern, then asks for the next entry until the text comes back
    // empty. The search position stays in the interpreter between the calls. Without a match both
    // calls give empty text, so the result is "".
    std::string find(std::string_view pattern)
    {
        std::string out = eval("@\xC3\"" + std::string(pattern) + "\")").text.str();
        for (Registers r = eval("@\xC4)"); !r.text.empty(); r = eval("@\xC4)"))
            out += " " + r.text.str();
        return out;
    }
};

TEST_F(FileFunctionsTest, FindFirstAndNextListEntriesWithDirectoriesInBrackets)
{
    fs::create_directories(folder / "Work" / "DATA");
    write("Work/Kundenliste 1995.txt", "");
    write("Work/b.txt", "");
    EXPECT_EQ(find("work\\*.*"), "[.] [..] b.txt [DATA] Kundenliste 1995.txt");
    EXPECT_EQ(find("WORK\\*.TXT"), "b.txt Kundenliste 1995.txt");
    EXPECT_EQ(find("WORK\\..txt"), "b.txt Kundenliste 1995.txt"); // no name part: "*"
    EXPECT_EQ(find("WORK\\*.none"), "");
    EXPECT_EQ(eval("@\xC4)").text.str(), ""); // after the end, still nothing
    EXPECT_EQ(file_error(), 0);

    run(tok::longnames, "0"); // classic services: short names, 8.3 matching
    EXPECT_EQ(find("WORK\\*.*"), "[.] [..] B.TXT [DATA] KUNDEN~1.TXT");
}

TEST_F(FileFunctionsTest, ShortAndLongPathsFollowTheLongNameSetting)
{
    fs::create_directories(folder / "Programme");
    write("Programme/Lohnabrechnung.dat", "12345");
    EXPECT_EQ(eval("@\x4A\"programme\\lohnabrechnung.dat\")").text.str(), "C:\\PROGRA~1\\LOHNAB~1.DAT");
    EXPECT_EQ(eval("@\x49\"PROGRA~1\\LOHNAB~1.DAT\")").text.str(), "C:\\Programme\\Lohnabrechnung.dat");
    // With long names on, a missing file gives empty text and error 2. With them off, further
    // down, the same argument comes back unchanged.
    EXPECT_EQ(eval("@\x4A\"nothing.dat\")").text.str(), "");
    EXPECT_EQ(file_error(), 2);
    EXPECT_EQ(eval("%\xBF").integer, 1); // %LONGNAMESOK
    EXPECT_EQ(eval("@\xC5\"PROGRAMME\\LOHNABRECHNUNG.DAT\")").long_int, 5); // @FILESIZE
    EXPECT_TRUE(fs::exists(folder / "Programme" / "Lohnabrechnung.dat"));

    run(tok::longnames, "0");
    EXPECT_EQ(eval("%\xBF").integer, 0);
    EXPECT_EQ(eval("@\x4A\"nothing.dat\")").text.str(), "nothing.dat");
    EXPECT_EQ(eval("@\xC5\"PROGRA~1\\LOHNAB~1.DAT\")").long_int, 5);
}

TEST_F(FileFunctionsTest, WindowsThreeTenSeesShortNamesOnly)
{
    platform->set_windows_version(WindowsVersion{3, 10, 6, 22});
    EXPECT_EQ(eval("%\xBF").integer, 0);
    run(tok::assignfile, "#1,\"Kundenliste.txt\"");
    run(tok::createtext, "#1");
    run(tok::closetext, "#1");
    EXPECT_TRUE(fs::exists(folder / "Kundenli.txt")); // cut to 8.3 as DOS 6.22 cuts it
    // An explicit LONGNAMES 1 wins over what the set Windows version would give.
    run(tok::longnames, "1");
    EXPECT_EQ(eval("%\xBF").integer, 1);
}

TEST_F(FileFunctionsTest, FileSizeWarnsForAMissingFile)
{
    // In this mode the failed call goes on: the number is recorded and the result is 0.
    run(tok::errormode, "0");
    auto r = eval("@\xC5\"gone.txt\")");
    EXPECT_EQ(in->error.last_number, 209);
    EXPECT_EQ(r.long_int, 0);
}

TEST_F(FileFunctionsTest, FileDateAndEndOfTextOfTheOpenChannel)
{
    write("old.txt", "line\r\n");
    std::tm tm{};
    // tm_year counts from 1900 and tm_mon from 0, so 95, 1, 3 is 3 February 1995. Noon keeps the
    // day the same even if the clock shifts by an hour.
    tm.tm_year = 95;
    tm.tm_mon = 1;
    tm.tm_mday = 3;
    tm.tm_hour = 12;
    tm.tm_isdst = -1;
    utimbuf times{std::mktime(&tm), std::mktime(&tm)};
    ASSERT_EQ(::utime((folder / "old.txt").c_str(), &times), 0);

    run(tok::assignfile, "#1,\"OLD.TXT\"");
    EXPECT_EQ(eval("@\x57#1)").text.str(), "       0"); // @FILEDATE$: the channel is not open
    EXPECT_EQ(eval("@\xC6#1)").long_int, 1);           // @ATEOF
    EXPECT_EQ(file_error(), 103);
    run(tok::opentext, "#1");
    EXPECT_EQ(eval("@\x57#1)").text.str(), "19950203");
    EXPECT_EQ(eval("@\xC6#1)").long_int, 0);
    // The file holds one line, so reading it takes the channel from "not at the end" to "at the
    // end".
    ReadTextLine(*in, 1);
    EXPECT_EQ(eval("@\xC6#1)").long_int, 1);
    EXPECT_EQ(file_error(), 0);
}

TEST_F(FileFunctionsTest, FileErrorIsKindTextAndClearsBothCodes)
{
    // Two codes are left pending, 3 from the folder and 2 from the file. One read joins them bit
    // by bit, 3 | 2 = 3, and the next read gives 0.
    run(tok::changedir, "\"nowhere\"");
    run(tok::assignfile, "#1,\"none\"");
    run(tok::opentext, "#1");
    auto r = eval("%\x93");
    EXPECT_EQ(r.integer, 3 | 2);
    EXPECT_EQ(r.kind, ValueKind::text);
    EXPECT_EQ(file_error(), 0);
}

} // namespace
} // namespace zorv::testing
