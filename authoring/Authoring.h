// Authoring: the tool's set-up (assets, layers, component registry) and its ride driver.
#pragma once
#include <string>
#include <vector>

namespace author {

// Points the engine at assetsDir, reads its layer names and registers every component type.
bool SetUpEngine(const std::string& assetsDir, std::string& error);

struct RideOptions {
    std::string scene;
    std::vector<std::pair<double, std::string>> shots; // game seconds, PNG path
    double seconds = 60;
    unsigned seed = 1;
    bool verbose = true;
};
// Rides a level scene with the bot in an off-screen window, saving pictures on the way; prints what happens.
int Ride(const RideOptions& options);

} // namespace author
