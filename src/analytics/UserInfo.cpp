// UserInfo: the packed date form and the stored lifetime values.
#include "analytics/UserInfo.h"

#include <charconv>
#include <ctime>

#include "platform/core/Clock.h"
#include "platform/core/Prefs.h"

namespace {
// Keeps lifetime facts in the key-value store and turns dates into a single 64-bit number for it.
// A date goes through ToBinary into decimal text when saved, and back through from_chars and
// FromBinary when loaded, with a caller's default replacing anything unreadable. The top two bits
// hold the kind and the lower 62 the ticks, so both directions must use the same masks. Flags and
// counts are plain integers under their own keys.
constexpr uint64_t kLocalMask = 0x8000000000000000ull;
constexpr uint64_t kUtcMask = 0x4000000000000000ull;
constexpr uint64_t kTicksMask = 0x3FFFFFFFFFFFFFFFull;
// Equals 2^62, one more than the tick field can hold; adding or subtracting it wraps negative
// universal ticks.
constexpr int64_t kTicksCeiling = 0x4000000000000000ll;
constexpr int64_t kMaxTicks = 3'155'378'975'999'999'999ll; // the last tick of year 9999

// The local clock's offset from universal time at that universal moment, in ticks.
int64_t LocalOffsetTicks(int64_t utcTicks) {
    const std::time_t secs =
        static_cast<std::time_t>((utcTicks - PackedDateTime::kUnixEpochTicks) / PackedDateTime::kTicksPerSecond);
    std::tm local{};
    // localtime_r is not required to read the time zone settings itself, so they are loaded first.
    tzset();
    localtime_r(&secs, &local);
    // An offset of two hours is 7,200 s, which gives 72,000,000,000 ticks; zones west of Greenwich
    // give a negative result.
    return static_cast<int64_t>(local.tm_gmtoff) * PackedDateTime::kTicksPerSecond;
}
} // namespace

PackedDateTime PackedDateTime::Now() {
    const int64_t utc = kUnixEpochTicks + engine::Clock::UnixSeconds() * kTicksPerSecond;
    return {utc + LocalOffsetTicks(utc), Kind::Local};
}

int64_t PackedDateTime::ToBinary() const {
    switch (kind) {
    case Kind::Unspecified:
        return ticks;
    case Kind::Utc:
        return static_cast<int64_t>(static_cast<uint64_t>(ticks) | kUtcMask);
    case Kind::Local: {
        // Local times are kept as universal ticks, wrapped into the 62-bit field when negative.
        int64_t utc = ticks - LocalOffsetTicks(ticks);
        // A local time in the first hours of year 1 can fall before tick 0 in universal time. For
        // example, -72,000,000,000 is stored as 2^62 - 72,000,000,000.
        if (utc < 0) utc += kTicksCeiling;
        return static_cast<int64_t>(static_cast<uint64_t>(utc) | kLocalMask);
    }
    }
    return ticks;
}

bool PackedDateTime::FromBinary(int64_t data, PackedDateTime& out) {
    const uint64_t bits = static_cast<uint64_t>(data);
    int64_t ticks = static_cast<int64_t>(bits & kTicksMask);
    // The local bit is tested first, so bit 62 has no effect when bit 63 is set.
    if (bits & kLocalMask) {
        // Undoes the wrap in ToBinary: a field within one day of 2^62 stands for a negative value.
        // Real dates end near 3.16e18, well below 2^62 (about 4.61e18), so the two ranges cannot
        // be confused.
        if (ticks > kTicksCeiling - kTicksPerDay) ticks -= kTicksCeiling;
        const int64_t local = ticks + LocalOffsetTicks(ticks);
        if (local < 0 || local > kMaxTicks) return false;
        out = {local, Kind::Local};
        return true;
    }
    // The 62-bit field has room for ticks beyond year 9999, which no date can have.
    if (ticks > kMaxTicks) return false;
    out = {ticks, (bits & kUtcMask) ? Kind::Utc : Kind::Unspecified};
    return true;
}

void UserInfo::SaveTime(const std::string& key, const PackedDateTime& value) {
    // Local values have bit 63 set, so their text is a negative number; from_chars in LoadTime
    // accepts the minus sign.
    engine::Prefs::SetString(key, std::to_string(value.ToBinary()));
}

PackedDateTime UserInfo::LoadTime(const std::string& key, const PackedDateTime& defaultValue) {
    const std::string text = engine::Prefs::GetString(key, "");
    int64_t data = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), data);
    PackedDateTime out;
    // The whole text must be one number: trailing characters, overflow or ticks out of range all
    // lead to the default.
    if (text.empty() || r.ec != std::errc() || r.ptr != text.data() + text.size() ||
        !PackedDateTime::FromBinary(data, out))
        return defaultValue;
    return out;
}

void UserInfo::SetGameLaunched(bool) {
    // The argument plays no part. A date already stored is kept, so later launches do not move the
    // first one.
    if (!engine::Prefs::HasKey(FirstLaunchDatePrefKey)) SaveTime(FirstLaunchDatePrefKey, PackedDateTime::Now());
}

int UserInfo::DaysSinceFirstLaunch() {
    const PackedDateTime now = PackedDateTime::Now();
    // With now as the default, a missing or unreadable date gives a difference of 0 days.
    const PackedDateTime first = LoadTime(FirstLaunchDatePrefKey, now);
    return static_cast<int>((now.ticks - first.ticks) / PackedDateTime::kTicksPerDay); // toward zero
}

bool UserInfo::LoadBool(const std::string& key, bool) { return engine::Prefs::GetInt(key, 0) == 1; }
void UserInfo::SaveBool(const std::string& key, bool value) { engine::Prefs::SetInt(key, value ? 1 : 0); }

bool UserInfo::Day3EventLogged() { return LoadBool(Day3EventLoggedPrefsKey, false); }
void UserInfo::SetDay3EventLogged(bool value) { SaveBool(Day3EventLoggedPrefsKey, value); }
bool UserInfo::Day7EventLogged() { return LoadBool(Day7EventLoggedPrefsKey, false); }
void UserInfo::SetDay7EventLogged(bool value) { SaveBool(Day7EventLoggedPrefsKey, value); }
int UserInfo::WatchedRewardedCount() { return engine::Prefs::GetInt(WatchedRewardedCountPrefKey, 0); }
void UserInfo::SetWatchedRewardedCount(int value) { engine::Prefs::SetInt(WatchedRewardedCountPrefKey, value); }
int UserInfo::WatchedInterstitialCount() { return engine::Prefs::GetInt(WatchedInterstitialCountPrefKey, 0); }
void UserInfo::SetWatchedInterstitialCount(int value) { engine::Prefs::SetInt(WatchedInterstitialCountPrefKey, value); }

void UserInfoManager::OnRewardedVideoShown(const std::string&, bool result) {
    // An unfinished ad leaves the count untouched; otherwise the stored count is read, raised by
    // one and written back.
    if (result) UserInfo::SetWatchedRewardedCount(UserInfo::WatchedRewardedCount() + 1);
}
