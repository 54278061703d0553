// Progress store: defaults on a fresh store, the bool rule, the key strings, the boss interval,
// the install date and the master volume that Sound drives.
#include <gtest/gtest.h>

#include "FlowTestSupport.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Clock.h"

using engine::Prefs;
using Keldrin::Tools::GlobalPrefs;

namespace {

using Store = FreshStore;

// The getters are called through function pointers on an empty store. The install date is left out
// of the table because its first read does write.
TEST_F(Store, EveryPropertyYieldsItsDefaultAndWritesNothing) {
    struct IntCase {
        const char* name;
        int (*get)();
        int expected;
    } ints[] = {
        {"LevelNo", GlobalPrefs::LevelNo, 0},
        {"BossLevelNo", GlobalPrefs::BossLevelNo, 0},
        {"BonusLevelNo", GlobalPrefs::BonusLevelNo, 0},
        {"BossLevelInterval", GlobalPrefs::BossLevelInterval, 3},
        {"NpcHitCounter", GlobalPrefs::NpcHitCounter, 0},
        {"FinishMultiplier", GlobalPrefs::FinishMultiplier, 0},
        {"TotalLevelReward", GlobalPrefs::TotalLevelReward, 0},
        {"TotalCash", GlobalPrefs::TotalCash, 0},
        {"CurrentPlayerSkinIndex", GlobalPrefs::CurrentPlayerSkinIndex, 0},
        {"LastRvOfferLevel", GlobalPrefs::LastRvOfferLevel, 0},
        {"AppOpenCount", GlobalPrefs::AppOpenCount, 0},
        {"Sound", GlobalPrefs::Sound, 1},
        {"Music", GlobalPrefs::Music, 1},
        {"Haptics", GlobalPrefs::Haptics, 1},
        {"CurrentSkin", GlobalPrefs::CurrentSkin, 0},
        {"LastRateUsLevel", GlobalPrefs::LastRateUsLevel, 0},
        {"ClickCount", GlobalPrefs::ClickCount, 0},
    };
    for (auto c : ints)
        EXPECT_EQ(c.get(), c.expected) << c.name;
    // CanReviveForFree is the one flag here that starts out true, so absent cannot simply be read
    // as false.
    struct BoolCase {
        const char* name;
        bool (*get)();
        bool expected;
    } bools[] = {
        {"IsBossLevel", GlobalPrefs::IsBossLevel, false},
        {"IsBonusLevel", GlobalPrefs::IsBonusLevel, false},
        {"CanShowBossCard", GlobalPrefs::CanShowBossCard, false},
        {"CanReviveForFree", GlobalPrefs::CanReviveForFree, true},
        {"HasShownRateus", GlobalPrefs::HasShownRateus, false},
    };
    for (auto c : bools)
        EXPECT_EQ(c.get(), c.expected) << c.name;
    // Reads never write a default back.
    for (const char* key : {"LevelNumber", "SoundState", "ReviveForFree", "BossLevelInterval", "MusicState"})
        EXPECT_FALSE(Prefs::HasKey(key)) << key;
}

// Flags are stored as integers, and only 1 counts as true. A default applies to an absent key
// alone: once ReviveForFree holds 2 or -1 it reads false, although its default is true.
TEST_F(Store, BoolsReadTrueOnlyForExactlyOne) {
    struct Case {
        int stored;
        bool reads;
    } cases[] = {{1, true}, {0, false}, {2, false}, {-1, false}};
    for (auto c : cases) {
        Prefs::SetInt("IsBossLevel", c.stored);
        Prefs::SetInt("ReviveForFree", c.stored); // defaults to true, still false for 2 and -1
        EXPECT_EQ(GlobalPrefs::IsBossLevel(), c.reads) << c.stored;
        EXPECT_EQ(GlobalPrefs::CanReviveForFree(), c.reads) << c.stored;
    }
    GlobalPrefs::SetIsBonusLevel(true);
    // The fallback -7 is neither 0 nor 1, so a flag that was never written would show.
    EXPECT_EQ(Prefs::GetInt("IsBonusLevel", -7), 1);
    GlobalPrefs::SetIsBonusLevel(false);
    EXPECT_EQ(Prefs::GetInt("IsBonusLevel", -7), 0);
}

TEST_F(Store, FinishMultiplierKeyHasASpace) {
    // A value under the spelling without the space must stay invisible, so the getter still gives
    // its default 0.
    Prefs::SetInt("FinishMultiplier", 5);
    EXPECT_EQ(GlobalPrefs::FinishMultiplier(), 0);
    GlobalPrefs::SetFinishMultiplier(3);
    EXPECT_EQ(Prefs::GetInt("Finish Multiplier", 0), 3);
}

// A negative amount and the largest int both come back as they were, so the setters neither clamp
// nor reject them.
TEST_F(Store, StoredIntegersComeBackUnchanged) {
    GlobalPrefs::SetTotalCash(-250);
    GlobalPrefs::SetLevelNo(INT32_MAX);
    EXPECT_EQ(GlobalPrefs::TotalCash(), -250);
    EXPECT_EQ(GlobalPrefs::LevelNo(), INT32_MAX);
    EXPECT_EQ(Prefs::GetInt("LevelNumber", 0), INT32_MAX);
}

TEST_F(Store, BossLevelIntervalFollowsTheRemoteValueAtEachRead) {
    EXPECT_EQ(GlobalPrefs::BossLevelInterval(), 3);
    // The default is looked up at the moment of the read: 3 before this line, 6 after it. Nothing
    // is stored on the way, because a stored copy would pin the interval to the old remote value.
    RemoteConfig::boss_offer_start_level = 6;
    EXPECT_EQ(GlobalPrefs::BossLevelInterval(), 6);
    EXPECT_FALSE(Prefs::HasKey("BossLevelInterval"));
}

TEST_F(Store, InstallDateIsWrittenOnTheFirstReadAndKept) {
    // 2026-03-01 12:00 UTC, then ten days later.
    engine::Clock::OverrideUnixSeconds(1772366400.0);
    // Kept to compare with later, since the day and year depend on the local time zone of the
    // machine.
    engine::LocalTime first = engine::Clock::Now();
    EXPECT_EQ(GlobalPrefs::InstallDay(), first.dayOfYear);
    // The year is read straight from the store before InstallYear() is called, which shows that
    // reading the day alone wrote both keys.
    EXPECT_EQ(Prefs::GetInt("InstallYear", 0), first.year); // both keys at once
    engine::Clock::OverrideUnixSeconds(1772366400.0 + 10 * 86400);
    // Guards the test itself: if the day had not moved on, the next two checks would pass even
    // without a stored date.
    EXPECT_NE(engine::Clock::Now().dayOfYear, first.dayOfYear);
    EXPECT_EQ(GlobalPrefs::InstallDay(), first.dayOfYear);
    EXPECT_EQ(GlobalPrefs::InstallYear(), first.year);
    engine::Clock::OverrideUnixSeconds(-1);
}

// A value above zero gives full volume and the rest give silence, so 5 maps to 1.0 and -1 to 0.0.
// The stored number is not normalised: Sound() still returns 5 or -1.
TEST_F(Store, SoundSetsTheMasterVolumeOnGetAndSet) {
    using engine::AudioListener;
    struct Case {
        int value;
        float volume;
    } cases[] = {{0, 0.0f}, {1, 1.0f}, {5, 1.0f}, {-1, 0.0f}};
    for (auto c : cases) {
        // 0.5 is a volume that Sound never produces, so a call that forgets to set the volume is
        // caught. It is put back before the getter to test that call separately.
        AudioListener::SetVolume(0.5f);
        GlobalPrefs::SetSound(c.value);
        EXPECT_EQ(AudioListener::volume(), c.volume) << "set " << c.value;
        AudioListener::SetVolume(0.5f);
        EXPECT_EQ(GlobalPrefs::Sound(), c.value);
        EXPECT_EQ(AudioListener::volume(), c.volume) << "get " << c.value;
    }
    // A 0 stored by an earlier run silences the game at the first read.
    Prefs::SetInt("SoundState", 0);
    // Starts from full volume so that the drop to 0 can only come from the getter.
    AudioListener::SetVolume(1.0f);
    GlobalPrefs::Sound();
    EXPECT_EQ(AudioListener::volume(), 0.0f);
    // Music and Haptics leave it alone.
    AudioListener::SetVolume(0.5f);
    GlobalPrefs::SetMusic(0);
    GlobalPrefs::Music();
    GlobalPrefs::SetHaptics(0);
    GlobalPrefs::Haptics();
    EXPECT_EQ(AudioListener::volume(), 0.5f);
    // The volume belongs to the process, not to the store, so the fixture does not restore it for
    // the next test.
    AudioListener::SetVolume(1.0f);
}

} // namespace
