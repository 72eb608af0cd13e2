/*
 * Checks the conversions between texts, numbers and colours with fixed inputs, above all at their
 * limits: results stop at 255 characters, numbers that do not fit become 0, and unreadable text
 * gives no value at all. Each check stands alone and shares no state.
 */
#include "values/conversions.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

TEST(Conversions, UpperTextFollowsWindows1252)
{
    // Sharp s, the division sign and y with diaeresis stay as they are; the umlauts change.
    EXPECT_EQ(UpperText("abz\xE4\xF6\xFC\xDF\xF7\xFF").view(), "ABZ\xC4\xD6\xDC\xDF\xF7\xFF");
}

TEST(Conversions, FindSeparatorSkipsQuotesAndParentheses)
{
    // Positions count from 1, and 0 means not found. In "x(1,2),3" the comma inside the
    // parentheses is passed over and the one at position 7 is taken.
    struct Case {
        char sep;
        const char* text;
        std::size_t position;
    } cases[] = {
        {',', "x(1,2),3", 7},
        {',', "\"a,b\",c", 6},
        {',', "\"a,b", 0},
        {',', "a),b", 0}, // depth -1 after the stray ")"
        {')', "a)b", 2},
        {';', "1,2", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FindSeparator(c.sep, c.text), c.position) << c.text;
}

TEST(Conversions, ReplaceAllDoesNotRescanAndStopsOnEmptyPattern)
{
    EXPECT_EQ(ReplaceAll("aaa", "a", "aa").view(), "aaaaaa");
    EXPECT_EQ(ReplaceAll("abc", "", "x").view(), "abc");
    // Would be 400 characters without the limit.
    EXPECT_EQ(ReplaceAll(std::string(200, 'a'), "a", "bb").size(), 255u);
}

TEST(Conversions, ColourValueWidensFiveBitChannels)
{
    EXPECT_EQ(ColourValue(31, false), 0x0000FFu);
    // 1024 is a 1 in the third group of five bits; it widens to 0x0F in the third byte.
    EXPECT_EQ(ColourValue(1024, false), 0x0F0000u);
    EXPECT_EQ(ColourValue(0, false), 0u);
    EXPECT_EQ(ColourValue(0x123456, true), 0x123456u);
}

TEST(Conversions, NumberTexts)
{
    EXPECT_EQ(LongToText(42, 5).view(), "   42");
    EXPECT_EQ(LongToText(-7, 0).view(), "-7");
    EXPECT_EQ(LongToText(1, 1000).size(), 255u);
    EXPECT_EQ(FloatToText(2.5, 2, 0).view(), "2.50");
    EXPECT_EQ(FloatToText(1e300, 300, 0).back(), '0'); // exponent form: E+0300
    EXPECT_LE(FloatToText(1e300, 300, 0).size(), 255u);
    EXPECT_EQ(FloatToText(1234.5, -1, 0).view(), "1.2E+0003");
    // 3e9 is above 2147483647, the largest 32-bit value. The next line shows that fractions are
    // cut towards zero.
    EXPECT_EQ(FloatToLong(3e9), 0);
    EXPECT_EQ(FloatToLong(-2.75), -2);
}

TEST(Conversions, NumberReading)
{
    EXPECT_EQ(parse_long("123"), 123);
    EXPECT_EQ(parse_long("-5"), -5);
    EXPECT_FALSE(parse_long("1.5"));
    EXPECT_FALSE(parse_long("12abc"));
    EXPECT_FALSE(parse_long(""));
    EXPECT_FALSE(parse_long("99999999999"));
    EXPECT_EQ(parse_float("2.75"), 2.75);
    EXPECT_EQ(parse_float("1E3"), 1000.0);
    EXPECT_FALSE(parse_float("abc"));
    EXPECT_FALSE(parse_float("."));
}

} // namespace
} // namespace zorv
