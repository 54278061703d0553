// RemoteDefaults: the service defaults, one entry per remote key.
#include "config/RemoteDefaults.h"

#include "config/GameConstants.h"

// Supplies the fallback value for each remote key, which DefaultsForService turns into texts. An
// entry's type has to match its reader: WriteFetched takes the integer keys as numbers and the
// others as text.
const std::vector<RemoteDefault>& RemoteDefaults() {
    using G = GameConstants;
    // Built on the first call and shared afterwards, so the returned reference stays valid.
    static const std::vector<RemoteDefault> defaults = {
        {G::ABTESTGROUP, std::string("default")},
        {G::INTERSTITIALADDELAY, 30},
        {G::ADSTARTLEVEL, 0},
        {G::ENABLE_APPOPEN, std::string("false")},
        {G::ENABLE_NO_INTERNET, std::string("true")},
        {G::ENABLE_RATE_US, std::string("3_3")},
        {G::ENABLE_MULTIPLIER, std::string("true")},
        {G::MULTIPLIER_LEVEL, 3},
        {G::ENABLE_RV_OFFER, std::string("3_3")},
        {G::SPEED_ACCELERATION_GRAVITY, std::string("27_0.5_1")},
        {G::COLLISION_LEVEL, 2},
        {G::BOSS_LEVEL, std::string("3_5")},
        {G::ENABLE_COMPETITIVE_NPCS, std::string("false")},
    };
    return defaults;
}
