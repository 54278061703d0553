// GlobalPrefs: each property over engine::Prefs, with its key and default.
#include "flow/GlobalPrefs.h"

#include "config/RemoteConfig.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Clock.h"
#include "platform/core/Prefs.h"

namespace Keldrin::Tools {

using engine::Prefs;

namespace {

// Backs typed properties with integers in engine::Prefs, supplying the default at each read so
// that a missing key needs no setup. Bools pass through GetBool and SetBool, the install getters
// first run RecordInstallDate, and the sound accessors also drive the listener's volume. Nothing
// is cached or range-checked here. Raising a counter takes a get and a separate set, so two
// overlapping updates can lose one.
void ApplyMasterVolume(int sound) { engine::AudioListener::SetVolume(sound > 0 ? 1.0f : 0.0f); }

// The fallback is turned into 1 or 0 so that a missing key passes through the same test as a
// stored one. The fallback plays no part once a key exists: a stored 2 reads false even where the
// default is true.
bool GetBool(const char* key, bool fallback) { return Prefs::GetInt(key, fallback ? 1 : 0) == 1; }
void SetBool(const char* key, bool value) { Prefs::SetInt(key, value ? 1 : 0); }

// Both install keys are written together the first time either is read without them.
void RecordInstallDate() {
    // With both keys present the clock is not read and nothing is written, so repeated reads are
    // harmless.
    if (Prefs::HasKey(GlobalPrefs::kInstallYearKey) && Prefs::HasKey(GlobalPrefs::kInstallDayKey)) return;
    // One reading serves both keys. Two readings around New Year could pair the old year with day
    // 1 of the new one.
    engine::LocalTime now = engine::Clock::Now();
    // Each key is tested again by itself so that a value already stored is kept: if only the year
    // exists, only the day is filled in.
    if (!Prefs::HasKey(GlobalPrefs::kInstallYearKey)) Prefs::SetInt(GlobalPrefs::kInstallYearKey, now.year);
    if (!Prefs::HasKey(GlobalPrefs::kInstallDayKey)) Prefs::SetInt(GlobalPrefs::kInstallDayKey, now.dayOfYear);
}

} // namespace

int GlobalPrefs::LevelNo() { return Prefs::GetInt(kLevelNoKey, 0); }
void GlobalPrefs::SetLevelNo(int value) { Prefs::SetInt(kLevelNoKey, value); }

int GlobalPrefs::BossLevelNo() { return Prefs::GetInt(kBossLevelNoKey, 0); }
void GlobalPrefs::SetBossLevelNo(int value) { Prefs::SetInt(kBossLevelNoKey, value); }

int GlobalPrefs::BonusLevelNo() { return Prefs::GetInt(kBonusLevelNoKey, 0); }
void GlobalPrefs::SetBonusLevelNo(int value) { Prefs::SetInt(kBonusLevelNoKey, value); }

int GlobalPrefs::BossLevelInterval() {
    // The remote value is a fallback and is not stored by the read, so the result can follow a
    // config change until SetBossLevelInterval writes the key.
    return Prefs::GetInt(kBossLevelIntervalKey, RemoteConfig::boss_offer_start_level);
}
void GlobalPrefs::SetBossLevelInterval(int value) { Prefs::SetInt(kBossLevelIntervalKey, value); }

bool GlobalPrefs::IsBossLevel() { return GetBool(kIsBossLevelKey, false); }
void GlobalPrefs::SetIsBossLevel(bool value) { SetBool(kIsBossLevelKey, value); }

bool GlobalPrefs::IsBonusLevel() { return GetBool(kIsBonusLevelKey, false); }
void GlobalPrefs::SetIsBonusLevel(bool value) { SetBool(kIsBonusLevelKey, value); }

bool GlobalPrefs::CanShowBossCard() { return GetBool(kCanShowBossCardKey, false); }
void GlobalPrefs::SetCanShowBossCard(bool value) { SetBool(kCanShowBossCardKey, value); }

int GlobalPrefs::NpcHitCounter() { return Prefs::GetInt(kNpcHitCounterKey, 0); }
void GlobalPrefs::SetNpcHitCounter(int value) { Prefs::SetInt(kNpcHitCounterKey, value); }

int GlobalPrefs::FinishMultiplier() { return Prefs::GetInt(kFinishMultiplierKey, 0); }
void GlobalPrefs::SetFinishMultiplier(int value) { Prefs::SetInt(kFinishMultiplierKey, value); }

int GlobalPrefs::TotalLevelReward() { return Prefs::GetInt(kTotalLevelRewardKey, 0); }
void GlobalPrefs::SetTotalLevelReward(int value) { Prefs::SetInt(kTotalLevelRewardKey, value); }

int GlobalPrefs::TotalCash() { return Prefs::GetInt(kTotalCashKey, 0); }
void GlobalPrefs::SetTotalCash(int value) { Prefs::SetInt(kTotalCashKey, value); }

// The only bool here that defaults to true, so a fresh store allows the free revive until it is
// set to false.
bool GlobalPrefs::CanReviveForFree() { return GetBool(kCanReviveForFreeKey, true); }
void GlobalPrefs::SetCanReviveForFree(bool value) { SetBool(kCanReviveForFreeKey, value); }

int GlobalPrefs::CurrentPlayerSkinIndex() { return Prefs::GetInt(kCurrentPlayerSkinIndexKey, 0); }
void GlobalPrefs::SetCurrentPlayerSkinIndex(int value) { Prefs::SetInt(kCurrentPlayerSkinIndexKey, value); }

int GlobalPrefs::LastRvOfferLevel() { return Prefs::GetInt(kLastRvOfferLevelKey, 0); }
void GlobalPrefs::SetLastRvOfferLevel(int value) { Prefs::SetInt(kLastRvOfferLevelKey, value); }

int GlobalPrefs::AppOpenCount() { return Prefs::GetInt(kAppOpenCountKey, 0); }
void GlobalPrefs::SetAppOpenCount(int value) { Prefs::SetInt(kAppOpenCountKey, value); }

bool GlobalPrefs::HasShownRateus() { return GetBool(kHasShownRateusKey, false); }
void GlobalPrefs::SetHasShownRateus(bool value) { SetBool(kHasShownRateusKey, value); }

int GlobalPrefs::InstallYear() {
    // Must come before the read; otherwise the first call would return the fallback 0 instead of
    // the current year.
    RecordInstallDate();
    return Prefs::GetInt(kInstallYearKey, 0);
}
void GlobalPrefs::SetInstallYear(int value) { Prefs::SetInt(kInstallYearKey, value); }

// The number is a day of the year, not of the month, so it identifies a date only together with
// InstallYear.
int GlobalPrefs::InstallDay() {
    RecordInstallDate();
    return Prefs::GetInt(kInstallDayKey, 0);
}
void GlobalPrefs::SetInstallDay(int value) { Prefs::SetInt(kInstallDayKey, value); }

// Not a pure query: each call overwrites the master volume, including one set elsewhere. With no
// key stored, the value is 1 and the volume becomes full.
int GlobalPrefs::Sound() {
    int value = Prefs::GetInt(kSoundKey, 1);
    ApplyMasterVolume(value);
    return value;
}
// The number is stored as given, not reduced to a switch: 5 sets the volume to 1, yet later reads
// return 5.
void GlobalPrefs::SetSound(int value) {
    ApplyMasterVolume(value);
    Prefs::SetInt(kSoundKey, value);
}

// Unlike Sound, this only reports the stored value and leaves the volume alone; acting on it is up
// to the caller.
int GlobalPrefs::Music() { return Prefs::GetInt(kMusicKey, 1); }
void GlobalPrefs::SetMusic(int value) { Prefs::SetInt(kMusicKey, value); }

int GlobalPrefs::Haptics() { return Prefs::GetInt(kHapticsKey, 1); }
void GlobalPrefs::SetHaptics(int value) { Prefs::SetInt(kHapticsKey, value); }

// Uses a different key from CurrentPlayerSkinIndex, so setting one does not change the other.
int GlobalPrefs::CurrentSkin() { return Prefs::GetInt(kCurrentSkinKey, 0); }
void GlobalPrefs::SetCurrentSkin(int value) { Prefs::SetInt(kCurrentSkinKey, value); }

int GlobalPrefs::LastRateUsLevel() { return Prefs::GetInt(kLastRateUsLevelKey, 0); }
void GlobalPrefs::SetLastRateUsLevel(int value) { Prefs::SetInt(kLastRateUsLevelKey, value); }

int GlobalPrefs::ClickCount() { return Prefs::GetInt(kClickCountKey, 0); }
void GlobalPrefs::SetClickCount(int value) { Prefs::SetInt(kClickCountKey, value); }

} // namespace Keldrin::Tools
