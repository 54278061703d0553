// View: the panels of the game's interface, the keys of the screen controller's view map.
#pragma once
#include <cstdint>

enum class View : int32_t {
    Home = 0,
    LevelStart = 1,
    InGame = 2,
    Complete = 3,
    Fail = 4,
    Joystick = 5,
    Load = 6,
    Pause = 7,
    Setting = 8,
    Rate = 9,
    Levels = 10,
    NoInternet = 11,
    Shop = 12,
    BossOffer = 13,
    BossReward = 14,
    BonusLevel = 15,
};

inline constexpr int kViewCount = 16;

// "Complete" for View::Complete; "?" outside the list.
const char* ViewName(View view);
