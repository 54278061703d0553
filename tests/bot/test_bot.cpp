// Riding bot: on the flat test track it touches, rides with joystick events and finishes; it moves on by itself
// through the screens' buttons, and answers the boss prompt and the bonus offer with a seeded choice.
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
        EM::OnLevelComplete.Subscribe(
            decltype(EM::OnLevelComplete)::Handler::Inline(this, [note](bool) { note("complete"); }));
        EM::OnPlayerDead.Subscribe(decltype(EM::OnPlayerDead)::Handler::Inline(
            this, [note](engine::Vector3, const EM::GameObjectList&) { note("dead"); }));
        EM::OnClickNext.Subscribe(decltype(EM::OnClickNext)::Handler::Inline(this, [note] { note("next"); }));
        using Plain = EventHandler<void()>;
        EM::OnClickPlayBossLevel.Subscribe(Plain::Inline(&tags[0], [note] { note("play boss"); }));
        EM::OnClickHideBossLevelPrompt.Subscribe(Plain::Inline(&tags[1], [note] { note("hide boss"); }));
        EM::OnClickPlayBonusLevel.Subscribe(Plain::Inline(&tags[2], [note] { note("play bonus"); }));
        EM::OnClickSkipBonusLevel.Subscribe(Plain::Inline(&tags[3], [note] { note("skip bonus"); }));
        EM::OnResumeGame.Subscribe(Plain::Inline(&tags[4], [note] { note("resume"); }));
    }
    void TearDown() override {
        EventManager::ClearAll();
        engine::Prefs::Close();
        fs::remove_all(dir);
    }
    int Count(const std::string& what) const {
        return static_cast<int>(std::count(events.begin(), events.end(), what));
    }
    // Position of the first such event, or -1.
    int Index(const std::string& what) const {
        auto it = std::find(events.begin(), events.end(), what);
        return it == events.end() ? -1 : static_cast<int>(it - events.begin());
    }
    // The game's interface, whose buttons the bot presses.
    static void Screens() { ASSERT_TRUE(engine::Instantiate(engine::PrefabRef{"Screens"})); }
    void Run(engine::World& world, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i)
            world.Frame(1.0 / 60.0);
    }

    fs::path dir;
    std::vector<std::string> events;
    std::vector<float> drags;
    int tags[5] = {};
};

TEST_F(BotRide, FinishesTheFlatTestTrackThroughTheJoystickAndPressesNext) {
    engine::World world;
    ASSERT_TRUE(engine::SceneFile::Load(std::string(SPOKES_SOURCE_DIR) + "/assets/scenes/FlatTest.json"));
    Screens();
    RidingBot& bot = RidingBot::Attach();
    bot.nextDelay = 1;
    for (int i = 0; i < 60 * 25 && Count("next") == 0; ++i)
        world.Frame(1.0 / 60.0);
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
    for (int i = 0; i < 60 * 5; ++i)
        world.Frame(1.0 / 60.0);
    EXPECT_LT(*std::min_element(drags.begin(), drags.end()), -0.3f) << "it turns left, towards the line";
    EXPECT_LT(std::abs(bike->transform().position().x), 1.0f);
    EXPECT_EQ(Count("dead"), 0);
}

// A completion without the complete screen means the boss prompt is coming: the bot waits for it and presses
// one of its two buttons, never Next over it; declined, the level is complete again and Next follows.
TEST_F(BotRide, AnswersTheBossPromptInsteadOfPressingNext) {
    std::vector<std::string> answers[2];
    for (int pass = 0; pass < 2; ++pass)
        for (uint64_t seed = 1; seed <= 6; ++seed) {
            events.clear();
            engine::World world;
            Screens();
            RidingBot& bot = RidingBot::Attach(seed);
            bot.nextDelay = 1;
            bot.answerDelay = 0.5f;
            EventManager::DoFireLevelComplete(false);
            Run(world, 2); // the prompt takes a few frames to load; nothing is pressed meanwhile
            EXPECT_EQ(Count("next") + Count("play boss") + Count("hide boss"), 0) << seed;
            EventManager::DoFireLoadBossLevelPrompt();
            Run(world, 3);
            ASSERT_EQ(Count("play boss") + Count("hide boss"), 1) << seed;
            std::string answer = Count("play boss") ? "play boss" : "hide boss";
            answers[pass].push_back(answer);
            if (answer == "play boss") {
                EXPECT_EQ(Count("next"), 0) << seed;
                EXPECT_EQ(bot.bossAnswer(), RidingBot::Answer::Accepted);
            } else {
                EXPECT_EQ(Count("next"), 1) << seed;
                EXPECT_LT(Index("hide boss"), Index("next")) << seed;
                EXPECT_EQ(bot.bossAnswer(), RidingBot::Answer::Declined);
            }
        }
    EXPECT_EQ(answers[0], answers[1]) << "the same seed makes the same choices";
    EXPECT_EQ(std::count(answers[0].begin(), answers[0].end(), "play boss"), 3) << "seeds 1-6 take both roads";
}

// The bonus gate pauses the ride and opens the offer: the bot stops steering, answers once however often the
// offer opens by pressing one of its buttons, and waits for the bonus level or rides on. Without an ad network
// the bonus level never comes (the game stays paused under the offer), and the bot skips after all.
TEST_F(BotRide, AnswersTheBonusOfferOnceAndRidesOnWhenItSkips) {
    std::vector<std::string> answers;
    for (uint64_t seed = 1; seed <= 6; ++seed) {
        events.clear();
        engine::World world;
        ASSERT_TRUE(engine::SceneFile::Load(std::string(SPOKES_SOURCE_DIR) + "/assets/scenes/FlatTest.json"));
        Screens();
        RidingBot& bot = RidingBot::Attach(seed);
        bot.answerDelay = 0.5f;
        bot.giveUpSeconds = 0.5f;
        Run(world, 2);
        ASSERT_EQ(bot.phase(), RidingBot::Phase::Riding);
        EventManager::DoFirePauseGame();
        EventManager::DoFireShowBonusLevelScreen();
        EventManager::DoFireShowBonusLevelScreen(); // the gate fires on every entry
        // Turned off its line, a riding bot would steer back at once.
        auto& bike = world.FindObjectOfType<BicycleController>(true)->transform();
        bike.SetPositionAndRotation(bike.position(), engine::math::Euler(0, 30, 0));
        drags.clear();
        Run(world, 0.4);
        EXPECT_TRUE(drags.empty()) << "no steering under the offer";
        Run(world, 0.6);
        ASSERT_NE(bot.bonusAnswer(), RidingBot::Answer::None) << seed;
        bool played = bot.bonusAnswer() == RidingBot::Answer::Accepted;
        EXPECT_EQ(Count("resume"), played ? 0 : 1) << "the game stays paused until the ad has paid" << seed;
        answers.push_back(played ? "play" : "skip");
        EXPECT_EQ(Count("skip bonus"), played ? 0 : 1) << seed;
        EXPECT_EQ(Count("play bonus"), 0) << "no ad, no bonus level";
        EXPECT_EQ(Count("next"), 0) << seed;
        EXPECT_EQ(bot.phase(), played ? RidingBot::Phase::Answering : RidingBot::Phase::Riding) << seed;
        if (played) {
            Run(world, 0.7); // the bonus level does not come: the bot skips the offer and rides on
            EXPECT_EQ(Count("skip bonus"), 1) << seed;
            EXPECT_EQ(Count("resume"), 1) << seed;
            EXPECT_EQ(Count("play bonus"), 0) << seed;
        }
    }
    EXPECT_EQ(std::count(answers.begin(), answers.end(), "play"), 3) << "seeds 1-6 take both roads";
}

} // namespace
