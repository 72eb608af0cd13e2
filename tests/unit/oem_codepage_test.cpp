// The one OEM character set of the platform: the script's AnsiToOem / OemToAnsi and the DOS
// layer's host names and upper case agree byte for byte.

#include "platform/kernel/oem_codepage.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(OemCodePage, BothDirectionsOfCodePage850)
{
    const OemCodePage oem(850);
    ASSERT_TRUE(oem.available());
    struct Case {
        const char* ansi; // Windows-1252
        const char* oem;  // code page 850
        const char* utf8; // the host name of the OEM bytes
    };
    for (const Case& c : {
             Case{"a\xE4\xF6\xFC\xDF", "a\x84\x94\x81\xE1", "a\u00E4\u00F6\u00FC\u00DF"},
             Case{"\xC4\xD6\xDC", "\x8E\x99\x9A", "\u00C4\u00D6\u00DC"},
             Case{"\xE9\xA3", "\x82\x9C", "\u00E9\u00A3"},
         }) {
        EXPECT_EQ(oem.AnsiToOem(c.ansi), c.oem) << c.ansi;
        EXPECT_EQ(oem.OemToAnsi(c.oem), c.ansi) << c.ansi;
        EXPECT_EQ(oem.to_utf8(c.oem), c.utf8) << c.ansi;
        EXPECT_EQ(oem.from_utf8(c.utf8), c.oem) << c.ansi;
    }
    // Box characters have no Windows-1252 byte, but host names carry them.
    const char* box = "\xC4\xB3\xDA\xBF\xC0\xD9\xCD\xBA";
    EXPECT_EQ(oem.to_utf8(box), "\u2500\u2502\u250C\u2510\u2514\u2518\u2550\u2551");
    EXPECT_EQ(oem.from_utf8("\u2500\u2502\u250C\u2510\u2514\u2518\u2550\u2551"), box);
    EXPECT_EQ(oem.OemToAnsi(box), "????????");
    EXPECT_EQ(oem.AnsiToOem("\x80"), "?"); // the euro sign is not in code page 850

    // Host names: characters the code page lacks become "_", bytes that are not UTF-8 count
    // as Latin-1.
    EXPECT_EQ(oem.from_utf8("\u00C4\u65E5"), "\x8E_");
    EXPECT_EQ(oem.from_utf8("\xFF"), "\x98");
    // Every OEM byte comes back from its host name.
    for (int b = 1; b < 256; ++b) {
        std::string one(1, static_cast<char>(b));
        EXPECT_EQ(oem.from_utf8(oem.to_utf8(one)), one) << b;
    }
    // DOS upper case: accented letters too, sharp s and box characters stay.
    EXPECT_EQ(oem.upper("abc\x84\x94\x81\xE1\xC4"), "ABC\x8E\x99\x9A\xE1\xC4");
}

TEST(OemCodePage, AnotherCodePageIsTheOneOfBothSides)
{
    // Code page 437 has the same umlauts, but box characters where 850 has accented capitals.
    const OemCodePage oem(437);
    ASSERT_TRUE(oem.available());
    EXPECT_EQ(oem.AnsiToOem("\xE4\xC1"), "\x84?");
    EXPECT_EQ(oem.to_utf8("\x84\xB5"), "\u00E4\u2561");
    EXPECT_EQ(oem.upper("\x84"), "\x8E");
}

} // namespace
} // namespace zorv
