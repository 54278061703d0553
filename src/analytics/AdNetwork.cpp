// AdNetwork: the value names used in event ids.
#include "analytics/AdNetwork.h"

// Maps a network to the text that events carry; the switch has no default, so a cast 9 passes
// through it and returns "9".
std::string AdNetworkName(AdNetwork network) {
    switch (network) {
    case AdNetwork::MaxAdNetwork:
        return "MaxAdNetwork";
    case AdNetwork::AdmobOnly:
        return "AdmobOnly";
    case AdNetwork::MaxAndAdmob:
        return "MaxAndAdmob";
    case AdNetwork::AdmobAdNetwork:
        return "AdmobAdNetwork";
    }
    return std::to_string(static_cast<int>(network));
}
