// Riding bot: on the flat test track it touches, rides with joystick events and finishes; it moves on by itself.
#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

#include "Authoring.h"
#include "bot/RidingBot.h"
#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/Prefs.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "rider/BicycleController.h"

namespace fs = std::filesystem;

namespace {

class BotRide : public ::testing::Test {
protected:
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(author::SetUpEngine(std::string(SPOKES_SOURCE_DIR) + "/assets", error)) << error;
        dir = fs::temp_directory_path() / ("spokes_bot_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::create_directories(dir);
        ASSERT_TRUE(engine::Prefs::Open((dir / "prefs.sqlite").string()));
        engine::Random::InitState(3);
        EventManager::ClearAll();
        auto note = [this](const char* what) { events.push_back(what); };
        using EM = EventManager;
        EM::OnPointerDown.Subscribe(decltype(EM::OnPointerDown)::Handler::Inline(this, [note] { note("down"); }));
        EM::OnPointerDrag.Subscribe(
            decltype(EM::OnPointerDrag)::Handler::Inline(this, [this](engine::Vector2 d) { drags.push_back(d.x); }));
        EM::OnLevelStarted.Subscribe(decltype(EM::OnLevelStarted)::Handler::Inline(this, [note] { note("started"); }));
        EM::OnFinishLineReached.Subscribe(
            decltype(EM::OnFinishLineReached)::Handler::Inline(this, [note] { note("finish"); }));
        EM::OnLevelComplete.Subscribe(decltype(EM::OnLevelComplete)::Handler::Inline(this, [note](bool) { note("complete"); }));
        EM::OnPlayerDead.Subscribe(decltype(EM::OnPlayerDead)::Handler::Inline(
            this, [note](engine::Vector3, const EM::GameObjectList&) { note("dead"); }));
        EM::OnClickNext.Subscribe(decltype(EM::OnClickNext)::Handler::Inline(this, [note] { note("next"); }));
    }
    void TearDown() override {
        EventManager::ClearAll();
        engine::Prefs::Close();
        fs::remove_all(dir);
    }
    int Count(const std::string& what) const { return static_cast<int>(std::count(events.begin(), events.end(), what)); }

    fs::path dir;
    std::vector<std::string> events;
    std::vector<float> drags;
};

TEST_F(BotRide, FinishesTheFlatTestTrackThroughTheJoystickAndPressesNext) {
    engine::World world;
    ASSERT_TRUE(engine::SceneFile::Load(std::string(SPOKES_SOURCE_DIR) + "/assets/scenes/FlatTest.json"));
    RidingBot& bot = RidingBot::Attach();
    bot.nextDelay = 1;
    for (int i = 0; i < 60 * 25 && Count("next") == 0; ++i) world.Frame(1.0 / 60.0);
    // One touch starts the level; the bot's first drag follows it, as the joystick's does.
    EXPECT_EQ(Count("down"), 1);
    EXPECT_EQ(Count("started"), 1);
    ASSERT_FALSE(drags.empty());
    EXPECT_EQ(drags.front(), 0.0f);
    EXPECT_EQ(Count("dead"), 0);
    EXPECT_EQ(Count("finish"), 1);
    EXPECT_EQ(Count("complete"), 1);
    EXPECT_EQ(Count("next"), 1);
    EXPECT_EQ(bot.completions(), 1);
    EXPECT_GE(Keldrin::Tools::GlobalPrefs::FinishMultiplier(), 1) << "the bicycle rode into a multiplier zone";
}

TEST_F(BotRide, SteersBackToTheCentreLineFromASidewaysStart) {
    engine::World world;
    ASSERT_TRUE(engine::SceneFile::Load(std::string(SPOKES_SOURCE_DIR) + "/assets/scenes/FlatTest.json"));
    auto* bike = world.FindObjectOfType<BicycleController>(true);
    ASSERT_TRUE(bike);
    bike->transform().SetPositionAndRotation(bike->transform().position() + engine::Vector3(3, 0, 0),
                                             engine::math::Euler(0, 20, 0));
    RidingBot::Attach().moveOn = false;
    for (int i = 0; i < 60 * 5; ++i) world.Frame(1.0 / 60.0);
    EXPECT_LT(*std::min_element(drags.begin(), drags.end()), -0.3f) << "it turns left, towards the line";
    EXPECT_LT(std::abs(bike->transform().position().x), 1.0f);
    EXPECT_EQ(Count("dead"), 0);
}

} // namespace
