// Clock: the local wall clock (date and time of day) as the game sees it.
#pragma once
#include <cstdint>
#include <string>

namespace engine {

struct LocalTime {
    int year = 1970;
    int month = 1;     // 1..12
    int day = 1;       // 1..31
    int dayOfYear = 1; // 1..366
    int hour = 0, minute = 0, second = 0;
    double timeOfDaySeconds = 0;
};

class Clock {
public:
    static LocalTime Now();
    static int64_t UnixSeconds();
    // ISO-8601 UTC with milliseconds, e.g. "2026-12-22T10:00:00.123Z".
    static std::string IsoUtcNow();
    // The same stamp from the real wall clock, never pinned (log files).
    static std::string IsoUtcWallNow();
    // Tests pin the clock; pass a negative value to return to the wall clock.
    static void OverrideUnixSeconds(double seconds);
};

} // namespace engine
