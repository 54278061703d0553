// Time scale: slow motion moves the fixed step with it, pause and resume leave the step alone.
#include <gtest/gtest.h>

#include "flow/EventManager.h"
#include "flow/TimeScaleController.h"
#include "platform/core/Time.h"
#include "platform/core/World.h"

using engine::Time;

namespace {

class TimeScale : public ::testing::Test {
protected:
    void SetUp() override {
        EventManager::ClearAll();
        world.scenes().CreateScene("GameplayUI");
        controller = &engine::GameObject::Create("TimeScale").AddComponent<TimeScaleController>();
    }
    void TearDown() override { EventManager::ClearAll(); }
    engine::World world;
    TimeScaleController* controller = nullptr;
};

TEST_F(TimeScale, HubRequestsSetScaleAndStep) {
    struct Step {
        const char* request;
        float arg;
        float scale, fixedStep;
    } steps[] = {
        {"slow", 0.25f, 0.25f, 0.005f}, {"pause", 0, 0.0f, 0.005f}, // pause during slow motion keeps the slow step
        {"resume", 0, 1.0f, 0.005f}, // ... and so does resume, until the next OnSetTimeScale
        {"slow", 1.0f, 1.0f, 0.02f},    {"slow", 0.5f, 0.5f, 0.01f},
        {"slow", -2.0f, 0.0f, 1e-4f}, // the clock refuses a negative scale; the step has a floor
    };
    for (auto s : steps) {
        std::string r = s.request;
        if (r == "slow") EventManager::DoFireSetTimeScale(s.arg);
        if (r == "pause") EventManager::DoFirePauseGame();
        if (r == "resume") EventManager::DoFireResumeGame();
        EXPECT_FLOAT_EQ(Time::timeScale(), s.scale) << r << " " << s.arg;
        EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), s.fixedStep) << r << " " << s.arg;
    }
}

TEST_F(TimeScale, SlowMotionKeepsFiftyPhysicsStepsPerRealSecond) {
    EventManager::DoFireSetTimeScale(0.25f);
    int steps = 0;
    for (int i = 0; i < 60; ++i) {
        world.Frame(1.0 / 60);
        steps += world.lastFixedSteps();
    }
    EXPECT_NEAR(steps, 50, 1);
    EXPECT_NEAR(Time::time(), 0.25, 1e-4);
}

TEST_F(TimeScale, ADisabledControllerLeavesTheClockAlone) {
    controller->SetEnabled(false);
    EventManager::DoFireSetTimeScale(0.25f);
    EventManager::DoFirePauseGame();
    EXPECT_FLOAT_EQ(Time::timeScale(), 1.0f);
    EXPECT_FLOAT_EQ(Time::fixedDeltaTime(), 0.02f);
    controller->SetEnabled(true); // and re-enabling subscribes exactly once
    EXPECT_EQ(EventManager::OnSetTimeScale.Snapshot()->size(), 1u);
}

} // namespace
