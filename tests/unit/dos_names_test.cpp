#include "platform/dos/dos_names.h"

#include <gtest/gtest.h>

namespace zorv::dos {
namespace {

const OemCodePage oem(850);

TEST(DosNames, ShortNameRulesAndTheClassicCut)
{
    struct Case {
        const char* name;
        bool is_short;
        const char* classic; // nullptr: the classic services refuse it
    } cases[] = {
        {"KUNDEN.DBF", true, "KUNDEN.DBF"},
        {"kunden.dbf", false, "KUNDEN.DBF"},
        {"A", true, "A"},
        {"ABCDEFGH.TXT", true, "ABCDEFGH.TXT"},
        {"ABCDEFGHI.TXT", false, "ABCDEFGH.TXT"},
        {"KUNDENLISTE.TEXT", false, "KUNDENLI.TEX"},
        {"A.B.C", false, nullptr},
        {".PROFILE", false, nullptr},
        {"MY FILE.TXT", false, nullptr},
        {"A+B.TXT", false, nullptr},
        {"NAME.", false, "NAME"},
        {"\x84RGER.TXT", false, "\x8ERGER.TXT"}, // OEM a-umlaut is upper-cased to A-umlaut
        {"\x8ERGER.TXT", true, "\x8ERGER.TXT"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(is_short_name(c.name, oem), c.is_short) << c.name;
        auto cut = classic_name(c.name, oem);
        if (c.classic)
            EXPECT_EQ(cut.value_or("<none>"), c.classic) << c.name;
        else
            EXPECT_FALSE(cut) << c.name;
    }
}

TEST(DosNames, AliasesOfLongNames)
{
    struct Case {
        const char* long_name;
        unsigned number;
        const char* alias;
    } cases[] = {
        {"Kundenliste 1995.txt", 1, "KUNDEN~1.TXT"},
        {"Kundenliste 1995.txt", 12, "KUNDE~12.TXT"},
        {"Kundenliste 1995.txt", 123456, "K~123456.TXT"},
        {"archive.tar.gz", 1, "ARCHIV~1.GZ"},
        {".profile", 1, "PROFIL~1"},
        {"a+b=c.html", 1, "A_B_C~1.HTM"},
        {"...", 1, "_~1"},
        {"report.backup", 2, "REPORT~2.BAC"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(make_alias(alias_stem(c.long_name, oem), c.number), c.alias) << c.long_name;
}

TEST(DosNames, ClassicWildcards)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "KUNDEN.DBF", true},
        {"*.*", "README", true},
        {"*.*", ".", true},
        {"*", "README", true},
        {"*", "KUNDEN.DBF", false},
        {"*.DBF", "KUNDEN.DBF", true},
        {"*.dbf", "KUNDEN.DBF", true},
        {"*.DB", "KUNDEN.DBF", false},
        {"K?NDEN.*", "KUNDEN.NDX", true},
        {"KUNDEN??.DBF", "KUNDEN.DBF", true}, // "?" matches the blank of a shorter name
        {"KUND*.DBF", "KUNDEN.DBF", true},
        {"K*N.DBF", "KUNDEN.DBF", true},     // everything after "*" in its field is ignored
        {"?.TXT", "AB.TXT", false},
        {"ABCDEFGHIJ.TXT", "ABCDEFGH.TXT", true}, // the pattern is cut to 8.3 as well
        {"*.TXT", "KUNDEN~1.TXT", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_classic(c.pattern, c.name, oem), c.match) << c.pattern << " vs " << c.name;
}

TEST(DosNames, LongNameWildcards)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool match;
    } cases[] = {
        {"*.*", "Kundenliste 1995.txt", true},
        {"*.*", "README", true},
        {"*", "archive.tar.gz", true},
        {"*.html", "index.html", true},
        {"*.htm", "index.html", false},
        {"*.TXT", "notes.txt", true},
        {"readme.*", "README", true},
        {"file????.txt", "file.txt", true},
        {"file?.txt", "fileab.txt", false},
        {"a?c", "abc", true},
        {"a?c", "ac", false},
        {"*liste*", "Kundenliste 1995.txt", true},
        {"a??", "a", true},
        {"a?.b", "a.b", true},
        {"a?b", "a.b", false},  // "?" never stands for the dot itself
        {"*?", "", true},   // "?" stands for nothing at the end
        {"**?*", "x", true},
        {"*a*b", "aaab", true},
        {"*.t?t", "a.b.txt", true},
    };
    for (const auto& c : cases)
        EXPECT_EQ(match_long(c.pattern, c.name, oem), c.match) << c.pattern << " vs " << c.name;
}

// Patterns of many stars against long names that almost match: a matcher that backtracks
// takes exponential time here (hours for these names); the set of pattern positions is
// followed once along the name.
TEST(DosNames, ManyStarsAgainstLongNamesEndQuickly)
{
    const std::string stars = "*a*a*a*a*a*a*a*a*a*a*a*a*b";
    const std::string letters(250, 'a');
    EXPECT_FALSE(match_long(stars, letters, oem));
    EXPECT_TRUE(match_long(stars, letters + "b", oem));
    EXPECT_FALSE(match_long("*?*?*?*?*?*?*?*?*?*?*?*?b", letters, oem));
    EXPECT_FALSE(match_long(std::string(200, '*') + "b", letters, oem));
}

} // namespace
} // namespace zorv::dos
