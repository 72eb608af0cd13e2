/*
 * Checks the calendar rules directly and the date functions through evaluated expressions. The
 * functions read the date order and separator from the profile each time, so a test can change the
 * profile between two calls and see the new form at once. The clock can be set to a fixed moment,
 * which makes the forms of the current date and time repeatable. Each test has its own harness, so
 * settings do not carry over.
 */
#include "arith_harness.h"

#include "functions/dates.h"

#include <gtest/gtest.h>

namespace zorv {
namespace {

using test::Harness;

// The section is written once as "intl" and once as "Intl"; both have to reach the same settings.
// A failed ASSERT leaves only this helper, not the test that called it.
void set_short_date(Harness& h, const char* separator, const char* format)
{
    ASSERT_TRUE(h.platform.profile().WriteProfileString("intl", "sDate", separator));
    ASSERT_TRUE(h.platform.profile().WriteProfileString("Intl", "sShortDate", format));
}

TEST(DateHelpers, CalendarRules)
{
    EXPECT_FALSE(IsLeapYear(1900));
    EXPECT_TRUE(IsLeapYear(2000));
    EXPECT_TRUE(IsLeapYear(1996));
    EXPECT_FALSE(IsLeapYear(4000)); // the 4000-year rule
    EXPECT_EQ(DaysInMonth(2, 2000), 29);
    // A month that does not exist has 0 days, so no day in it can be valid.
    EXPECT_EQ(DaysInMonth(13, 2000), 0);
    EXPECT_TRUE(IsValidDate(29, 2, 2000));
    EXPECT_FALSE(IsValidDate(29, 2, 1995));
    EXPECT_FALSE(IsValidDate(29, 2, 1900));
    // The last accepted day; the next line is the day after it.
    EXPECT_TRUE(IsValidDate(31, 12, 2078));
    EXPECT_FALSE(IsValidDate(1, 1, 2079));
    EXPECT_TRUE(IsValidDate(3, 2, 95)); // 1995
    EXPECT_FALSE(IsValidDate(0, 1, 2000));
    EXPECT_FALSE(IsValidDate(1, 1, -5));
    EXPECT_EQ(Weekday(1, 1, 1900), 1);  // Monday
    EXPECT_EQ(Weekday(1, 3, 2000), 3);  // Wednesday
    EXPECT_EQ(Weekday(3, 2, 1995), 5);  // Friday
    EXPECT_EQ(ZeroPad(7, 2), "07");
    // Pads short numbers but never cuts long ones.
    EXPECT_EQ(ZeroPad(12345, 2), "12345");
}

TEST(DateFunctions, ShortFormFollowsTheProfileAtEveryUse)
{
    Harness h;
    EXPECT_EQ(h.eval("@DTOC$(\"19950203\")").text.view(), "03.02.1995");
    EXPECT_EQ(h.eval("@TODAY$(4)").text.view(), ".dMy");
    // Only the order of the letters and the separator count: "M/d/yy" still gives two digits for
    // day and month and four for the year.
    set_short_date(h, "/", "M/d/yy");
    EXPECT_EQ(h.eval("@DTOC$(\"19950203\")").text.view(), "02/03/1995");
    EXPECT_EQ(h.eval("@CTOD$(\"02/03/1995\")").text.view(), "19950203");
    set_short_date(h, "-", "yyyy-MM-dd");
    EXPECT_EQ(h.eval("@TODAY$(4)").text.view(), "-yMd");
    EXPECT_EQ(h.eval("@DTOC$(\"19950203\")").text.view(), "1995-02-03");
    EXPECT_EQ(h.eval("@CTOD$(\"1995-02-03\")").text.view(), "19950203");
    // The missing letters are not guessed from "dd"; the order falls back to day, month, year.
    set_short_date(h, ".", "dd"); // runs out before three letters
    EXPECT_EQ(h.eval("@TODAY$(4)").text.view(), ".dMy");
}

TEST(DateFunctions, CompactAndShortConversions)
{
    Harness h;
    // CTOD$ cuts at fixed positions. For day, month, year these are 1-2, 4-5 and 7-10, so
    // "3.2.1995" gives "3.", ".1" and "95", put together as year, month, day: "95.13.". An
    // impossible date in DTOC$ gives an empty text without a warning, while a text of the wrong
    // length warns.
    struct Case {
        const char* call;
        const char* text;
        int warning;
    } cases[] = {
        {"@DTOC$(\"19950229\")", "", 0},
        {"@DTOC$(\"20000229\")", "29.02.2000", 0},
        {"@DTOC$(\"19000229\")", "", 0},
        {"@DTOC$(\"20790101\")", "", 0},
        {"@DTOC$(\"950203\")", "", 202},
        {"@CTOD$(\" 03.02.1995 \")", "19950203", 0},
        {"@CTOD$(\"3.2.1995\")", "95.13.", 203}, // taken from the positions as far as they exist
        {"@CTOD$(\"xx.yy.zzzz\")", "zzzzyyxx", 0}, // no validity check
    };
    for (const auto& c : cases) {
        // A reference to the harness's registers, so it has to be checked before the next eval().
        Registers& r = h.eval(c.call);
        EXPECT_EQ(r.text.view(), c.text) << c.call;
        EXPECT_EQ(r.kind, ValueKind::text) << c.call;
        EXPECT_EQ(h.last_error(), c.warning) << c.call;
    }
    // The compact date is also left as a number; text that is not numeric leaves 0.
    EXPECT_EQ(h.eval("@CTOD$(\"03.02.1995\")").long_int, 19950203);
    EXPECT_EQ(h.eval("@CTOD$(\"xx.yy.zzzz\")").long_int, 0);
    h.eval("@DTOC$(19950203)");
    EXPECT_EQ(h.last_error(), 216); // a number is not a date text
}

TEST(DateFunctions, TodayAndClockForms)
{
    Harness h;
    LocalTime moment;
    // The weekday is given by hand and has to agree with the date: 1 March 2000 was a Wednesday,
    // 3.
    moment.year = 2000, moment.month = 3, moment.day = 1, moment.weekday = 3;
    moment.hour = 9, moment.minute = 5, moment.second = 7, moment.hundredths = 45;
    h.platform.clock().set_fixed(moment);
    struct Case {
        const char* call;
        const char* text;
        int integer;
    } cases[] = {
        {"@TODAY$(0)", "01.03.2000", 0},
        {"@TODAY$(1)", "1. M\xE4rz 2000", 1},
        {"@TODAY$(17)", "1. M\xE4rz 2000", 1},
        {"@TODAY$(2)", "Mittwoch, der 1. M\xE4rz 2000", 2},
        {"@TODAY$(3)", "20000301", 3},
        {"@TODAY$(4)", ".dMy", 4},
        {"@CLOCK$(0)", "09:05", 0},
        {"@CLOCK$(1)", "07.45", 1},
        {"@CLOCK$(6)", "09:05", 0},
    };
    for (const auto& c : cases) {
        Registers& r = h.eval(c.call);
        EXPECT_EQ(r.text.view(), c.text) << c.call;
        // The integer register holds the form that was used, not the argument: 17 is treated as 1,
        // and 6 for the clock as 0.
        EXPECT_EQ(r.integer, c.integer) << c.call;
        EXPECT_EQ(r.kind, ValueKind::text) << c.call;
    }
    EXPECT_EQ(LongDateText(3, 2, 1995), "3. Februar 1995");
    EXPECT_EQ(WeekdayDateText(3, 2, 1995), "Freitag, der 3. Februar 1995");
}

} // namespace
} // namespace zorv
