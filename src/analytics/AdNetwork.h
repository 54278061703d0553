// AdNetwork: which ad network an advertising event concerns; its value name is written into the events.
#pragma once
#include <string>

enum class AdNetwork { MaxAdNetwork = 0, AdmobOnly = 1, MaxAndAdmob = 2, AdmobAdNetwork = 3 };

// "MaxAdNetwork", "AdmobOnly", ...; the number itself for a value outside the list.
std::string AdNetworkName(AdNetwork network);
