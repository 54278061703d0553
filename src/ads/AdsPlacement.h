// AdsPlacement: where an interstitial is asked for; the name is the placement text for the network and analytics.
#pragma once
#include <string>

enum class AdsPlacement { level_complete = 0, level_restart = 1, level_fail = 2, int_app_open = 3 };

std::string AdsPlacementName(AdsPlacement placement);
