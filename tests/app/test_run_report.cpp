// The run report's level lines: the same fields in every line, each filled with what happened in that level.
#include <gtest/gtest.h>

#include <set>

#include "../support/TestDir.h"
#include "app/RunRecorder.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Prefs.h"
#include "platform/core/World.h"
#include "race/RankManager.h"

using Keldrin::Tools::GlobalPrefs;
using nlohmann::json;

namespace {

// Feeds a run recorder with events fired by hand and frames of fixed length, then checks the JSON
// line it makes for the level. The fixture sets up a scene, a ranking and a stored multiplier for
// the recorder to read. Each test fires events in the order a ride would, lets time pass between
// them, and converts the recorder's state to JSON at the end. Event handlers and the player's
// place are static, so they are reset for each test.
constexpr double kFrame = 1.0 / 60;

class RunReport : public ::testing::Test {
protected:
    void SetUp() override {
        dir = testsupport::FreshTestDir("spokes_report_");
        ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
        EventManager::ClearAll();
        world = std::make_unique<engine::World>();
        world->scenes().CreateScene("Level1");
        // A field of twelve with the player in 4th place.
        auto& rank = engine::GameObject::Create("RankManager").AddComponent<RankManager>();
        for (int i = 0; i < 12; ++i)
            rank.players["Rider" + std::to_string(i)] = Player{"Rider" + std::to_string(i), 0, 0, i == 0};
        // Static, so it outlives a test; setting it here undoes the 9 that one of the tests
        // assigns.
        RankManager::playerPlace = 4;
        GlobalPrefs::SetFinishMultiplier(3);
        recorder = std::make_unique<spokes::RunRecorder>();
    }
    void TearDown() override {
        recorder.reset();
        world.reset();
        EventManager::ClearAll();
        engine::Prefs::Close();
        std::filesystem::remove_all(dir);
    }
    void Ride(double seconds) {
        // Adding up 1/60 can end a hair below the target, and the small margin prevents an extra
        // frame then: Ride(2) is 120 frames.
        for (double t = 0; t < seconds - 1e-9; t += kFrame)
            world->Frame(kFrame);
    }
    // The current world time is passed in so that a level still being ridden can be counted up to
    // now.
    json Levels() const { return recorder->ToJson(world->time().time); }

    std::filesystem::path dir;
    std::unique_ptr<engine::World> world;
    std::unique_ptr<spokes::RunRecorder> recorder;
};

// Comparing sets makes a missing field and an unexpected one both fail, whatever their order.
std::set<std::string> Keys(const json& line) {
    std::set<std::string> keys;
    for (auto& [k, v] : line.items())
        keys.insert(k);
    return keys;
}

// A value that does not apply must be present as null, since a left-out key would break the
// comparison.
const std::set<std::string> kFields{"scene",      "kind",    "loaded_scenes", "loaded_at",  "level", "outcome",
                                    "started",    "seconds", "stunts",        "multiplier", "place", "knock_downs",
                                    "field_size", "fails",   "boss_prompt",   "reward"};

TEST_F(RunReport, AFailedLevelHasItsFieldPlaceAndTimeRidden) {
    EventManager::DoFireLoadLevel();
    Ride(0.5);
    EventManager::DoFireStartLevel();
    Ride(2);
    EventManager::DoFireNpcHit();
    EventManager::DoFireLevelFailed();
    Ride(1); // the fail screen: no longer riding
    const json l = Levels().at(0);
    EXPECT_EQ(Keys(l), kFields);
    EXPECT_EQ(l["outcome"], "failed");
    EXPECT_EQ(l["started"], true);
    // Of the 3.5 seconds that pass, only the 2 between start and failure count, not the 0.5 before
    // or the 1 after.
    EXPECT_NEAR(l["seconds"].get<double>(), 2.0, kFrame);
    EXPECT_EQ(l["knock_downs"], 1);
    EXPECT_EQ(l["fails"], 1);
    EXPECT_EQ(l["field_size"], 12);
    EXPECT_EQ(l["place"], 4);
    EXPECT_TRUE(l["multiplier"].is_null()) << "no finish, no finish multiplier";
    EXPECT_TRUE(l["boss_prompt"].is_null());
}

TEST_F(RunReport, ALevelTheRunEndsInCountsItsSecondsUpToTheEnd) {
    EventManager::DoFireLoadLevel();
    EventManager::DoFireStartLevel();
    Ride(3);
    EventManager::DoFireNpcHit();
    Ride(1);
    const json l = Levels().at(0);
    EXPECT_EQ(Keys(l), kFields);
    EXPECT_EQ(l["outcome"], "unfinished");
    // 3 + 1: being knocked down does not stop the clock.
    EXPECT_NEAR(l["seconds"].get<double>(), 4.0, kFrame);
    EXPECT_EQ(l["knock_downs"], 1);
    EXPECT_EQ(l["field_size"], 12) << "the ranking is read while riding";
    EXPECT_EQ(l["place"], 4);
    EXPECT_TRUE(l["multiplier"].is_null());
}

TEST_F(RunReport, ALevelNeverTouchedSaysSo) {
    RankManager::playerPlace = 9; // the last level's place, still shown before the first touch
    EventManager::DoFireLoadLevel();
    Ride(2);
    const json l = Levels().at(0);
    EXPECT_EQ(Keys(l), kFields);
    EXPECT_EQ(l["started"], false);
    EXPECT_EQ(l["seconds"], 0.0);
    // The 9 set above must not leak into the line of a level that was never started.
    EXPECT_TRUE(l["place"].is_null()) << l.dump();
    EXPECT_TRUE(l["field_size"].is_null());
}

TEST_F(RunReport, ARetriedLevelFinishesInOneLineWithEveryAttemptsTime) {
    EventManager::DoFireLoadLevel();
    EventManager::DoFireStartLevel();
    Ride(1);
    EventManager::DoFireLevelFailed();
    Ride(0.5);
    EventManager::DoFireLoadLevel(); // Retry reloads the same scene
    Ride(0.5);
    EventManager::DoFireStartLevel();
    EventManager::DoFirePerformStunt(4);
    Ride(2);
    EventManager::DoFireLevelComplete(true);
    EventManager::DoFireClickPlayBossLevel();
    const json levels = Levels();
    // The second load of the same scene continues the existing line, which is why the failure is
    // still counted below.
    ASSERT_EQ(levels.size(), 1u);
    const json& l = levels[0];
    EXPECT_EQ(Keys(l), kFields);
    EXPECT_EQ(l["outcome"], "finished");
    EXPECT_EQ(l["fails"], 1);
    // The two attempts add up, 1 + 2; the half seconds before and after the reload fall outside
    // both.
    EXPECT_NEAR(l["seconds"].get<double>(), 3.0, kFrame);
    // One event is one stunt; the 4 passed with it is not added up.
    EXPECT_EQ(l["stunts"], 1);
    EXPECT_EQ(l["multiplier"], 3);
    EXPECT_EQ(l["field_size"], 12);
    EXPECT_EQ(l["boss_prompt"], "accepted");
    EXPECT_EQ(recorder->levelsCompleted(), 1);
}

} // namespace
