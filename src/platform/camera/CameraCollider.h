// CameraCollider: keeps a virtual camera in front of colliders between it and its target.
#pragma once
#include <functional>
#include <string>

#include "platform/camera/CameraExtension.h"

namespace engine {

class CameraCollider : public CameraExtension {
    SPOKES_COMPONENT(CameraCollider)
public:
    int collideAgainst = -1; // layers that block the view
    std::string ignoreTag = "Player";
    float radius = 0.2f; // how far the camera stays from surfaces
    float minimumDistanceFromTarget = 0.5f;

    void Visit(FieldVisitor& v) override;
    void PostPipeline(VirtualCamera& camera, CameraState& state, float deltaTime) override;

    // A sphere cast supplied by the physics side: from origin along a unit direction, up to
    // maxDistance; true with the distance travelled when something in layerMask (not tagged
    // ignoreTag) is hit. Without one the extension does nothing.
    using ObstacleQuery =
        std::function<bool(const Vector3& origin, const Vector3& direction, float maxDistance, float radius,
                           int layerMask, const std::string& ignoreTag, float& hitDistance)>;
    static void SetObstacleQuery(ObstacleQuery query);

    bool isPulledIn() const { return pulled_; }

private:
    bool pulled_ = false;
};

} // namespace engine
