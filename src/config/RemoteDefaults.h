// RemoteDefaults: the values registered with the configuration service as its defaults.
#pragma once
#include <string>
#include <variant>
#include <vector>

struct RemoteDefault {
    const char* key;                      // a remote key of GameConstants
    std::variant<int, std::string> value; // integers go to the service as 32-bit integers
};

// In the order of the key table; the service answers these when a key is not set remotely.
const std::vector<RemoteDefault>& RemoteDefaults();
