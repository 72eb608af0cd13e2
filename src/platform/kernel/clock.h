#pragma once
// The local date and time as the DOS services report them (date 2Ah, time 2Ch of interrupt
// 21h). A test can fix the clock to a moment of its choice.

#include <chrono>
#include <cstdint>
#include <optional>

namespace zorv {

struct LocalTime {
    int year = 1980;
    int month = 1;       // 1..12
    int day = 1;         // 1..31
    int weekday = 2;     // 0 = Sunday
    int hour = 0;
    int minute = 0;
    int second = 0;
    int hundredths = 0;
};

class Clock {
public:
    // The current local time (or the fixed one).
    LocalTime GetLocalTime() const;
    void set_fixed(std::optional<LocalTime> moment) { m_fixed = moment; }
    // Milliseconds since the clock was made (the start of Windows, for the program), wrapping
    // after 49.7 days as the platform's count does.
    std::uint32_t milliseconds_since_start() const
    {
        auto elapsed = std::chrono::steady_clock::now() - m_start;
        return static_cast<std::uint32_t>(
            std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
    }

private:
    std::optional<LocalTime> m_fixed;
    std::chrono::steady_clock::time_point m_start = std::chrono::steady_clock::now();
};

} // namespace zorv
