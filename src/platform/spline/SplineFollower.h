// SplineFollower: moves its object along a path at a follow speed and reports how far it has got.
#pragma once
#include "platform/core/Component.h"
#include "platform/core/Math.h"

namespace engine {

class SplinePath;

// Placed on the path at startPercent when it wakes (even if authored disabled, so a waiting
// rider stands on its start); while enabled it advances every frame on game time.
class SplineFollower : public Behaviour {
    SPOKES_COMPONENT(SplineFollower)
public:
    // Scene data.
    Ref<SplinePath> spline;
    float followSpeed = 10; // units per second along the path; negative rides back
    float startPercent = 0;
    Vector2 offset{0, 0}; // sideways (along the path's right) and up, in units
    bool orient = true;   // face along the path
    bool loop = false;    // wrap to the start instead of stopping at the end

    void Visit(FieldVisitor& v) override;
    void Awake() override;
    void Update() override;

    // 0 at the start, 1 at the end of the path.
    float progress() const;
    float distance() const { return distance_; }
    bool reachedEnd() const { return reachedEnd_; }
    void SetDistance(float distance);
    void SetPercent(float percent);
    // Moves the object to its place on the path now.
    void ApplyPose();

private:
    float distance_ = 0;
    bool reachedEnd_ = false;
};

} // namespace engine
