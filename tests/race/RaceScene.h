// Shared fixture of the race tests: a fresh store, the game's layers, sounds, and builders of tracks and racers.
#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/World.h"

namespace engine {
class SplinePath;
class SplineFollower;
class Text;
class RectTransform;
} // namespace engine
class TrackPoint;
class WaypointsManager;

class RaceScene : public ::testing::Test {
protected:
    static constexpr double kFrame = 1.0 / 60.0;
    static constexpr int kGround = 6, kRamp = 7, kPlayer = 8;

    void SetUp() override;
    void TearDown() override;

    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world.Frame(kFrame);
    }
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s / kFrame))); }

    // A flat static ground along +z.
    engine::GameObject& Ground(float length = 400);
    // A straight path along +z at ground height.
    engine::SplinePath& StraightPath(float length = 300, float x = 0);
    // A centre-line along +z with a waypoint every `spacing` units.
    WaypointsManager& Waypoints(int count, float spacing);
    // A racer object with a TrackPoint, at `at`.
    TrackPoint& Racer(const std::string& name, const engine::Vector3& at, bool isPlayer = false);
    // The player's bicycle stand-in: a kinematic box tagged "Player" on the player's layer.
    engine::GameObject& PlayerBox(const engine::Vector3& at);
    // A label on a canvas.
    engine::Text& Label();
    engine::RectTransform& Rect(const std::string& name, engine::Vector2 size);

    // Hub raises seen since SetUp.
    int npcHits = 0;
    std::vector<int> places;
    std::vector<bool> firsts;

    std::filesystem::path dataDir;
    engine::World world;
};
