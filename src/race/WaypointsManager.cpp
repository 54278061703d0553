// WaypointsManager: collecting the chain at creation and building it from points or a path when authored.
#include "race/WaypointsManager.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "platform/core/GameObject.h"
#include "platform/core/Transform.h"
#include "platform/spline/SplinePath.h"

namespace {
// Keeps a flat list of descendant transforms in hierarchy order, and rebuilds that hierarchy
// during authoring. Awake publishes the instance and reads the list. BuildChainFromPath samples
// points and passes them to BuildChain, which recreates the children and reads the list again. The
// list is a snapshot, so later changes to the children show only after CollectWaypoints.
void CollectDepthFirst(engine::Transform& node, std::vector<engine::Ref<engine::Transform>>& out) {
    for (engine::Transform* child : node.children()) {
        out.emplace_back(child);
        CollectDepthFirst(*child, out);
    }
}
} // namespace

void WaypointsManager::Awake() {
    instance.Reset(this);
    CollectWaypoints();
}

void WaypointsManager::CollectWaypoints() {
    waypoints.clear();
    CollectDepthFirst(transform(), waypoints);
}

// The index must lie in 0 to count() - 1; a reference that no longer resolves gives the origin.
engine::Vector3 WaypointsManager::Position(int index) const {
    const engine::Transform* t = waypoints[static_cast<size_t>(index)].Get();
    return t ? t->position() : engine::Vector3(0);
}

void WaypointsManager::BuildChain(const std::vector<engine::Vector3>& worldPoints) {
    // Children go at once: the file is saved right after and must not keep the old chain.
    std::vector<engine::Transform*> old = transform().children();
    // Walks the copy, so destroying children cannot disturb the iteration.
    for (engine::Transform* child : old)
        engine::DestroyImmediate(child->gameObject());
    for (size_t i = 0; i < worldPoints.size(); ++i) {
        engine::GameObject& wp = engine::GameObject::Create("Waypoint" + std::to_string(i), gameObject().scene());
        wp.transform().SetParent(&transform(), false);
        wp.transform().SetPosition(worldPoints[i]);
    }
    CollectWaypoints();
}

void WaypointsManager::BuildChainFromPath(const engine::SplinePath& path, float spacing) {
    const float length = path.length();
    std::vector<engine::Vector3> points;
    if (length > 0) {
        // Rounding up keeps gaps within the spacing: length 95 at spacing 10 gives 10 steps, so 11
        // points 9.5 apart.
        const int steps = std::max(1, static_cast<int>(std::ceil(length / std::max(spacing, 0.5f))));
        for (int i = 0; i <= steps; ++i)
            points.push_back(path.PointAtDistance(length * static_cast<float>(i) / steps));
    }
    // A path without length passes no points, which empties the chain.
    BuildChain(points);
}
