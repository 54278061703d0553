// Spawning and hits: variants, rising speeds, the knock-down labels, the name list and the authoring pass.
#include "RaceScene.h"

#include <set>

#include "flow/EventManager.h"
#include "flow/GlobalPrefs.h"
#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/render/TextMesh.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineFollower.h"
#include "platform/spline/SplinePath.h"
#include "race/FileReader.h"
#include "race/NPC.h"
#include "race/NpcGenerator.h"
#include "race/RaceAuthoring.h"
#include "race/Randomizer.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"

using namespace engine;

class Spawning : public RaceScene {};

// Each seed fixes the random draws, so the outcome repeats from run to run. The set gathers the
// index left active in each of the twelve rounds and must end up holding 0, 1 and 2. Changing the
// seed range, or how many draws the component makes, can therefore fail the last check even though
// a single variant is still picked each time.
TEST_F(Spawning, RandomizerLeavesExactlyOneVariantActive) {
    std::set<int> chosen;
    for (uint64_t seed = 1; seed <= 12; ++seed) {
        Random::InitState(seed);
        // Objects from earlier seeds are not destroyed here and share the same names, so the count
        // goes through this round's pointers and not through a search by name.
        std::vector<GameObject*> variants;
        GameObject& holder = GameObject::Create("Variants");
        auto& randomizer = holder.AddComponent<Randomizer>(); // wakes with no variants: nothing happens
        for (int i = 0; i < 3; ++i)
            variants.push_back(&GameObject::Create("Variant" + std::to_string(i)));
        for (GameObject* v : variants)
            randomizer.objectsToRandomize.emplace_back(v);
        // Called by hand because the wake-up during AddComponent came before the list was filled.
        randomizer.Awake();
        int active = 0;
        // The comma puts both actions under the if, so an index enters the set only when its
        // variant is active.
        for (int i = 0; i < 3; ++i)
            if (variants[static_cast<size_t>(i)]->activeSelf()) ++active, chosen.insert(i);
        EXPECT_EQ(active, 1);
    }
    EXPECT_EQ(chosen.size(), 3u); // every variant gets its turn
}

TEST_F(Spawning, AssignSpeedsNeverDecreaseAlongTheList) {
    GameObject& go = GameObject::Create("Generator");
    auto& generator = go.AddComponent<NpcGenerator>();
    generator.minSpeed = 5;
    generator.maxSpeed = 10;
    for (int i = 0; i < 40; ++i) {
        auto& f = GameObject::Create("Rider").AddComponent<SplineFollower>();
        // 99 lies outside the range 5 to 10, so a rider that AssignSpeeds passed over would fail
        // the upper bound below.
        f.followSpeed = 99;
        generator.npcList.emplace_back(&f);
    }
    generator.AssignSpeeds();
    // Zero is below minSpeed, so the first rider passes the order check. Equal neighbours pass
    // too: the speeds may repeat but not fall.
    float previous = 0;
    for (auto& f : generator.npcList) {
        EXPECT_GE(f->followSpeed, previous);
        EXPECT_GE(f->followSpeed, 5);
        EXPECT_LE(f->followSpeed, 10);
        previous = f->followSpeed;
    }
}

TEST_F(Spawning, FileReaderReadsTheNamesAndReportsAMissingFile) {
    GameObject& go = GameObject::Create("Names");
    auto& reader = go.AddComponent<FileReader>();
    // No fileName has been set yet, so this reads the component's default list.
    reader.ReadFile();
    EXPECT_GE(reader.myList.size(), 100u);
    // A set drops duplicates, so equal sizes mean that no name occurs twice.
    EXPECT_EQ(std::set<std::string>(reader.myList.begin(), reader.myList.end()).size(), reader.myList.size());

    std::vector<std::string> errors;
    // The sink holds references to this test's locals, so it has to be removed before they go out
    // of scope.
    int sink = Log::AddSink([&](LogLevel level, std::string_view, std::string_view text) {
        if (level == LogLevel::Error) errors.emplace_back(text);
    });
    const size_t before = reader.myList.size();
    const std::string missing = (dataDir / "nope.txt").string();
    EXPECT_FALSE(reader.ReadTextFile(missing));
    reader.fileName = "../settings"; // a path, not a name: refused
    reader.ReadFile();
    Log::RemoveSink(sink);
    EXPECT_EQ(reader.myList.size(), before);
    // Stops the test here if a message is missing, because the next lines index the vector.
    ASSERT_EQ(errors.size(), 2u);
    EXPECT_EQ(errors[0], "File not found at path: " + missing);
    EXPECT_NE(errors[1].find("plain file name"), std::string::npos);
}

// A small level as the authoring tool has it: read for editing, nothing awake.
class Authoring : public RaceScene {
protected:
    // Returns without calling FinishConstruction, the step the saved-level test takes for its live
    // scene. The ids tie the objects together inside the JSON: the generator's paths entry "path"
    // names the object above it.
    Scene& EditLevel(const std::string& name) {
        Scene& scene = *world.scenes().CreateScene(name);
        // Later expectations hang on these numbers. One path with countPerPath 6 gives six riders,
        // 0.05 and 0.5 bound their startPercent, and a straight path of 200 with waypoints every
        // 10 gives 200 / 10 + 1 = 21 points.
        Json doc = Json::parse(R"({"objects": [
          {"id": "path", "name": "Path", "components": [
            {"type": "SplinePath", "points": [[0, 0, 0], [0, 0, 200]]}]},
          {"id": "gen", "name": "Npcs", "components": [
            {"type": "NpcGenerator", "paths": ["path"], "countPerPath": 6, "minDistance": 0.05, "maxDistance": 0.5},
            {"type": "FileReader"}]},
          {"id": "bike", "name": "PlayerBike", "tag": "Player", "components": [
            {"type": "BicycleController", "enabled": false}]}
        ]})");
        std::vector<GameObject*> created;
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and this method
        // must return a scene.
        EXPECT_TRUE(SceneFile::ReadJson(doc, name, scene, created, error)) << error;
        return scene;
    }
    // The scene must hold at least one SplinePath, since front() on an empty vector is undefined.
    // EditLevel's JSON supplies one.
    SplinePath& PathOf(Scene& scene) {
        std::vector<SplinePath*> paths;
        race_authoring::CollectInScene(scene, paths);
        return *paths.front();
    }
};

TEST_F(Authoring, PassFillsThePathsNamesTheRacersAndRepeatsForASeed) {
    Scene& level = EditLevel("Level");
    race_authoring::BuildWaypoints(level, PathOf(level), 10);
    std::string error;
    EXPECT_EQ(race_authoring::AuthorRace(level, 42, error), 6);
    EXPECT_TRUE(error.empty()) << error;

    std::vector<NpcGenerator*> generators;
    race_authoring::CollectInScene(level, generators);
    ASSERT_EQ(generators.size(), 1u);
    const auto& riders = generators[0]->npcList;
    ASSERT_EQ(riders.size(), 6u);
    std::vector<std::string> names = generators[0]->NameSource()->myList;
    // Speeds may tie, but start positions must strictly rise, so no two riders share a place. Zero
    // works as the first previous value because the lowest start allowed is 0.05.
    float previousSpeed = 0, previousPercent = 0;
    std::set<std::string> racerNames;
    for (auto& f : riders) {
        EXPECT_FALSE(f->enabled()); // waits for the level start
        EXPECT_GE(f->followSpeed, previousSpeed);
        EXPECT_GT(f->startPercent, previousPercent);
        EXPECT_GE(f->startPercent, 0.05f);
        EXPECT_LE(f->startPercent, 0.5f);
        // The bounds apply to the absolute value: a rider may sit on either side of the path, but
        // at least 1 away from its centre.
        EXPECT_GE(std::abs(f->offset.x), 1);
        EXPECT_LE(std::abs(f->offset.x), 5);
        previousSpeed = f->followSpeed;
        previousPercent = f->startPercent;
        auto* label = f->gameObject().GetComponentInChildren<TextMesh>(true);
        ASSERT_NE(label, nullptr);
        EXPECT_NE(std::find(names.begin(), names.end(), label->text), names.end()) << label->text;
        auto* npc = f->gameObject().GetComponentInChildren<NPC>(true);
        ASSERT_NE(npc, nullptr);
        EXPECT_TRUE(npc->cyclistSkin);
        EXPECT_TRUE(npc->cyclistRagdollSkin);
        ASSERT_NE(f->GetComponent<TrackPoint>(), nullptr);
        // Duplicate names would collapse in the set, so matching the six expected names also
        // proves that they are distinct.
        racerNames.insert(f->gameObject().name());
    }
    // Numbered in hierarchy order; the bicycle comes after the riders and keeps its name.
    EXPECT_EQ(racerNames,
              (std::set<std::string>{"Bicycle0", "Bicycle1", "Bicycle2", "Bicycle3", "Bicycle4", "Bicycle5"}));
    std::vector<TrackPoint*> points;
    race_authoring::CollectInScene(level, points);
    // Six riders plus the player's bicycle.
    ASSERT_EQ(points.size(), 7u);
    TrackPoint* player = nullptr;
    for (TrackPoint* p : points)
        if (p->isPlayer) player = p;
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->gameObject().name(), "PlayerBike");

    // The same seed gives the same level, byte for byte.
    Json first, second;
    // Captured before the pass with seed 7 further down, which changes this same scene.
    ASSERT_TRUE(SceneFile::Write(level, first, error)) << error;
    // Same scene name, JSON, waypoint spacing and seed as the first level, so any difference in
    // the dumps comes from the authoring itself.
    Scene& again = EditLevel("Level");
    race_authoring::BuildWaypoints(again, PathOf(again), 10);
    race_authoring::AuthorRace(again, 42, error);
    ASSERT_TRUE(SceneFile::Write(again, second, error)) << error;
    EXPECT_EQ(SceneFile::Dump(first), SceneFile::Dump(second));

    // Running the pass again replaces the riders instead of adding to them.
    race_authoring::AuthorRace(level, 7, error);
    std::vector<NPC*> models;
    race_authoring::CollectInScene(level, models);
    // Adding would have given 12. The search covers only this scene, so the six riders in the
    // second one do not count.
    EXPECT_EQ(models.size(), 6u);
}

TEST_F(Authoring, SavedLevelLoadsAndItsRidersStartWithTheLevel) {
    Scene& level = EditLevel("Level");
    race_authoring::BuildWaypoints(level, PathOf(level), 10);
    std::string error;
    race_authoring::AuthorRace(level, 3, error);
    Json saved;
    ASSERT_TRUE(SceneFile::Write(level, saved, error)) << error;
    // Leaves only the reloaded copy in the world, so that the world-wide search below does not
    // also meet the riders of the edited level.
    world.scenes().UnloadScene(&level);

    Scene& live = *world.scenes().CreateScene("Live");
    std::vector<GameObject*> created;
    ASSERT_TRUE(SceneFile::ReadJson(saved, "saved level", live, created, error))
        << error << "\n"
        << SceneFile::Dump(saved).substr(0, 3000);
    // Completes the objects that ReadJson created. It comes before the start event because the
    // riders have to be live to respond to it.
    world.FinishConstruction(created);
    std::vector<SplineFollower*> followers;
    world.FindObjectsOfType(followers, true);
    ASSERT_EQ(followers.size(), 6u);
    // Distances are noted before the start event, so that each rider is compared with its own
    // starting point and not with zero.
    std::vector<float> starts;
    for (auto* f : followers)
        starts.push_back(f->distance());
    EventManager::DoFireStartLevel();
    Seconds(1);
    for (size_t i = 0; i < followers.size(); ++i)
        EXPECT_GT(followers[i]->distance(), starts[i]);
    EXPECT_EQ(WaypointsManager::instance->count(), 21);
}
