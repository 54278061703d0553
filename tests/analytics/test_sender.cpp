// The facade component and the hub sender in a running world: variants chosen from the progress store,
// the level flow's completion hook, survival across scene loads, and two whole levels played through.
#include <gtest/gtest.h>

#include <memory>

#include "AnalyticsTestSupport.h"
#include "analytics/AnalyticsComponents.h"
#include "analytics/AnalyticsManager.h"
#include "analytics/AnalyticsSender.h"
#include "flow/FlowComponents.h"
#include "flow/GlobalPrefs.h"
#include "flow/LevelAnalytics.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"
#include "platform/services/EventAnalytics.h"
#include "platform/services/GameAnalytics.h"

using Keldrin::Tools::GlobalPrefs;
using namespace engine;

// The flow's level scenes hold a bicycle that only needs switching on here.
class TestBicycle : public Behaviour {
    SPOKES_COMPONENT(TestBicycle)
};

namespace {

class SenderTest : public AnalyticsTest {
protected:
    void SetUp() override {
        AnalyticsTest::SetUp();
        // The component registry outlives each test's world, so a static initialiser registers the
        // types once per process, however many tests use this fixture.
        static bool registered = [] {
            RegisterFlowComponents(ComponentRegistry::Instance());
            RegisterAnalyticsComponents(ComponentRegistry::Instance());
            ComponentRegistry::Instance().Register<TestBicycle>();
            return true;
        }();
        (void)registered;
        world = std::make_unique<World>();
    }
    void TearDown() override {
        // The world is destroyed before the base fixture cleans up, so its components are gone by
        // then.
        world.reset();
        AnalyticsTest::TearDown();
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Frame(1.0 / 60);
    }
    AnalyticsSender& AddSender() { return GameObject::Create("Sender").AddComponent<AnalyticsSender>(); }
    // The order matters: the id lists in the tests below follow it, with one game analytics design
    // id per channel.
    void FireAllSevenChannels() {
        EventManager::DoFireLoadLevel();
        EventManager::DoFireStartLevel();
        EventManager::DoFireLevelFailed();
        EventManager::DoFireClickRetry();
        EventManager::ReachFinishLine();
        EventManager::DoFireClickNextOnCompleteScreen();
        EventManager::DoFireClickClaimOnCompleteScreen();
    }
    // Returns only ids recorded after the given sequence number, so a test can look at its latest
    // step alone. Progression events have another type and are left out, which keeps a normal
    // level comparable with a boss or bonus one.
    std::vector<std::string> GameIds(int64_t after = 0) {
        std::vector<std::string> ids;
        for (auto& r : Recs(after))
            if (r.service == "game_analytics" && r.type == "design") ids.push_back(r.name);
        return ids;
    }

    std::unique_ptr<World> world;
};

using Ids = std::vector<std::string>;

TEST_F(SenderTest, ChoosesBossThenBonusThenNormalWithTheMatchingNumber) {
    AddSender();
    struct Case {
        const char* label;
        bool boss, bonus;
        Ids ids;
    } cases[] = {
        {"normal: LevelNo + 1",
         false,
         false,
         {"level_load:level_5", "level_started:level_5", "level_fail:level_5", "level_restarted:level_5",
          "level_finish_point:level_5", "level_completed_next:level_5", "level_completed_claim:level_5"}},
        {"boss: BossLevelNo + 1",
         true,
         false,
         {"level_loaded_boss:level_2", "level_started_boss:level_2", "level_failed_boss:level_2",
          "level_restarted_boss:level_2", "boss_level_finish_point:level_2", "level_completed_next_boss:level_2",
          "level_completed_claim_boss:level_2"}},
        {"bonus: BonusLevelNo + 1",
         false,
         true,
         {"level_loaded_bonus:level_8", "level_started_bonus:level_8", "level_failed_bonus:level_8",
          "level_restarted_bonus:level_8", "bonus_level_finish_point:level_8", "level_completed_next_bonus:level_8",
          "level_completed_claim_bonus:level_8"}},
        {"both flags: the boss variant wins",
         true,
         true,
         {"level_loaded_boss:level_2", "level_started_boss:level_2", "level_failed_boss:level_2",
          "level_restarted_boss:level_2", "boss_level_finish_point:level_2", "level_completed_next_boss:level_2",
          "level_completed_claim_boss:level_2"}},
    };
    // Three different counters, which become levels 5, 2 and 8, so an id built from the wrong one
    // cannot match by chance.
    GlobalPrefs::SetLevelNo(4);
    GlobalPrefs::SetBossLevelNo(1);
    GlobalPrefs::SetBonusLevelNo(7);
    for (const auto& c : cases) {
        // The same sender serves all four cases, so it has to read the flags when an event fires
        // and not once at its start.
        GlobalPrefs::SetIsBossLevel(c.boss);
        GlobalPrefs::SetIsBonusLevel(c.bonus);
        const int64_t before = LastSeq();
        FireAllSevenChannels();
        EXPECT_EQ(GameIds(before), c.ids) << c.label;
    }
}

TEST_F(SenderTest, BossLevelSendsNoNormalOrProgressionEvents) {
    AddSender();
    GlobalPrefs::SetIsBossLevel(true);
    GlobalPrefs::SetBossLevelNo(0);
    FireAllSevenChannels();
    const auto recs = Recs();
    // Seven channels times two services. One progression event beside them would make it more than
    // 14.
    EXPECT_EQ(recs.size(), 14u);
    for (auto& r : recs) {
        EXPECT_EQ(r.type, r.service == "game_analytics" ? "design" : "custom") << r.name;
        EXPECT_NE(r.name.find("boss"), std::string::npos) << r.name;
        // A counter of 0 is reported as level 1, in the id for one service and in the params for
        // the other.
        if (r.service == "game_analytics")
            EXPECT_TRUE(r.name.ends_with(":level_1")) << r.name;
        else
            EXPECT_EQ(r.params, R"({"level":"1"})") << r.name;
    }
}

TEST_F(SenderTest, HandlersStayOnThroughDisableDoubleOnReenableAndGoWithTheObject) {
    AnalyticsSender& sender = AddSender();
    // Disabling does not unsubscribe, while enabling subscribes again. From then on one load event
    // is recorded twice, and the test pins this down as the expected behaviour.
    sender.SetEnabled(false);
    EventManager::DoFireLoadLevel();
    EXPECT_EQ(GameIds(), Ids{"level_load:level_1"}); // still listening while disabled
    sender.SetEnabled(true);
    const int64_t before = LastSeq();
    EventManager::DoFireLoadLevel();
    EXPECT_EQ(GameIds(before), (Ids{"level_load:level_1", "level_load:level_1"}));

    // Destruction has to remove both subscriptions made above, not just one. The first and the
    // last channel are checked for leftovers.
    DestroyImmediate(sender.gameObject());
    EXPECT_FALSE(EventManager::OnLevelLoaded.HasSubscribers());
    EXPECT_FALSE(EventManager::OnClickClaimOnCompleteScreen.HasSubscribers());
    EventManager::DoFireLoadLevel(); // no dangling handler
}

TEST_F(SenderTest, ManagerInitialisesSurvivesLoadsAndHooksTheLevelFlow) {
    EXPECT_EQ(LevelAnalytics::Installed(), nullptr);
    Scene* splash = world->scenes().CreateScene("Splash");
    world->scenes().SetActiveScene(splash);
    GameObject& holder = GameObject::Create("Analytics");
    holder.AddComponent<AnalyticsManager>();
    // The object was created in the active Splash scene and must have moved by the time
    // AddComponent returns, with no frame run in between.
    EXPECT_EQ(holder.scene(), world->scenes().dontDestroyScene());
    EXPECT_TRUE(GameAnalytics::IsInitialized());
    EXPECT_TRUE(GameAnalytics::SubscribedToImpressions());
    EXPECT_TRUE(EventAnalytics::IsInitialized());
    ASSERT_NE(LevelAnalytics::Installed(), nullptr);

    world->scenes().UnloadScene(splash);
    // Frames after the unload give any delayed destruction the chance to happen before the object
    // is checked.
    Frames(2);
    EXPECT_TRUE(holder.IsAlive());

    // The hook takes the number as it is given: 3 becomes level_3. The sender, in contrast, adds 1
    // to the stored counter.
    LevelAnalytics::Installed()->LogBossLevelCompletedEvent(3);
    LevelAnalytics::Installed()->LogBonusLevelCompletedEvent(2);
    EXPECT_EQ(GameIds(), (Ids{"level_completed_boss:level_3", "level_completed_bonus:level_2"}));

    DestroyImmediate(holder);
    // The hook must be taken back with its object, or the level flow would go on calling a
    // destroyed component.
    EXPECT_EQ(LevelAnalytics::Installed(), nullptr);
}

TEST_F(SenderTest, KeysFromSettingsAreNeverLogged) {
    // Every key contains the same word, so one search per line covers all four.
    engine::Settings::SetJson({{"analytics",
                                {{"game_key", "gk-SECRET-1"},
                                 {"secret_key", "sk-SECRET-2"},
                                 {"event_app_id", "id-SECRET-3"},
                                 {"event_app_key", "ak-SECRET-4"}}}});
    std::vector<std::string> all;
    // The sink keeps a reference to the local list, so it has to be removed before the test ends.
    // It gets lines of every category, not just those of analytics.
    int sink = Log::AddSink([&](LogLevel, std::string_view, std::string_view text) { all.emplace_back(text); });
    GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
    engine::Settings::SetJson(nlohmann::json::object()); // and without keys: an info line, still no key
    GameObject::Create("Analytics2").AddComponent<AnalyticsManager>();
    Log::RemoveSink(sink);
    for (auto& line : all)
        EXPECT_EQ(line.find("SECRET"), std::string::npos) << line;
}

// What `spokes --headless --autoplay --levels 2` leaves in the store, over the real level flow.
TEST_F(SenderTest, TwoLevelsPlayedThroughRecordLoadStartFinishAndCompletion) {
    RemoteConfig::boss_offer_start_level = 1000; // no boss prompt in the way
    // The source has to be in place before LoadScene, which takes the level scenes from it.
    world->scenes().SetSource(std::make_unique<FileSceneSource>(SPOKES_SOURCE_DIR "/tests/data/flow"));
    GameObject::Create("Analytics").AddComponent<AnalyticsManager>();
    ASSERT_TRUE(world->scenes().LoadScene("GameplayUI"));
    AddSender(); // in the gameplay scene, like the scene data will have it
    Frames(3);
    // Each round plays one level: touch, finish line, completion, Next. The frames in between let
    // the flow react before the next input. The completion event is told the opposite of whether a
    // boss level comes next.
    for (int level = 1; level <= 2; ++level) {
        EventManager::DoFirePointerDown(); // the first touch starts the level
        Frames(1);
        EventManager::ReachFinishLine();
        const bool boss = EventManager::DoFireCheckIfNextLevelIsBoss();
        EventManager::DoFireLevelComplete(!boss);
        Frames(3);
        EventManager::DoFireClickNext();
        Frames(3);
    }
    std::vector<std::string> seen;
    for (auto& r : Recs())
        seen.push_back(r.service + " " + r.name);
    std::vector<std::string> expected;
    // Twelve records per level, in the order they are stored: two services take turns through
    // load, start, finish point and completion. With the two rows after the loop that makes 26.
    for (int n = 1; n <= 2; ++n) {
        const std::string s = std::to_string(n);
        for (const std::string& line : std::initializer_list<std::string>{
                 "game_analytics level_load:level_" + s, "event_analytics level_loaded", "game_analytics Levels:level_",
                 "game_analytics level_started:level_" + s, "event_analytics Levels:level_" + s,
                 "event_analytics level_started", "game_analytics level_finish_point:level_" + s,
                 "event_analytics level_finish_point", "game_analytics level_completed:level_" + s,
                 "game_analytics level_" + s, "event_analytics Levels:level_" + s, "event_analytics level_completed"})
            expected.push_back(line);
    }
    // The second Next has already loaded level 3, which is not played, so the list ends with its
    // two load records.
    expected.push_back("game_analytics level_load:level_3");
    expected.push_back("event_analytics level_loaded");
    EXPECT_EQ(seen, expected);
}

} // namespace
