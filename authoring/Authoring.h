// Authoring: the tool's set-up (assets, layers, component registry) and its ride driver.
#pragma once
#include <string>
#include <vector>

namespace engine {
class Scene;
}

namespace author {

// Writes a whole file, making its folder; error names the file that could not be written.
bool WriteText(const std::string& path, const std::string& text, std::string& error);
// A scratch scene's single root as template text.
bool TemplateText(engine::Scene& scene, std::string& text, std::string& error);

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

struct LookOptions {
    std::string scene;
    std::string shot;           // PNG path
    float from[3] = {0, 3, -6}; // the camera, world units
    float at[3] = {0, 1, 0};    // what it looks at
    double seconds = 0.5;       // game seconds before the picture
    bool knockDown = false;     // knock the rider nearest `at` down first
    float fieldOfView = 50;
    int timedFrames = 0; // after the picture, time this many frames and print the drawing figures
};
// Opens a level scene (its riders dressed as the game dresses them), points a camera and takes one
// picture, without starting the race: close-ups of riders, a fall, a ramp, the finish.
int TakeLook(const LookOptions& options);

} // namespace author
