// RemoteConfig: the initial values, restored in one place.
#include "config/RemoteConfig.h"

// Restores the static fields, which otherwise keep their values for the life of the process. The
// numbers repeat the initialisers in RemoteConfig.h, so change both together. Prefs stays
// untouched.
void RemoteConfig::ResetToInitialValues() {
    interstitialAdDelay = 30;
    interstitialQuickAdDelay = 30;
    ad_start_level = 1;
    ab_test_group = "local_default";
    enableAppOpen = true;
    enableNoInternet = true;
    rateus_start_level = 3;
    enableMultiplier = true;
    multiplierLevel = 3;
    rv_offer_start_level = 3;
    rv_offer_level_interval = 3;
    max_speed = 27;
    acceleration = 0.5f;
    gravity = 1;
    collision_level = 2;
    boss_offer_start_level = 3;
    boss_offer_level_interval = 5;
    enableCompetitiveNpcs = false;
}
