/*
 * Runs script calls such as @PART$ and @NUMBER through a Harness and compares what is left in its
 * Registers: the text, the two number forms, the value kind and the last error code. Most tests
 * walk a table of calls with one Harness for all rows, so settings and registers carry over from
 * one call to the next. The key flip is tested twice, first through its C++ functions and then
 * through the statement that stores the key and the script function that applies it.
 */
#include "arith_harness.h"

#include "functions/strings.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::Harness;

TEST(StringFunctions, TextResults)
{
    Harness h;
    struct Case {
        const char* call;
        const char* text;
    } cases[] = {
        {"@PART$(\"abcdef\",3,2)", "cd"},
        {"@PART$(\"abc\",4,1)", ""},
        {"@PART$(\"abc\",2,99)", "bc"},
        {"@PART$(\"abc\",2,-1)", ""},
        {"@CUT$(\"abcdef\",2,3)", "aef"},
        {"@CUT$(\"abc\",5,1)", "abc"},
        {"@CUT$(\"abc\",2,0)", "abc"},
        {"@CUT$(\"abc\",2,9999)", "a"},
        {"@INSERT$(\"XY\",\"abc\",2)", "aXYbc"},
        {"@INSERT$(\"XY\",\"abc\",9)", "abcXY"},
        {"@FIELD$(\"a;b;;d\",3,\";\")", ""},
        {"@FIELD$(\"a;b;;d\",4,\";\")", "d"},
        {"@FIELD$(\"a;b\",5,\";\")", ""},
        {"@FIELD$(\"a;b\",1,\";\")", "a"},
        {"@FIELD$(\"a;b\",257,\";\")", ""},
        {"@FIELD$(\"a<>b<>c\",2,\"<>\")", "b"},
        {"@FIELD$(\"a;b\",1,\"\")", "a;b"},
        {"@FIELD$(\"a;b\",2,\"\")", ""},
        {"@JOIN$(\"ab\",7)", "ab7"},
        {"@REPLACE$(\"a-b-c\",\"-\",\"+\")", "a+b+c"},
        {"@REPLACE$(\"abc\",\"\",\"x\")", "abc"}, // an empty pattern: unchanged, and it returns
        {"@TRIM$(\"\\t ab \\n\")", "ab"},
        {"@UPPER$(\"a\xDF\xFF\xE4\")", "A\xDF\xFF\xC4"},
        {"@LOWER$(\"\xC4\xD6\xDC\xD7Z\")", "\xE4\xF6\xFC\xD7z"},
        {"@CHAR$(321)", "A"},
        {"@NUMTEXT$(7)", "7"},
    };
    // Two rows depend on how big numbers are cut: @CHAR$(321) keeps the low byte, 321 - 256 = 65,
    // "A", while field 257 must not wrap round to field 1, which would give "a" instead of an
    // empty text.
    for (const auto& c : cases) {
        Registers& r = h.eval(c.call);
        EXPECT_EQ(r.text.view(), c.text) << c.call;
        EXPECT_EQ(r.kind, ValueKind::text) << c.call;
        // Positions past the end and negative lengths are no errors; only positions below 1 are,
        // see PositionErrorsAndWhatFollowsThem.
        EXPECT_EQ(h.last_error(), 0) << c.call;
    }
    // Kept out of the table because a const char* ends at the zero byte; the explicit length 1
    // keeps that byte in the expected view.
    EXPECT_EQ(h.eval("@CHAR$(0)").text.view(), std::string_view("\0", 1));
    std::string long_text(200, 'x');
    EXPECT_EQ(h.eval("@JOIN$(\"" + long_text + "\",\"" + std::string(50, 'y') + "\")").text.size(),
        250u);
}

TEST(StringFunctions, IntegerResults)
{
    Harness h;
    struct Case {
        const char* call;
        std::int32_t value;
    } cases[] = {
        {"@LENGTH(12345)", 5},
        {"@LENGTH(@PLUS(1,22))", 2}, // the sum leaves its last argument's text
        {"@FIND(\"\",\"abc\")", 0},
        {"@FIND(\"c\",\"abcabc\")", 3},
        {"@FIND(\"x\",\"abc\")", 0},
        {"@CODE(\"\xE4z\")", 0xE4},
        {"@CODE(\"\")", 0},
        {"@TEXTLESS(\"ABC\",\"abc\")", 1},
        {"@TEXTLESS(\"ab\",\"abc\")", 1},
        {"@TEXTLESS(\"\xE4\",\"z\")", 0}, // bytes compare unsigned
        {"@TEXTGREATER(\"b\",\"abc\")", 1},
        {"@TEXTSAME(7,\"7\")", 1},
        {"@TEXTDIFFERS(\"a\",\"a\")", 0},
    };
    // An integer result must stand in both number registers. In the unsigned row 0xE4 is 228,
    // above "z" (122); as a signed char it would be -28 and the result 1.
    for (const auto& c : cases) {
        Registers& r = h.eval(c.call);
        EXPECT_EQ(r.long_int, c.value) << c.call;
        EXPECT_EQ(r.floating, c.value) << c.call;
        EXPECT_EQ(r.kind, ValueKind::integer) << c.call;
    }
}

TEST(StringFunctions, NumberReadsDecimalAndHexadecimal)
{
    Harness h;
    struct Case {
        const char* call;
        std::int32_t long_int;
        ValueKind kind;
    } cases[] = {
        {"@NUMBER(\"$1F\")", 31, ValueKind::long_int},
        {"@NUMBER(\"  -42\")", -42, ValueKind::long_int},
        {"@NUMBER(\"12 \")", 0, ValueKind::long_int},
        {"@NUMBER(\"$FFFFFFFF\")", -1, ValueKind::long_int},
        {"@NUMBER(\"$100000000\")", 0, ValueKind::long_int},
        {"@NUMBER(\"2147483648\")", 0, ValueKind::long_int},
        {"@NUMBER(\"-2147483648\")", -2147483647 - 1, ValueKind::long_int},
        {"@NUMBER(\"abc\")", 0, ValueKind::long_int},
        {"@NUMBER(\"2.5\")", 0, ValueKind::floating},
    };
    // Hexadecimal fills all 32 bits, so $FFFFFFFF is -1, but $100000000 needs a 33rd bit and gives
    // 0, as does decimal 2147483648. Blanks may lead but not trail.
    for (const auto& c : cases) {
        Registers& r = h.eval(c.call);
        EXPECT_EQ(r.long_int, c.long_int) << c.call;
        EXPECT_EQ(r.kind, c.kind) << c.call;
        EXPECT_EQ(h.last_error(), 0) << c.call; // no warning for a text that is no number
    }
    // The table sees only 0 in long_int for this text; the value itself is in the floating
    // register.
    EXPECT_EQ(h.eval("@NUMBER(\"2.5\")").floating, 2.5);
}

TEST(StringFunctions, NumTextFollowsKindDecimalsAndWidth)
{
    Harness h;
    h.in.decimals = 2;
    EXPECT_EQ(h.eval("@NUMTEXT$(2.5)").text.view(), "2.50");
    h.in.width = 4;
    // The decimals are still 2 here, yet an integer gets none: only the width applies, padding on
    // the left.
    EXPECT_EQ(h.eval("@NUMTEXT$(7)").text.view(), "   7");
    h.in.width = 0;
    // A text argument gives the long form that was there before it.
    h.eval("42");
    EXPECT_EQ(h.eval("@NUMTEXT$(\"x\")").text.view(), "42");
}

TEST(StringFunctions, PositionErrorsAndWhatFollowsThem)
{
    Harness h;
    struct Case {
        const char* call;
        int message;
        const char* text;
    } cases[] = {
        {"@PART$(\"abc\",0,2)", 204, "ab"},
        {"@CUT$(\"abc\",0,2)", 204, "abc"},
        {"@INSERT$(\"X\",\"abc\",-3)", 204, "Xabc"},
        {"@FIELD$(\"a;b\",0,\";\")", 205, "a"},
    };
    // The call still yields a text after the error: @PART$, @INSERT$ and @FIELD$ go on as if the
    // position were 1, whereas @CUT$ leaves its text whole.
    for (const auto& c : cases) {
        Registers& r = h.eval(c.call);
        EXPECT_EQ(h.last_error(), c.message) << c.call;
        EXPECT_EQ(r.text.view(), c.text) << c.call;
    }
    EXPECT_EQ(h.eval("@PART$(7,1,1)").text.view(), "7");
    h.eval("@REPLACE$(\"a\",7,\"b\")");
    EXPECT_EQ(h.last_error(), 216); // the pattern must be a text
}

TEST(StringFunctions, KeyFlipNeedsAFullKeyAndUndoesItself)
{
    EXPECT_EQ(make_flip_key("\x01").view(), std::string(255, '\x40'));
    EXPECT_TRUE(make_flip_key("").empty());
    Text key = make_flip_key("Geheim");
    ASSERT_EQ(key.size(), 255u);
    EXPECT_EQ(flip_text("Hallo", Text()).view(), "Hallo");
    Text once = flip_text("Hallo Welt", key);
    // Without this, a flip that does nothing would pass the checks on either side of it.
    EXPECT_NE(once.view(), "Hallo Welt");
    EXPECT_EQ(flip_text(once.view(), key).view(), "Hallo Welt");
    // The mask 63 keeps bits 0 to 5, so the key may change bits 6 and 7 only.
    for (std::size_t i = 0; i < once.size(); ++i)
        EXPECT_EQ(once[i] & 63, static_cast<std::uint8_t>("Hallo Welt"[i]) & 63);
    // A key of code 64 flips bit 6 only: "A" (65) becomes 1, "\x81" becomes 0xC1.
    EXPECT_EQ(flip_text("A\x81", make_flip_key("\x01")).view(), "\x01\xC1");
    Harness h;
    Handler flipkey = runtime_handler_tables().statements[119];
    h.statement(flipkey, "\"Geheim\"");
    // The statement must store the same key that make_flip_key builds, so the script result can be
    // compared with the text flipped directly.
    EXPECT_EQ(h.in.module<FlipKeyState>().key, key);
    EXPECT_EQ(h.eval("@KEYFLIP$(\"Hallo Welt\")").text, once);
    h.statement(flipkey, "\"\""); // an empty text switches the flip off
    EXPECT_EQ(h.eval("@KEYFLIP$(\"Hallo\")").text.view(), "Hallo");
}

TEST(StringFunctions, OemConversionUsesCodePage850)
{
    Harness h;
    // Stops the test here when there is no converter, as the comparisons below would then say
    // nothing about the code page.
    ASSERT_TRUE(h.platform.oem().available());
    // Windows-1252 ä ö ü ß are 0x84 0x94 0x81 0xE1 in code page 850; ASCII stays.
    EXPECT_EQ(h.eval("@TOOEM$(\"a\xE4\xF6\xFC\xDF\")").text.view(), "a\x84\x94\x81\xE1");
    EXPECT_EQ(h.eval("@TOANSI$(\"a\x84\x94\x81\xE1\")").text.view(), "a\xE4\xF6\xFC\xDF");
    // The platform takes zero-terminated texts: a zero byte ends the text.
    EXPECT_EQ(h.eval("@TOOEM$(@JOIN$(\"ab\",@CHAR$(0)))").text.view(), "ab");
}

} // namespace
} // namespace zorv
