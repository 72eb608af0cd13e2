// Date, time and formatting functions.

#include "functions/dates.h"

#include "core/errors.h"
#include "functions/function_families.h"
#include "functions/strings.h"
#include "platform/platform.h"
#include "values/conversions.h"
#include "values/scanner.h"

#include <cstdio>

namespace zorv {

namespace {

constexpr int msg_dtoc_type = 202;
constexpr int msg_ctod_type = 203;

// Indexed by the result of Weekday, so Sunday must stay first.
constexpr const char* weekday_names[] = {
    "Sonntag", "Montag", "Dienstag", "Mittwoch", "Donnerstag", "Freitag", "Samstag",
};
// Indexed by month - 1. The escape is a single byte, the a-umlaut in Latin-1.
constexpr const char* month_names[] = {
    "Januar", "Februar", "M\xE4rz", "April", "Mai", "Juni", "Juli", "August", "September",
    "Oktober", "November", "Dezember",
};

// Two-digit years always fall in the 1900s: 85 gives 1985 and 24 gives 1924. The unsigned cast
// makes negative years huge, so they pass through unchanged. Applying it twice does no harm.
int full_year(int year) { return static_cast<unsigned>(year) < 100 ? 1900 + year : year; }

// A profile entry of section "INTL", as an 80-byte buffer holds it, cut to 20 characters.
std::string intl_entry(Platform& platform, const char* key, const char* default_value)
{
    return platform.profile().GetProfileString("INTL", key, default_value, 80).substr(0, 20);
}

// Characters from a 1-based position, as far as they exist.
std::string_view part(std::string_view text, std::size_t position, std::size_t count)
{
    // Testing the position first matters, because substr throws when it starts beyond the end. A
    // count that runs past the end is merely shortened.
    if (position < 1 || position > text.size())
        return {};
    return text.substr(position - 1, count);
}

// Leaves the numeric registers alone, so callers with a number to return set it themselves.
void text_result(Interpreter& in, std::string_view text)
{
    in.reg.text = Text(text);
    in.reg.kind = ValueKind::text;
    in.function_handled = true;
}

// Turns "20240305" into "05.03.2024" under the format dd.MM.yyyy. For a text of another length
// part yields what exists, and ShortDateText gives an empty text if no valid date results.
void fn_dtoc(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text t = in.reg.text;
    if (t.size() != 8)
        ReportWarning(in, msg_dtoc_type, "");
    int day = read_integer(part(t.view(), 7, 2));
    int month = read_integer(part(t.view(), 5, 2));
    int year = read_integer(part(t.view(), 1, 4));
    text_result(in, ShortDateText(in.platform, day, month, year));
}

// The reverse of fn_dtoc: fields are cut out by fixed position, so day and month need two digits
// and the year four. The separators are not compared and the date is not validated.
void fn_ctod(Interpreter& in)
{
    ScanArgument(in, ')', kind_text);
    Text t = TrimBlanks(in.reg.text.view());
    if (t.size() != 10)
        ReportWarning(in, msg_ctod_type, "");
    std::string order = DateFormatInfo(in.platform).substr(1, 3);
    // Positions for a year-first text such as "2024-03-05"; every order other than dMy and Mdy
    // uses them.
    std::size_t year_at = 1, month_at = 6, day_at = 9;
    if (order == "dMy") {
        year_at = 7, month_at = 4, day_at = 1;
    } else if (order == "Mdy") {
        year_at = 7, month_at = 1, day_at = 4;
    }
    std::string compact(part(t.view(), year_at, 4));
    compact += part(t.view(), month_at, 2);
    compact += part(t.view(), day_at, 2);
    // The compact form read as a number, 20240305, orders dates chronologically when compared.
    in.reg.long_int = read_integer(compact);
    text_result(in, compact);
}

void fn_today(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    // Only the low four bits select the form; 0 and 5 to 15 give the short date.
    int form = in.reg.integer & 15;
    // The clock is read once, so day, month and year belong to the same moment even around
    // midnight.
    LocalTime now = in.platform.clock().GetLocalTime();
    std::string text;
    switch (form) {
    case 1: text = LongDateText(now.day, now.month, now.year); break;
    case 2: text = WeekdayDateText(now.day, now.month, now.year); break;
    case 3: text = CompactDateText(now.day, now.month, now.year); break;
    case 4: text = DateFormatInfo(in.platform); break;
    default: text = ShortDateText(in.platform, now.day, now.month, now.year); break;
    }
    in.reg.integer = static_cast<std::int16_t>(form);
    text_result(in, text);
}

// The lowest bit selects the half of the time: even gives hours and minutes like "09:05", odd
// gives seconds and hundredths like "07.30". Each call reads the clock anew, so two calls need not
// describe the same instant.
void fn_clock(Interpreter& in)
{
    ScanArgument(in, ')', kind_any);
    int form = in.reg.integer & 1;
    LocalTime now = in.platform.clock().GetLocalTime();
    std::string text = form == 0 ? ZeroPad(now.hour, 2) + ":" + ZeroPad(now.minute, 2)
                                 : ZeroPad(now.second, 2) + "." + ZeroPad(now.hundredths, 2);
    in.reg.integer = static_cast<std::int16_t>(form);
    text_result(in, text);
}

} // namespace

// The width is a minimum: 5 at width 2 gives "05", while 2024 at width 2 stays "2024".
std::string ZeroPad(long v, int w)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld", v);
    std::string s = buf;
    if (static_cast<int>(s.size()) < w)
        s.insert(0, static_cast<std::size_t>(w) - s.size(), '0');
    return s;
}

// The Gregorian rule plus an exception for multiples of 4000: 2000 is a leap year, 1900 and 4000
// are not. The year is taken literally, so two-digit years must be expanded by the caller.
bool IsLeapYear(int year)
{
    return (year % 400 == 0 || year % 100 != 0) && year % 4000 != 0 && year % 4 == 0;
}

int DaysInMonth(int month, int year)
{
    switch (month) {
    case 1: case 3: case 5: case 7: case 8: case 10: case 12: return 31;
    case 4: case 6: case 9: case 11: return 30;
    case 2: return IsLeapYear(year) ? 29 : 28;
    // With 0 days no day from 1 upwards can fit, so a bad month never passes a comparison against
    // this result.
    default: return 0;
    }
}

// Accepts 1900 to 2078 after expanding a two-digit year. The text functions rely on this check
// before they index the name tables.
bool IsValidDate(int day, int month, int year)
{
    year = full_year(year);
    if (year < 1900 || year > 2078 || day < 1 || month < 1 || month > 12)
        return false;
    return day <= DaysInMonth(month, year);
}

// Returns 0 for Sunday to 6 for Saturday; month must be at least 1. For 5 March 2024 the sum is
// 2024 + 506 - 20 + 5 + 2 + 5 = 2522, and modulo 7 that is 2, Tuesday.
int Weekday(int day, int month, int year)
{
    // Sakamoto's method for the Gregorian calendar.
    static constexpr int offsets[] = {0, 3, 2, 5, 0, 3, 5, 1, 4, 6, 2, 4};
    year = full_year(year);
    // January and February count with the previous year, so a leap day only shifts the dates after
    // it.
    if (month < 3)
        year -= 1;
    return (year + year / 4 - year / 100 + year / 400 + offsets[(month - 1) % 12] + day) % 7;
}

// Returns four characters, the separator and then the order of the fields: "dd.MM.yyyy" with "."
// gives ".dMy". Callers take the string apart by these positions.
std::string DateFormatInfo(Platform& platform)
{
    std::string separator = intl_entry(platform, "sDate", ".");
    char sep = separator.empty() ? '.' : separator[0];
    std::string format = intl_entry(platform, "sShortDate", "dd.MM.yyyy");
    // The scan stops at the end of the format; a format without three letters counts as dMy.
    std::string letters = "dMy";
    if (!format.empty()) {
        char c1 = format[0];
        std::size_t i = 1;
        // Skips the rest of the first field and its separator; the next different character starts
        // the second field. The loop below does the same for the third.
        while (i < format.size() && (format[i] == sep || format[i] == c1))
            ++i;
        if (i < format.size()) {
            char c2 = format[i];
            while (i < format.size() && (format[i] == sep || format[i] == c2))
                ++i;
            if (i < format.size())
                letters = {c1, c2, format[i]};
        }
    }
    return std::string(1, sep) + letters;
}

std::string ShortDateText(Platform& platform, int day, int month, int year)
{
    std::string info = DateFormatInfo(platform);
    year = full_year(year);
    if (!IsValidDate(day, month, year))
        return {};
    std::string result;
    for (char letter : info.substr(1)) {
        if (letter == 'd')
            result += ZeroPad(day, 2) + info[0];
        else if (letter == 'M')
            result += ZeroPad(month, 2) + info[0];
        else if (letter == 'y')
            result += ZeroPad(year, 4) + info[0];
    }
    // Every field is followed by a separator, as in "05.03.2024."; the cut to 10 characters drops
    // the last one.
    return result.substr(0, 10);
}

std::string LongDateText(int day, int month, int year)
{
    year = full_year(year);
    if (!IsValidDate(day, month, year))
        return {};
    char buf[8];
    // The buffer suffices because the check above leaves only four-digit years.
    std::snprintf(buf, sizeof buf, "%4d", year);
    return ZeroPad(day, 1) + ". " + month_names[month - 1] + " " + buf;
}

// The year can be passed on unexpanded, since each function called here expands it itself.
std::string WeekdayDateText(int day, int month, int year)
{
    if (!IsValidDate(day, month, year))
        return {};
    return std::string(weekday_names[Weekday(day, month, year)]) + ", der "
        + LongDateText(day, month, year);
}

// Writes year, month and day as eight digits, the form fn_dtoc reads, such as "20240305".
std::string CompactDateText(int day, int month, int year)
{
    year = full_year(year);
    if (!IsValidDate(day, month, year))
        return {};
    return ZeroPad(year, 4) + ZeroPad(month, 2) + ZeroPad(day, 2);
}

void register_date_functions(HandlerTables& tables)
{
    auto& f = tables.functions;
    f[228] = fn_dtoc;
    f[229] = fn_ctod;
    f[202] = fn_today;
    f[201] = fn_clock;
}

} // namespace zorv
