// Time: game time (scaled) and real time of the current world, and the fixed step.
#pragma once
#include <cstdint>

namespace engine {

struct TimeState {
    double time = 0;             // game seconds since start
    double unscaledTime = 0;     // real seconds since start (as the loop measured them)
    double fixedTime = 0;        // game time at the last fixed step
    float deltaTime = 0;         // game seconds of this frame
    float unscaledDeltaTime = 0; // real seconds of this frame
    float timeScale = 1;
    float fixedDeltaTime = 0.02f;
    float maximumDeltaTime = 1.0f / 3.0f; // a long frame is cut to this
    int maxFixedStepsPerFrame = 8;
    uint64_t frameCount = 0;
    bool inFixedTimeStep = false;
    double fixedAccumulator = 0;
};

class Time {
public:
    // In a fixed update this is the fixed step, as physics code expects.
    static float deltaTime();
    static float unscaledDeltaTime();
    static float fixedDeltaTime();
    static void SetFixedDeltaTime(float seconds);
    static double time();
    static double unscaledTime();
    static double realtimeSinceStartup();
    static float timeScale();
    static void SetTimeScale(float scale); // clamped to >= 0
    static uint64_t frameCount();
    static bool inFixedTimeStep();
    static TimeState& State();
};

} // namespace engine
