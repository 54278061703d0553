// RaceAuthoring: riders, track points, the ranking and racer names for a level being authored.
#include "race/RaceAuthoring.h"

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/World.h"
#include "platform/serial/SceneFile.h"
#include "platform/spline/SplineFollower.h"
#include "race/NameAssigner.h"
#include "race/NpcGenerator.h"
#include "race/RankManager.h"
#include "race/TrackPoint.h"
#include "race/WaypointsManager.h"
#include "rider/BicycleController.h"

namespace race_authoring {

// AuthorRace is the full pass: it has the generators replace their riders, gives the racers
// TrackPoints, makes sure there is a RankManager and then names the racers. Names are handed out
// by TrackPoint, so that step must follow GiveRacersTrackPoints. The pass checks for a centre-line
// but does not build one; BuildWaypoints does that and has to run earlier unless the level already
// has its waypoints. PlaceTemplate creates one template copy under a parent and returns null, with
// no copy kept, when it fails.
engine::GameObject* PlaceTemplate(const engine::PrefabRef& prefab, engine::Transform& parent, const std::string& id,
                                  std::string& error) {
    engine::Scene* scene = parent.gameObject().scene();
    if (!scene) {
        error = "the parent " + parent.gameObject().Path() + " is in no scene";
        return nullptr;
    }
    if (!engine::PrefabExists(prefab.name)) {
        error = "no template named '" + prefab.name + "'";
        return nullptr;
    }
    // Read like a scene file so nothing runs yet: an edited level must not keep what riders do when they wake.
    engine::Json doc = {{"objects", engine::Json::array({engine::Json{{"id", id}, {"prefab", prefab.name}}})}};
    std::vector<engine::GameObject*> created;
    if (!engine::SceneFile::ReadJson(doc, "(template " + prefab.name + ")", *scene, created, error)) {
        // A failed read may already have created some objects, so they are dropped rather than
        // left half built in the scene.
        engine::World::Current().DiscardConstruction(created);
        return nullptr;
    }
    engine::GameObject* root = created.front();
    root->transform().SetParent(&parent, false);
    // Under an inactive parent the construction is left unfinished here.
    if (parent.gameObject().activeInHierarchy()) engine::World::Current().FinishConstruction(created);
    return root;
}

void BuildWaypoints(engine::Scene& scene, const engine::SplinePath& centreLine, float spacing) {
    std::vector<WaypointsManager*> managers;
    CollectInScene(scene, managers);
    WaypointsManager* manager = managers.empty() ? nullptr : managers.front();
    // Only the first manager found is used, so a new one is created just when the scene has none.
    if (!manager) manager = &engine::GameObject::Create("Waypoints", &scene).AddComponent<WaypointsManager>();
    manager->BuildChainFromPath(centreLine, spacing);
}

int GiveRacersTrackPoints(engine::Scene& scene) {
    int added = 0;
    // An existing TrackPoint is kept and only its flag rewritten, so repeating the call for the
    // same racers adds nothing and returns 0.
    auto ensure = [&](engine::GameObject& racer, bool isPlayer) {
        TrackPoint* point = racer.GetComponent<TrackPoint>();
        if (!point) {
            point = &racer.AddComponent<TrackPoint>();
            ++added;
            if (!racer.prefabSource().empty())
                engine::Log::Warning("race", racer.Path() + ": a TrackPoint added to a template copy is not saved");
        }
        point->isPlayer = isPlayer;
    };
    std::vector<NpcGenerator*> generators;
    CollectInScene(scene, generators);
    for (NpcGenerator* generator : generators)
        for (auto& follower : generator->npcList)
            if (follower) ensure(follower->gameObject(), false);
    // Bicycles come after the riders, so an object found in both groups ends up marked as the
    // player.
    std::vector<BicycleController*> bikes;
    CollectInScene(scene, bikes);
    for (BicycleController* bike : bikes)
        ensure(bike->gameObject(), true);
    return added;
}

int AuthorRace(engine::Scene& scene, uint64_t seed, std::string& error) {
    // The random draws below start from this state, so the same seed repeats them on an unchanged
    // level.
    engine::Random::InitState(seed);
    std::vector<NpcGenerator*> generators;
    CollectInScene(scene, generators);
    int riders = 0;
    for (NpcGenerator* generator : generators) {
        // Clearing first keeps a repeated run from piling up riders, since GenerateNpcs appends to
        // the list that the next three calls work on.
        generator->RemoveNpcs();
        generator->GenerateNpcs();
        generator->AssignSpeeds();
        generator->AssignNames();
        generator->CacheSkins();
        riders += static_cast<int>(generator->npcList.size());
    }
    GiveRacersTrackPoints(scene);
    std::vector<RankManager*> rankings;
    CollectInScene(scene, rankings);
    if (rankings.empty()) engine::GameObject::Create("RankManager", &scene).AddComponent<RankManager>();
    std::vector<WaypointsManager*> chains;
    CollectInScene(scene, chains);
    // Two children are the least that can form a segment. This does not stop the pass: names are
    // still assigned and the rider count returned, so a caller has to look at error as well.
    if (chains.empty() || chains.front()->transform().childCount() < 2)
        error = "the level has no centre-line: call BuildWaypoints (or author a WaypointsManager with waypoints)";
    std::vector<NameAssigner*> assigners;
    CollectInScene(scene, assigners);
    NameAssigner::AssignRacerNames(scene, assigners.empty() ? std::string("Bicycle") : assigners.front()->prefix);
    return riders;
}

} // namespace race_authoring
