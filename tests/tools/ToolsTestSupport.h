// Shared fixture of the tool component tests: a world stepped at 60 frames a second.
#pragma once
#include <gtest/gtest.h>

#include "platform/core/Time.h"
#include "platform/core/World.h"

// The component types the tool scenes and templates hold, registered once per test program.
void RegisterToolTestComponents();

class ToolWorld : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60;
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }
    // Frames until the game clock has advanced by at least seconds.
    void Seconds(double seconds) {
        const double until = engine::Time::time() + seconds - 1e-9;
        while (engine::Time::time() < until)
            world.Frame(kFrame);
    }
    engine::World world;
};
