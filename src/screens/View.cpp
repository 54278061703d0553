// View: display names of the panels.
#include "screens/View.h"

const char* ViewName(View view) {
    // Indexed by the enum's number: View::Shop is 12 and takes the thirteenth name, so both lists
    // must keep the same order.
    static constexpr const char* kNames[kViewCount] = {
        "Home",    "LevelStart", "InGame", "Complete",   "Fail", "Joystick",  "Load",       "Pause",
        "Setting", "Rate",       "Levels", "NoInternet", "Shop", "BossOffer", "BossReward", "BonusLevel"};
    const int i = static_cast<int>(view);
    return i >= 0 && i < kViewCount ? kNames[i] : "?";
}
