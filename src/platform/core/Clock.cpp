// Clock: wall time, optionally pinned by tests, as local fields or an ISO-8601 UTC stamp.
#include "platform/core/Clock.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>

namespace engine {
namespace {

std::atomic<double> gOverride{-1.0};

double NowSeconds() {
    const double pinned = gOverride.load();
    if (pinned >= 0) return pinned;
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

std::string IsoUtcFromMilliseconds(int64_t ms) {
    const std::time_t secs = static_cast<std::time_t>(ms / 1000);
    std::tm utc{};
    gmtime_r(&secs, &utc);
    char buf[96]; // room for any int the format could print
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02dT%02d:%02d:%02d.%03dZ", utc.tm_year + 1900, utc.tm_mon + 1,
                  utc.tm_mday, utc.tm_hour, utc.tm_min, utc.tm_sec, static_cast<int>(ms % 1000));
    return buf;
}

} // namespace

LocalTime Clock::Now() {
    const double now = NowSeconds();
    const std::time_t secs = static_cast<std::time_t>(std::floor(now));
    tzset(); // localtime_r alone may keep a stale TZ
    std::tm tm{};
    localtime_r(&secs, &tm);
    LocalTime t;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.dayOfYear = tm.tm_yday + 1;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    t.timeOfDaySeconds = tm.tm_hour * 3600.0 + tm.tm_min * 60.0 + tm.tm_sec + (now - std::floor(now));
    return t;
}

int64_t Clock::UnixSeconds() { return static_cast<int64_t>(std::floor(NowSeconds())); }

std::string Clock::IsoUtcNow() {
    // Round to whole milliseconds first so 0.123 never prints as .122.
    return IsoUtcFromMilliseconds(std::llround(NowSeconds() * 1000.0));
}

std::string Clock::IsoUtcWallNow() {
    using namespace std::chrono;
    return IsoUtcFromMilliseconds(duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count());
}

void Clock::OverrideUnixSeconds(double seconds) { gOverride.store(seconds < 0 ? -1.0 : seconds); }

} // namespace engine
