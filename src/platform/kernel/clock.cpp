/*
 * Splits the system time into local calendar fields, unless a fixed moment is set, which is
 * returned as it stands.
 */
#include "platform/kernel/clock.h"

#include <sys/time.h>
#include <ctime>

namespace zorv {

LocalTime Clock::GetLocalTime() const
{
    if (m_fixed)
        return *m_fixed;
    timeval now{};
    gettimeofday(&now, nullptr);
    std::time_t seconds = now.tv_sec;
    std::tm parts{};
    localtime_r(&seconds, &parts);
    LocalTime t;
    t.year = parts.tm_year + 1900;
    t.month = parts.tm_mon + 1;
    t.day = parts.tm_mday;
    t.weekday = parts.tm_wday;
    t.hour = parts.tm_hour;
    t.minute = parts.tm_min;
    t.second = parts.tm_sec;
    // Taken from the same reading as the seconds, so both agree; 987654 microseconds give 98.
    t.hundredths = static_cast<int>(now.tv_usec / 10000);
    return t;
}

} // namespace zorv
