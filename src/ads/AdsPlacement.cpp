// AdsPlacement: value names.
#include "ads/AdsPlacement.h"

// Turns a placement into the text of its enumerator; a value outside the four, such as a cast 7,
// comes back as its number, "7".
std::string AdsPlacementName(AdsPlacement placement) {
    switch (placement) {
    case AdsPlacement::level_complete:
        return "level_complete";
    case AdsPlacement::level_restart:
        return "level_restart";
    case AdsPlacement::level_fail:
        return "level_fail";
    case AdsPlacement::int_app_open:
        return "int_app_open";
    }
    return std::to_string(static_cast<int>(placement));
}
