// AdNetwork: which ad network an advertising event concerns; its value name is written into the events.
// Header only, beside the configuration: the analytics facade names these values, the ad module acts on them.
#pragma once
#include <string>

enum class AdNetwork { MaxAdNetwork = 0, AdmobOnly = 1, MaxAndAdmob = 2, AdmobAdNetwork = 3 };

// "MaxAdNetwork", "AdmobOnly", ...; the number itself for a value outside the list.
inline std::string AdNetworkName(AdNetwork network) {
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
