#pragma once
// Date and time texts with German names, and the date helpers shared with the system
// variables and the file-date function. The order of day, month and year and the separator of
// the short form come from the Windows profile (section "INTL"), read anew at every use.

#include "core/text.h"

#include <string>

namespace zorv {

class Platform;

// v in decimal, at least w characters, filled with "0" on the left; never cut.
std::string ZeroPad(long v, int w);
bool IsLeapYear(int year);
// 0 for a month outside 1..12.
int DaysInMonth(int month, int year);
// A year below 100 means 1900 + year; valid years run from 1900 to 2078.
bool IsValidDate(int day, int month, int year);
// 0 = Sunday, for a valid date.
int Weekday(int day, int month, int year);

// The date separator and the three order letters of the short date format, e.g. ".dMy".
std::string DateFormatInfo(Platform& platform);
// Each gives the empty text for an invalid date.
std::string ShortDateText(Platform& platform, int day, int month, int year);
std::string LongDateText(int day, int month, int year);
std::string WeekdayDateText(int day, int month, int year);
std::string CompactDateText(int day, int month, int year);

} // namespace zorv
