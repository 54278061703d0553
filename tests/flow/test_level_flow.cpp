// Level road over real scene loads: first level, looping, boss prompt, bonus detour, retry, resume,
// first touch, spawn points, the bonus gate, the level checker, the refused empty lists and bad stored counts.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <vector>

#include "FlowTestSupport.h"
#include "flow/FlowComponents.h"
#include "flow/LevelAnalytics.h"
#include "flow/LevelChecker.h"
#include "flow/LevelController.h"
#include "flow/TimeScaleController.h"
#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/SceneFile.h"

using Keldrin::Tools::GlobalPrefs;
using namespace engine;

// Stands in for the bicycle, which only needs to be switched on and off here.
class TestBicycle : public Behaviour {
    // Lets the registry create this class for the scene files, once SetUp has registered it.
    SPOKES_COMPONENT(TestBicycle)
};

namespace {

// Writes the three kinds of completion into one list with the kind in the text, so a test sees
// both the number and which of the calls was made.
struct RecordingAnalytics : LevelAnalytics {
    std::vector<std::string> events;
    void LogLevelCompletedEvent(int level) override { events.push_back("level " + std::to_string(level)); }
    void LogBossLevelCompletedEvent(int level) override { events.push_back("boss " + std::to_string(level)); }
    void LogBonusLevelCompletedEvent(int level) override { events.push_back("bonus " + std::to_string(level)); }
};

// Runs the level flow in a real World on top of a fresh store. Tests press buttons by raising hub
// events, step frames so that scene loads can finish, and then read the outcome from the loaded
// scenes, the stored counters, the analytics list and the recorded hub events.
class LevelRoad : public FreshStore {
protected:
    // The base comes first because it opens the store that the level flow reads, and it also
    // clears the hub, which would wipe recorders subscribed earlier.
    void SetUp() override {
        FreshStore::SetUp();
        // A static initialiser runs once per process, so the shared registry gets each type a
        // single time however many tests use the fixture.
        static bool registered = [] {
            RegisterFlowComponents(ComponentRegistry::Instance());
            ComponentRegistry::Instance().Register<TestBicycle>();
            return true;
        }();
        (void)registered;
        LevelAnalytics::Install(&analytics);
        NewWorld();
    }
    // The world goes first, while the store and the analytics object its components may use still
    // exist. The analytics pointer is then dropped before the fixture dies, and the base closes
    // the store and deletes its directory.
    void TearDown() override {
        world.reset();
        LevelAnalytics::Install(nullptr);
        FreshStore::TearDown();
    }

    // A launch: a fresh world whose gameplay scene starts the level flow.
    void NewWorld() {
        // On the first call, from SetUp, there is no old world to take down, so the leak checks
        // are skipped.
        if (world) {
            world.reset();
            // Teardown disabled every component, and disabling unsubscribes.
            EXPECT_FALSE(EventManager::OnClickNext.HasSubscribers());
            EXPECT_FALSE(EventManager::OnPointerDown.HasSubscribers());
            EXPECT_FALSE(EventManager::OnSetTimeScale.HasSubscribers());
        }
        // The recorders belong to the fixture and not to the world, so they survive its teardown.
        // Left in place, they would be joined by a second set below and each event would be logged
        // twice.
        EventManager::ClearAll();
        world = std::make_unique<World>();
        world->scenes().SetSource(std::make_unique<FileSceneSource>(SPOKES_SOURCE_DIR "/tests/data/flow"));
        // Subscribed before the scene loads so that events raised during the load are not missed.
        RecordHub();
        ASSERT_TRUE(world->scenes().LoadScene("GameplayUI"));
        // The pointer belongs to the world and is fetched again for each one; a copy kept across a
        // Launch would dangle.
        controller = world->FindObjectOfType<LevelController>();
        ASSERT_TRUE(controller);
    }
    // NewWorld alone stops before the first frame, when no level has been loaded yet and a test
    // can still edit the controller. Launch also runs the three frames in which the level arrives.
    void Launch() {
        NewWorld();
        Frames(3);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            world->Frame(1.0 / 60);
    }

    void RecordHub() {
        // One owner per recorder, so their handlers stay apart.
        EventManager::OnLevelLoaded.Subscribe(
            EventHandler<void()>::Inline(&tags[0], [this] { hub.push_back("loaded"); }));
        EventManager::OnBossLevelPromptLoaded.Subscribe(
            EventHandler<void()>::Inline(&tags[1], [this] { hub.push_back("bossPrompt"); }));
        EventManager::OnBossLevelLoaded.Subscribe(
            EventHandler<void()>::Inline(&tags[2], [this] { hub.push_back("bossLoaded"); }));
        EventManager::OnBonusLevelLoaded.Subscribe(
            EventHandler<void()>::Inline(&tags[3], [this] { hub.push_back("bonusLoaded"); }));
        EventManager::OnLevelStarted.Subscribe(
            EventHandler<void()>::Inline(&tags[4], [this] { hub.push_back("started"); }));
        EventManager::OnGetSpawnPoints.Subscribe(EventHandler<void(const EventManager::TransformList&)>::Inline(
            &tags[5], [this](const EventManager::TransformList& points) {
                // Keeps only the latest list, so a retry does not add to the names of the load
                // before it. A null entry is written out as "null" rather than followed.
                spawnNames.clear();
                for (auto& p : points)
                    spawnNames.push_back(p ? p->gameObject().name() : "null");
            }));
    }

    // The level scenes loaded beside the gameplay scene.
    std::vector<std::string> Levels() const {
        std::vector<std::string> names;
        // A scene counts until it is really unloaded, so a level on its way out still appears
        // here. The overlap test depends on that.
        for (int i = 0; i < world->scenes().sceneCount(); ++i)
            if (auto* s = world->scenes().GetSceneAt(i); s->name() != "GameplayUI") names.push_back(s->name());
        return names;
    }
    std::string ActiveScene() const { return world->scenes().GetActiveScene()->name(); }

    void Touch() {
        // One frame follows, so what the touch sets off is in place when the caller looks.
        EventManager::DoFirePointerDown();
        Frames(1);
    }
    // What the bicycle does when it stops after the finish line; true when the boss prompt follows.
    bool Finish() {
        // The check is raised first because its answer decides the argument of the next event:
        // true for a plain completion, false when the boss prompt takes over.
        bool boss = EventManager::DoFireCheckIfNextLevelIsBoss();
        EventManager::DoFireLevelComplete(!boss);
        Frames(3);
        return boss;
    }
    void Next() {
        EventManager::DoFireClickNext();
        Frames(3);
    }
    // Plays the current normal level to the end and leaves it.
    void CompleteLevel() {
        Touch();
        // The ASSERT leaves only this helper. An unexpected prompt is recorded as a failure and
        // Next is skipped, but the calling test goes on.
        ASSERT_FALSE(Finish());
        Next();
    }
    // Looked up anew on each call, because a reload replaces the bicycle.
    TestBicycle* Bike() const { return world->FindObjectOfType<TestBicycle>(true); }

    RecordingAnalytics analytics;
    std::unique_ptr<World> world;
    LevelController* controller = nullptr;
    std::vector<std::string> hub;
    std::vector<std::string> spawnNames;
    // Only the addresses are used, as owners for the recorders; the values are never read.
    int tags[6] = {};
};

using Names = std::vector<std::string>;

TEST_F(LevelRoad, FreshInstallLoadsTheFirstLevelAndTenLevelsLoop) {
    RemoteConfig::boss_offer_start_level = 1000; // keep the boss prompt out of the way
    Frames(3);
    EXPECT_EQ(Levels(), Names{"Level1"});
    EXPECT_EQ(ActiveScene(), "Level1");
    EXPECT_EQ(hub, Names{"loaded"});
    EXPECT_EQ(Application::TargetFrameRate(), 60);
    EXPECT_FALSE(Application::MultiTouchEnabled());
    // With done completed levels the next scene is done % 10 + 1: after 1 comes Level2, after 9
    // Level10, and after 10 the remainder is 0 and Level1 returns.
    for (int done = 1; done <= 10; ++done) {
        CompleteLevel();
        EXPECT_EQ(GlobalPrefs::LevelNo(), done);
        EXPECT_EQ(Levels(), Names{"Level" + std::to_string(done % 10 + 1)}) << done;
    }
    EXPECT_EQ(Levels(), Names{"Level1"}); // the eleventh level is the first again
    EXPECT_EQ(analytics.events.front(), "level 1");
    EXPECT_EQ(analytics.events.back(), "level 10");
    // One load at launch and one after each of the ten completions.
    EXPECT_EQ(std::count(hub.begin(), hub.end(), "loaded"), 11);
}

// The interval is 3 by default, and the check looks at the level being finished: with LevelNo 2 it
// is the third, so the prompt opens.
TEST_F(LevelRoad, BossPromptFollowsTheThirdCompletionOnlyAndCanBeDeclined) {
    Frames(3);
    CompleteLevel();
    CompleteLevel();
    Touch();
    EXPECT_TRUE(Finish()); // LevelNo 2 -> 3
    EXPECT_EQ(GlobalPrefs::LevelNo(), 3);
    // The boss scene is loaded beside the finished level, which stays so that declining can return
    // to it.
    EXPECT_EQ(Levels(), (Names{"Level3", "Boss1"}));
    EXPECT_EQ(hub.back(), "bossPrompt");
    EXPECT_FALSE(GlobalPrefs::IsBossLevel()); // a prompt is not a boss level yet

    EventManager::DoFireClickHideBossLevelPrompt();
    // The active scene changes within the call, while the boss scene needs further frames to
    // unload.
    EXPECT_EQ(ActiveScene(), "Level3");
    Frames(2);
    EXPECT_EQ(Levels(), Names{"Level3"});
    EXPECT_TRUE(GlobalPrefs::CanShowBossCard());
    Next();
    EXPECT_EQ(Levels(), Names{"Level4"});
    // LevelNo runs from 3 to 15 and passes 6, 9, 12 and 15, so a rule of "each third level" would
    // prompt again. CompleteLevel fails on a prompt.
    for (int i = 0; i < 12; ++i)
        CompleteLevel(); // never prompts again
    EXPECT_EQ(GlobalPrefs::LevelNo(), 15);
}

TEST_F(LevelRoad, BossLevelPlaysKeepsLevelNoAndNextResumesTheNormalOrder) {
    // Still in time, because SetUp has run no frame and the level is chosen from the stored number
    // during the frames below.
    GlobalPrefs::SetLevelNo(2);
    Frames(3);
    Touch();
    ASSERT_TRUE(Finish());
    EventManager::DoFireClickPlayBossLevel();
    Frames(3);
    EXPECT_EQ(Levels(), Names{"Boss1"});
    EXPECT_TRUE(GlobalPrefs::IsBossLevel());
    EXPECT_EQ(hub.back(), "bossLoaded");
    EXPECT_EQ(ActiveScene(), "Boss1");

    Touch();
    EXPECT_FALSE(Finish());
    // The normal level was already counted when the prompt appeared; finishing the boss must not
    // count it again.
    EXPECT_EQ(GlobalPrefs::LevelNo(), 3);
    EXPECT_EQ(analytics.events.back(), "boss 1");
    Next();
    // The boss counter is checked after Next, together with the cleared flag. LevelNo 3 then leads
    // to Level4, just as if no boss had come between.
    EXPECT_EQ(GlobalPrefs::BossLevelNo(), 1);
    EXPECT_FALSE(GlobalPrefs::IsBossLevel());
    EXPECT_EQ(Levels(), Names{"Level4"});
}

// The two flags in the store decide the kind of level at launch, and that kind's own counter picks
// the scene. BossLevelNo 1 gives Boss2; BonusLevelNo 3 is past the end of the two bonus scenes,
// and 3 % 2 = 1 gives Bonus2.
TEST_F(LevelRoad, AQuitInsideABossOrBonusLevelResumesIt) {
    struct Case {
        bool boss, bonus;
        const char* scene;
        const char* event;
    } cases[] = {{true, false, "Boss2", "bossLoaded"}, {false, true, "Bonus2", "bonusLoaded"}};
    for (auto c : cases) {
        GlobalPrefs::SetIsBossLevel(c.boss);
        GlobalPrefs::SetIsBonusLevel(c.bonus);
        GlobalPrefs::SetBossLevelNo(1);
        GlobalPrefs::SetBonusLevelNo(3);
        // The list belongs to the fixture and outlives the worlds, so the event of the previous
        // case has to be removed.
        hub.clear();
        Launch();
        EXPECT_EQ(Levels(), Names{c.scene});
        EXPECT_EQ(hub, Names{c.event});
    }
}

TEST_F(LevelRoad, BonusDetourReplaysTheInterruptedLevelAndNeverPrompts) {
    GlobalPrefs::SetLevelNo(2); // LevelNo + 1 is the boss interval
    Frames(3);
    Touch();
    EventManager::DoFirePauseGame();
    EventManager::DoFireClickPlayBonusLevel();
    Frames(3);
    EXPECT_EQ(Levels(), Names{"Bonus1"});
    EXPECT_TRUE(GlobalPrefs::IsBonusLevel());
    EXPECT_EQ(hub.back(), "bonusLoaded");

    Touch();
    // LevelNo + 1 is 3, which would prompt after a normal level, but the bonus flag keeps the
    // answer false.
    EXPECT_FALSE(Finish());
    EXPECT_EQ(GlobalPrefs::LevelNo(), 2);
    EXPECT_EQ(analytics.events.back(), "bonus 1");
    Next();
    EXPECT_EQ(GlobalPrefs::BonusLevelNo(), 1);
    // LevelNo stayed at 2 through the detour, so the interrupted third level is loaded again from
    // its start.
    EXPECT_EQ(Levels(), Names{"Level3"});
    Touch();
    EXPECT_TRUE(Finish()); // the level itself still brings the boss prompt
}

TEST_F(LevelRoad, ALevelSceneNeverLoadsBesideAnother) {
    // In the first case the second Next is refused, which makes one refusal. In the second the
    // load is under way for a frame, so both the Next and the Retry are refused. In the third
    // nothing is loading, so Next is accepted and has to remove the finished level as well as the
    // prompt's boss scene.
    struct Case {
        const char* name;
        int levelNo;      // before the level that is finished
        void (*script)(); // what the player (or a confused bot) presses
        const char* next; // the one level scene loaded afterwards
        int refusals;     // requests refused, each with a log line
    } cases[] = {
        {"two Nexts in one frame", 0,
         [] {
             EventManager::DoFireClickNext();
             EventManager::DoFireClickNext();
         },
         "Level2", 1},
        {"a Next while the next level loads", 0,
         [] {
             EventManager::DoFireClickNext();
             World::Current().Frame(1.0 / 60);
             EventManager::DoFireClickNext();
             EventManager::DoFireClickRetry();
         },
         "Level2", 2},
        {"a Next over the open boss prompt", 2, [] { EventManager::DoFireClickNext(); }, "Level4", 0},
    };
    for (auto& c : cases) {
        GlobalPrefs::SetLevelNo(c.levelNo);
        Launch();
        Touch();
        Finish();
        int levelsAtLoad = 0, loads = 0, refusals = 0;
        // Counts the level scenes at the moment of each load. Looking only after the last frame
        // would miss two levels that overlapped for a short while.
        int listener = world->scenes().AddSceneLoaded([&](Scene&, LoadSceneMode) {
            levelsAtLoad = std::max(levelsAtLoad, static_cast<int>(Levels().size()));
            ++loads;
        });
        // Refusals are recognised by the word "refused" in a warning, so rewording that message
        // breaks this count.
        int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
            refusals += level == LogLevel::Warning && text.find("refused") != std::string_view::npos;
        });
        c.script();
        Frames(4);
        // Both callbacks capture locals of this pass by reference, so they must be removed before
        // the pass ends and the next Launch loads scenes.
        Log::RemoveSink(sink);
        world->scenes().RemoveSceneLoaded(listener);
        EXPECT_EQ(loads, 1) << c.name;
        EXPECT_EQ(levelsAtLoad, 1) << c.name << ": the old level was still there when the new one loaded";
        EXPECT_EQ(Levels(), Names{c.next}) << c.name;
        EXPECT_EQ(refusals, c.refusals) << c.name;
        // The finished level is counted once, however many buttons were pressed afterwards.
        EXPECT_EQ(GlobalPrefs::LevelNo(), c.levelNo + 1) << c.name;
    }
}

// The counters are chosen to show where each scene comes from: LevelNo 4 gives Level5, BossLevelNo
// 2 wraps round two bosses to Boss1, and BonusLevelNo 1 gives Bonus2.
TEST_F(LevelRoad, RetryReloadsTheSameSceneWithNoCounterChanged) {
    struct Case {
        bool boss, bonus;
        const char* scene;
        const char* event;
    } cases[] = {{false, false, "Level5", "loaded"},
                 {true, false, "Boss1", "bossLoaded"},
                 {false, true, "Bonus2", "bonusLoaded"}};
    for (auto c : cases) {
        GlobalPrefs::SetLevelNo(4);
        GlobalPrefs::SetBossLevelNo(2);
        GlobalPrefs::SetBonusLevelNo(1);
        GlobalPrefs::SetIsBossLevel(c.boss);
        GlobalPrefs::SetIsBonusLevel(c.bonus);
        Launch();
        Touch();
        // Kept for its address only; the object behind it is gone after the retry.
        TestBicycle* before = Bike();
        hub.clear();
        EventManager::DoFireClickRetry();
        Frames(3);
        EXPECT_EQ(Levels(), Names{c.scene});
        EXPECT_EQ(hub, Names{c.event});
        EXPECT_NE(Bike(), before); // a fresh copy of the scene
        // The touch above had switched the old bicycle on. The new copy starts switched off and
        // waits for a first touch of its own.
        EXPECT_FALSE(Bike()->enabled());
        EXPECT_EQ(GlobalPrefs::LevelNo(), 4);
        EXPECT_EQ(GlobalPrefs::BossLevelNo(), 2);
        EXPECT_EQ(GlobalPrefs::BonusLevelNo(), 1);
        EXPECT_EQ(GlobalPrefs::IsBossLevel(), c.boss);
        EXPECT_EQ(GlobalPrefs::IsBonusLevel(), c.bonus);
    }
}

TEST_F(LevelRoad, OnlyTheFirstTouchStartsTheLevel) {
    Frames(3);
    ASSERT_TRUE(Bike());
    EXPECT_FALSE(Bike()->enabled());
    Touch();
    EXPECT_TRUE(Bike()->enabled());
    Touch();
    Touch();
    EXPECT_EQ(std::count(hub.begin(), hub.end(), "started"), 1);
}

TEST_F(LevelRoad, SpawnPointsArePublishedAtLoadInDepthFirstOrder) {
    Frames(3);
    // The root itself comes first, and the child Revive1a comes before Revive2, the sibling of its
    // parent. A walk level by level would put Revive1a last.
    EXPECT_EQ(spawnNames, (Names{"SpawnPoints", "Revive1", "Revive1a", "Revive2"}));
}

TEST_F(LevelRoad, BonusGateIsHiddenInTheFirstTwoLevels) {
    // 0 and 1 are the first two levels, and 2 is the first value at which the gate shows. 7 checks
    // that it stays visible later on.
    for (int levelNo : {0, 1, 2, 7}) {
        GlobalPrefs::SetLevelNo(levelNo);
        Launch();
        // The gate may be inactive, so the world's own object list is searched, where empty slots
        // and dead objects have to be skipped.
        GameObject* gate = nullptr;
        for (auto& o : world->objects())
            if (o && o->IsAlive() && o->name() == "BonusGate") gate = o.get();
        ASSERT_TRUE(gate);
        EXPECT_EQ(gate->activeSelf(), levelNo > 1) << levelNo;
    }
}

TEST_F(LevelRoad, LevelCheckerShowsTheElementsOfTheLevelKind) {
    // Counts a name as shown when Find returns an object, so the test relies on Find passing over
    // inactive ones.
    auto shown = [&] {
        Names on;
        for (const char* n : {"BossUI", "BonusUI", "NormalUI"})
            if (world->Find(n)) on.push_back(n);
        return on;
    };
    Frames(3);
    EXPECT_EQ(shown(), Names{"NormalUI"});
    EventManager::DoFireClickPlayBonusLevel();
    Frames(3);
    EXPECT_EQ(shown(), Names{"BonusUI"});
    // The flags are changed directly in the store, which raises no event; the new launch is what
    // makes the checker read them.
    GlobalPrefs::SetIsBonusLevel(false);
    GlobalPrefs::SetIsBossLevel(true);
    Launch(); // refreshes when enabled, too
    EXPECT_EQ(shown(), Names{"BossUI"});
}

TEST_F(LevelRoad, ScenesThatCannotLoadNeverLeaveThePlayerWithoutALevel) {
    // A boss scene that is gone (say, renamed by an update) after a quit inside it.
    GlobalPrefs::SetIsBossLevel(true);
    // Not Launch, since the scene names must be replaced before the first frame picks one.
    NewWorld();
    controller->bossLevels[0].sceneName = "GhostBoss";
    controller->bossLevels[1].sceneName = "GhostBoss";
    Frames(4);
    EXPECT_EQ(Levels(), Names{"Level1"});
    // The flag is cleared along with the fallback, so the next launch does not try the lost boss
    // scene again.
    EXPECT_FALSE(GlobalPrefs::IsBossLevel());
    // A prompt that cannot load is no prompt: the complete screen shows instead.
    GlobalPrefs::SetLevelNo(2);
    // LevelNo 2 would normally open the prompt. The answer must be false because the caller shows
    // the complete screen only then.
    EXPECT_FALSE(EventManager::DoFireCheckIfNextLevelIsBoss());
    // A normal level that cannot load still raises OnLevelLoaded at once.
    controller->levelSceneNames[2] = "GhostLevel";
    hub.clear();
    EventManager::DoFireClickRetry();
    // No frame runs between the retry and this check, so the event has to be raised inside the
    // call itself.
    EXPECT_EQ(hub, Names{"loaded"});
}

// The first case leaves its list out and the other two give an empty one, and both are refused
// alike. The message must name the file, the object's path and the field, so that the data can be
// found and corrected.
TEST_F(LevelRoad, EmptyLevelListsAreRefusedWhenTheSceneIsRead) {
    struct Case {
        const char* lists;
        const char* error;
    } cases[] = {
        {R"("bossLevels": [{"sceneName": "B"}], "bonusLevelSceneNames": ["C"])", "[LevelController].levelSceneNames"},
        {R"("levelSceneNames": ["A"], "bossLevels": [], "bonusLevelSceneNames": ["C"])",
         "[LevelController].bossLevels"},
        {R"("levelSceneNames": ["A"], "bossLevels": [{"sceneName": "B"}], "bonusLevelSceneNames": [])",
         "[LevelController].bonusLevelSceneNames"},
    };
    for (auto c : cases) {
        std::string text = std::string(R"({"objects": [{"id": "f", "name": "Flow", "components": [)") +
                           R"({"type": "LevelController", )" + c.lists + "}]}]}";
        Scene* scene = world->scenes().CreateScene("Refused");
        std::vector<GameObject*> created;
        std::string error;
        EXPECT_FALSE(SceneFile::ReadJson(Json::parse(text), "Refused.json", *scene, created, error));
        // The failed read may already have created objects, so these are given up before their
        // scene is unloaded.
        world->DiscardConstruction(created);
        world->scenes().UnloadScene(scene);
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        EXPECT_NE(error.find("Refused.json: /Flow"), std::string::npos) << error;
    }
}

// What a sqlite client sees of one key: "kind|quoted value", or "" when the row is absent.
std::string RawRow(const std::string& path, const char* key) {
    // Opens its own read-only connection, so it sees the row as stored and not as Prefs interprets
    // it, and it cannot create or change the file.
    sqlite3* db = nullptr;
    std::string row;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_stmt* st = nullptr;
        // quote() keeps the storage type visible: a text comes back as 'twelve' with its quotes, a
        // number without them.
        sqlite3_prepare_v2(db, "select kind || '|' || quote(value) from prefs where key = ?1", -1, &st, nullptr);
        sqlite3_bind_text(st, 1, key, -1, SQLITE_STATIC);
        // The text belongs to the statement and is gone after finalize, so it is copied into row
        // first.
        if (sqlite3_step(st) == SQLITE_ROW) row = reinterpret_cast<const char*>(sqlite3_column_text(st, 0));
        sqlite3_finalize(st);
    }
    sqlite3_close(db);
    return row;
}

// Stored values another build or program may have left behind: a bad one reads as the default with
// a warning, stays in the file until a real write, and the level count never wraps past INT_MAX.
TEST_F(LevelRoad, StoredLevelNumbersAreCheckedAndNeverWrittenBackWrong) {
    // The number must be a whole one within the range of int, under the kind "int". So 7.5 fails,
    // and so does 7.0 stored as "float". Bad rows read as 0, and one finished level then stores 1.
    // The largest int is valid and stays put, since adding 1 would overflow.
    const struct {
        const char* kind;
        const char* value; // as SQL, also how quote() prints it
        int reads;
        bool warns;
        const char* afterALevel;
        const char* event;
    } cases[] = {
        {"int", "2147483647", INT_MAX, false, "int|2147483647", "level 2147483647"},
        {"int", "9223372036854775807", 0, true, "int|1", "level 1"},
        {"int", "-2147483649", 0, true, "int|1", "level 1"},
        {"int", "'twelve'", 0, true, "int|1", "level 1"},
        {"int", "7.5", 0, true, "int|1", "level 1"},
        {"float", "7.0", 0, true, "int|1", "level 1"},
    };
    std::vector<std::string> warnings;
    // Only warnings that mention this key are collected, so other messages cannot upset the count.
    const int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Warning && text.find("LevelNumber") != std::string_view::npos)
            warnings.emplace_back(text);
    });
    for (const auto& c : cases) {
        const std::string stored = std::string(c.kind) + "|" + c.value;
        // Closed while the row is replaced from outside, so that the reopened store has to read
        // the new value from the file.
        Prefs::Close();
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(PrefsPath().c_str(), &db), SQLITE_OK);
        // The value is pasted in as an SQL literal, not bound, so that sqlite picks the storage
        // type from its spelling: integer, real or text.
        const std::string sql =
            std::string("insert or replace into prefs values('LevelNumber', '") + c.kind + "', " + c.value + ")";
        ASSERT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr), SQLITE_OK) << sql;
        sqlite3_close(db);
        // Cleared before the store is reopened, so a warning given during Open is counted as well.
        warnings.clear();
        ASSERT_TRUE(Prefs::Open(PrefsPath()));
        analytics.events.clear();

        Launch();
        EXPECT_EQ(GlobalPrefs::LevelNo(), c.reads) << stored;
        EXPECT_EQ(warnings.empty(), !c.warns) << stored;
        EXPECT_EQ(RawRow(PrefsPath(), "LevelNumber"), stored) << "reading must not write";
        CompleteLevel();
        EXPECT_EQ(RawRow(PrefsPath(), "LevelNumber"), c.afterALevel) << stored;
        EXPECT_EQ(analytics.events, Names{c.event}) << stored;
        EXPECT_LE(warnings.size(), 1u) << "one warning per bad value, not one per read";
    }
    // The sink writes to a local vector and must not outlive it.
    Log::RemoveSink(sink);
}

TEST_F(LevelRoad, ProgressIsPersistedUnderTheStoreKeys) {
    RemoteConfig::boss_offer_start_level = 1000;
    Frames(3);
    CompleteLevel();
    CompleteLevel();
    Prefs::Close(); // everything was committed; read the file as any sqlite client would
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open_v2(PrefsPath().c_str(), &db, SQLITE_OPEN_READONLY, nullptr), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    ASSERT_EQ(sqlite3_prepare_v2(db, "select kind, value from prefs where key = 'LevelNumber'", -1, &st, nullptr),
              SQLITE_OK);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "int");
    // Two completed levels, stored as a plain integer that a client can read without knowing
    // Prefs.
    EXPECT_EQ(sqlite3_column_int(st, 1), 2);
    sqlite3_finalize(st);
    sqlite3_close(db);
    // Opened again because the world is still alive and TearDown expects to find the store as
    // SetUp left it.
    ASSERT_TRUE(Prefs::Open(PrefsPath()));
}

} // namespace
