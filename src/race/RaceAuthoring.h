// RaceAuthoring: the authoring pass that gives a built level its opponents, centre-line and racer names.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/serial/FieldVisitor.h" // PrefabRef

namespace engine {
class SplinePath;
}

namespace race_authoring {

// Every T in the scene in hierarchy order (depth first), inactive and still-loading objects included.
template <class T> void CollectInScene(const engine::Scene& scene, std::vector<T*>& out);

// A copy of a template under parent, in the parent's scene, with an id unique in that scene. It
// is brought to life only when the parent is live and active; in a scene read for editing it
// stays as read.
engine::GameObject* PlaceTemplate(const engine::PrefabRef& prefab, engine::Transform& parent, const std::string& id,
                                  std::string& error);

// The centre-line: a WaypointsManager ("Waypoints", made when missing) with a waypoint every
// `spacing` units of the path.
void BuildWaypoints(engine::Scene& scene, const engine::SplinePath& centreLine, float spacing = 10);

// Every racer (each generated rider's follower and the player's bicycle) carries a TrackPoint;
// returns how many were added. Added ones on template copies are not saved: the templates
// (Rider, BossRider, Player) carry theirs.
int GiveRacersTrackPoints(engine::Scene& scene);

// The whole pass over a level: every NpcGenerator regenerates its riders (RemoveNpcs,
// GenerateNpcs, AssignSpeeds, AssignNames, CacheSkins), then every racer gets a TrackPoint, a
// RankManager exists, and NameAssigner.AssignRacerNames names the racers. Deterministic for a
// seed. Returns the number of riders; errors go to `error`.
int AuthorRace(engine::Scene& scene, uint64_t seed, std::string& error);

} // namespace race_authoring

namespace race_authoring {
namespace detail {
template <class T> void Collect(const engine::GameObject& o, std::vector<T*>& out) {
    o.GetComponents<T>(out);
    for (engine::Transform* child : o.transform().children())
        Collect(child->gameObject(), out);
}
} // namespace detail
template <class T> void CollectInScene(const engine::Scene& scene, std::vector<T*>& out) {
    for (engine::GameObject* root : scene.rootObjects())
        if (root && root->IsAlive()) detail::Collect(*root, out);
}
} // namespace race_authoring
