// Time: static view of the current world's clock.
#include "platform/core/Time.h"

#include <algorithm>

#include "platform/core/World.h"

namespace engine {

// Answers clock questions for whichever world is current, straight from that world's TimeState, so
// a world must exist first. During a fixed step deltaTime and time return the fixed values, which
// lets the same code run in either pass.
TimeState& Time::State() { return World::Current().time(); }
float Time::deltaTime() {
    auto& s = State();
    return s.inFixedTimeStep ? s.fixedDeltaTime : s.deltaTime;
}
float Time::unscaledDeltaTime() { return State().unscaledDeltaTime; }
float Time::fixedDeltaTime() { return State().fixedDeltaTime; }
// A step of zero would never drain the accumulator in World::RunFixedSteps, hence the floor.
void Time::SetFixedDeltaTime(float seconds) { State().fixedDeltaTime = std::max(seconds, 1e-4f); }
double Time::time() {
    auto& s = State();
    return s.inFixedTimeStep ? s.fixedTime : s.time;
}
double Time::unscaledTime() { return State().unscaledTime; }
double Time::realtimeSinceStartup() { return State().unscaledTime; }
float Time::timeScale() { return State().timeScale; }
void Time::SetTimeScale(float scale) { State().timeScale = std::max(scale, 0.0f); }
uint64_t Time::frameCount() { return State().frameCount; }
bool Time::inFixedTimeStep() { return State().inFixedTimeStep; }

} // namespace engine
