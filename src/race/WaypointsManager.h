// WaypointsManager: the level's centre-line, a chain of waypoints made of its descendants.
#pragma once
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Object.h"

namespace engine {
class SplinePath;
}

class WaypointsManager : public engine::Behaviour {
    SPOKES_COMPONENT(WaypointsManager)
public:
    // Every descendant, depth first, own node excluded; consecutive ones form the segments.
    std::vector<engine::Ref<engine::Transform>> waypoints;

    static inline engine::Ref<WaypointsManager> instance;

    void Awake() override;

    // Re-reads the chain from the hierarchy.
    void CollectWaypoints();
    int count() const { return static_cast<int>(waypoints.size()); }
    // World position of waypoint i (the chain's own copy of it).
    engine::Vector3 Position(int index) const;

    // Authoring: replaces the children with one waypoint per point ("Waypoint0", ...).
    void BuildChain(const std::vector<engine::Vector3>& worldPoints);
    // Authoring: samples a path every `spacing` units, ends included.
    void BuildChainFromPath(const engine::SplinePath& path, float spacing);
};
