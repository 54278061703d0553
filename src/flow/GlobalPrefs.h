// GlobalPrefs: the player's progress and switches, typed properties read from and written to Prefs each time.
#pragma once
#include <climits>

namespace Keldrin::Tools {

// The counter after one more: it stops at INT_MAX, so a stored maximum never wraps negative.
constexpr int PlusOne(int counter) { return counter < INT_MAX ? counter + 1 : counter; }

// No state of its own: every get reads the store, every set writes it at once.
// Bools are stored as 1 / 0 and read true only for exactly 1.
class GlobalPrefs {
public:
    static int LevelNo();
    static void SetLevelNo(int value);
    static int BossLevelNo();
    static void SetBossLevelNo(int value);
    static int BonusLevelNo();
    static void SetBonusLevelNo(int value);
    // Absent: RemoteConfig::boss_offer_start_level at the moment of the read.
    static int BossLevelInterval();
    static void SetBossLevelInterval(int value);
    static bool IsBossLevel();
    static void SetIsBossLevel(bool value);
    static bool IsBonusLevel();
    static void SetIsBonusLevel(bool value);
    static bool CanShowBossCard();
    static void SetCanShowBossCard(bool value);
    static int NpcHitCounter();
    static void SetNpcHitCounter(int value);
    static int FinishMultiplier();
    static void SetFinishMultiplier(int value);
    static int TotalLevelReward();
    static void SetTotalLevelReward(int value);
    static int TotalCash();
    static void SetTotalCash(int value);
    static bool CanReviveForFree();
    static void SetCanReviveForFree(bool value);
    static int CurrentPlayerSkinIndex();
    static void SetCurrentPlayerSkinIndex(int value);
    static int LastRvOfferLevel();
    static void SetLastRvOfferLevel(int value);
    static int AppOpenCount();
    static void SetAppOpenCount(int value);
    static bool HasShownRateus();
    static void SetHasShownRateus(bool value);
    // Absent on the first read: today's date is written (both keys), so later reads keep the install date.
    static int InstallYear();
    static void SetInstallYear(int value);
    static int InstallDay();
    static void SetInstallDay(int value);
    // Get and set both bring the listener's master volume in line: 1 when above 0, else 0.
    static int Sound();
    static void SetSound(int value);
    static int Music();
    static void SetMusic(int value);
    static int Haptics();
    static void SetHaptics(int value);

    // Reserved keys that no component uses; not to be reused for other data.
    static int CurrentSkin();
    static void SetCurrentSkin(int value);
    static int LastRateUsLevel();
    static void SetLastRateUsLevel(int value);
    static int ClickCount();
    static void SetClickCount(int value);

    // The key strings, for tools and tests that look at the store directly.
    static constexpr const char* kLevelNoKey = "LevelNumber";
    static constexpr const char* kBossLevelNoKey = "BossLevelNumber";
    static constexpr const char* kBonusLevelNoKey = "BonusLevelNumber";
    static constexpr const char* kBossLevelIntervalKey = "BossLevelInterval";
    static constexpr const char* kIsBossLevelKey = "IsBossLevel";
    static constexpr const char* kIsBonusLevelKey = "IsBonusLevel";
    static constexpr const char* kCanShowBossCardKey = "CanShowBossCard";
    static constexpr const char* kNpcHitCounterKey = "NpcHitCounter";
    static constexpr const char* kFinishMultiplierKey = "Finish Multiplier";
    static constexpr const char* kTotalLevelRewardKey = "TotalLevelReward";
    static constexpr const char* kTotalCashKey = "TotalCash";
    static constexpr const char* kCanReviveForFreeKey = "ReviveForFree";
    static constexpr const char* kCurrentPlayerSkinIndexKey = "CurrentPlayerSkinIndex";
    static constexpr const char* kLastRvOfferLevelKey = "LastRvOfferLevel";
    static constexpr const char* kAppOpenCountKey = "AppOpenCount";
    static constexpr const char* kHasShownRateusKey = "HasShownRateus";
    static constexpr const char* kInstallYearKey = "InstallYear";
    static constexpr const char* kInstallDayKey = "InstallDay";
    static constexpr const char* kSoundKey = "SoundState";
    static constexpr const char* kMusicKey = "MusicState";
    static constexpr const char* kHapticsKey = "HapticsState";
    static constexpr const char* kCurrentSkinKey = "CurrentSkin";
    static constexpr const char* kLastRateUsLevelKey = "LastRateUsLevel";
    static constexpr const char* kClickCountKey = "SettingsClickCount";
};

} // namespace Keldrin::Tools
